// Reads arbitrary bytes as a received PDF: its embedded files through qpdf with their limits, and the
// invoice among them. Every input gives files or a German message, never a crash or a hang.
#include "incoming/pdffiles.h"
#include "incoming/reader.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The fuzzer's own bytes behind a PDF header, so that every input is taken for a PDF.
    const QByteArray bytes =
        QByteArray("%PDF-1.7\n") + QByteArray(reinterpret_cast<const char*>(data), qsizetype(size));
    incoming::PdfFilesLimits limits;
    limits.maxFileBytes = 1024 * 1024;
    limits.maxTotalBytes = 2 * 1024 * 1024;
    const incoming::PdfFilesResult files = incoming::embeddedFiles(bytes, limits);
    if (!files.ok && files.error.isEmpty()) std::abort();
    qsizetype total = 0;
    for (const incoming::PdfFile& f : files.files)
        total += f.content.size();
    if (total > limits.maxTotalBytes) std::abort();
    const incoming::ReadResult r = incoming::readInvoice(bytes, QStringLiteral("eingang.pdf"));
    if (!r.ok() && r.error.isEmpty()) std::abort();
    return 0;
}
