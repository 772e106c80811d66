/*
 * Pulls the embedded files out of a received PDF with qpdf, within the size and count limits of
 * PdfFilesLimits. embeddedFiles first refuses a PDF that is too large. It then collects file
 * specifications from the embedded-files name tree and from the catalogue's /AF array, taking each
 * indirect object once. Each stream is unpacked through LimitedSink, which aborts as soon as a
 * file would pass its share of the limits. Files that are too large or cannot be unpacked go into
 * skipped with a German reason; only a failure of the PDF as a whole clears the list and sets
 * error.
 */
#include "incoming/pdffiles.h"

#include <exception>
#include <qpdf/Pipeline.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFEFStreamObjectHelper.hh>
#include <qpdf/QPDFEmbeddedFileDocumentHelper.hh>
#include <qpdf/QPDFFileSpecObjectHelper.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <set>
#include <stdexcept>

namespace incoming {

namespace {

// Collects a stream's unpacked bytes up to a limit; past it, the unpacking is stopped.
class LimitedSink : public Pipeline {
public:
    // The limit is fixed at construction. bytes never grows past it, which keeps limit_ -
    // bytes.size() from wrapping below zero.
    explicit LimitedSink(size_t limit) : Pipeline("limited sink", nullptr), limit_(limit) {}
    void write(unsigned char const* data, size_t len) override {
        // This compares against the room left instead of summing bytes.size() + len, so a huge len
        // cannot overflow. Example: with limit 10 and 8 bytes held, a write of 3 needs more than
        // the 2 left and throws.
        if (len > limit_ - bytes.size()) {
            exceeded = true;
            // Throwing stops qpdf's unpacking midway. The caller tells this case apart from a
            // broken stream through exceeded, not through the exception.
            throw std::length_error("embedded file too large");
        }
        bytes.append(reinterpret_cast<const char*>(data), len);
    }
    void finish() override {}
    std::string bytes;
    bool exceeded = false;

private:
    size_t limit_;
};

// PDF strings are taken as UTF-8 bytes here.
QString fromPdf(const std::string& s) {
    return QString::fromUtf8(s.data(), qsizetype(s.size()));
}

// A non-name object gives an empty string, so an absent key such as /AFRelationship reads as ''.
QString nameOf(QPDFObjectHandle name) {
    if (!name.isName()) return {};
    QString n = fromPdf(name.getName());
    if (n.startsWith(QLatin1Char('/'))) n.remove(0, 1);
    return n;
}

} // namespace

bool looksLikePdf(const QByteArray& bytes) {
    // The header may follow some bytes of garbage; readers look at the first kilobyte.
    return bytes.left(1024).contains("%PDF-");
}

PdfFilesResult embeddedFiles(const QByteArray& pdfBytes, const PdfFilesLimits& limits) {
    PdfFilesResult result;
    // This is checked before qpdf sees the data; both MB figures are whole mebibytes, rounded
    // down.
    if (pdfBytes.size() > limits.maxPdfBytes) {
        result.error = QStringLiteral("Die PDF-Datei ist mit %1 MB zu groß (höchstens %2 MB).")
                           .arg(pdfBytes.size() / (1024 * 1024))
                           .arg(limits.maxPdfBytes / (1024 * 1024));
        return result;
    }
    try {
        QPDF pdf;
        pdf.setSuppressWarnings(true);
        pdf.processMemoryFile("received.pdf", pdfBytes.constData(), size_t(pdfBytes.size()));

        // The file specifications: those of the document's list of embedded files, and those the
        // document names as its associated files (PDF/A-3), each once.
        std::vector<std::pair<QString, QPDFObjectHandle>> specs;
        std::set<QPDFObjGen> seen;
        // Direct objects have no object number and are always taken. Indirect ones are kept only
        // the first time, so a file listed both in the name tree and in /AF is read once.
        auto take = [&](const QString& listed, QPDFObjectHandle spec) {
            if (!spec.isDictionary()) return;
            if (spec.isIndirect() && !seen.insert(spec.getObjGen()).second) return;
            specs.emplace_back(listed, spec);
        };
        QPDFEmbeddedFileDocumentHelper helper(pdf);
        for (const auto& [key, spec] : helper.getEmbeddedFiles()) {
            // maxFiles caps the number of specifications collected, before any stream is unpacked.
            if (int(specs.size()) >= limits.maxFiles) break;
            take(fromPdf(key), spec->getObjectHandle());
        }
        QPDFObjectHandle af = pdf.getRoot().getKey("/AF");
        if (af.isArray()) {
            for (int i = 0; i < af.getArrayNItems() && int(specs.size()) < limits.maxFiles; ++i)
                take({}, af.getArrayItem(i));
        }

        qsizetype total = 0;
        for (auto& [listed, object] : specs) {
            QPDFFileSpecObjectHelper spec(object);
            PdfFile file;
            file.name = fromPdf(spec.getFilename());
            // A name-tree entry whose specification has no file name falls back to its key in the
            // tree.
            if (file.name.isEmpty()) file.name = listed;
            file.description = fromPdf(spec.getDescription());
            file.relationship = nameOf(object.getKey("/AFRelationship"));
            QPDFObjectHandle stream = spec.getEmbeddedFileStream();
            if (!stream.isStream()) {
                result.skipped << QStringLiteral("„%1“: keine Daten in der PDF-Datei").arg(file.name);
                continue;
            }
            file.mimeType =
                nameOf(stream.getDict().getKey("/Subtype")).replace(QLatin1String("#2F"), QLatin1String("/"));
            // Each file may use the smaller of its own limit and what the total has left. With the
            // defaults, after 50 MB of kept files the next one may unpack to 14 MB. total counts
            // only kept files, so it never passes maxTotalBytes.
            const size_t room = size_t(std::min(limits.maxFileBytes, limits.maxTotalBytes - total));
            LimitedSink sink(room);
            bool decoded = false;
            try {
                decoded = stream.pipeStreamData(&sink, 0, qpdf_dl_generalized, true, false);
            } catch (const std::exception&) {
                decoded = false;
            }
            // This is checked before decoded, because the sink's own exception also makes
            // pipeStreamData fail.
            if (sink.exceeded) {
                result.skipped << QStringLiteral("„%1“: größer als %2 MB, nicht gelesen")
                                      .arg(file.name)
                                      .arg(room / (1024 * 1024));
                continue;
            }
            if (!decoded) {
                result.skipped
                    << QStringLiteral("„%1“: die Daten lassen sich nicht entpacken").arg(file.name);
                continue;
            }
            file.content = QByteArray(sink.bytes.data(), qsizetype(sink.bytes.size()));
            total += file.content.size();
            result.files.push_back(std::move(file));
        }
        // ok is true even when every file was skipped or none was found; the caller must look at
        // files and skipped.
        result.ok = true;
    } catch (const std::exception& e) {
        // Drops the files read before the failure, so an error result never carries a partial
        // list.
        result.files.clear();
        result.error = QStringLiteral("Die PDF-Datei kann nicht gelesen werden: %1")
                           .arg(QString::fromLocal8Bit(e.what()));
    }
    return result;
}

} // namespace incoming
