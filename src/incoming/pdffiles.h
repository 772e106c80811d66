#pragma once

// The files a PDF carries embedded (a ZUGFeRD/Factur-X or XRechnung hybrid carries its invoice XML
// among them), read through qpdf with limits: the PDF is never rendered or run, and no embedded file
// may unpack to more than the limit, so a compressed bomb is refused instead of filling the memory.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <vector>

namespace incoming {

struct PdfFile {
    QString name; // the name under which the PDF lists it
    QString description;
    QString mimeType;     // the stream's subtype ("text/xml"), when given
    QString relationship; // "Alternative", "Data", "Source" … (PDF/A-3)
    QByteArray content;
};

struct PdfFilesLimits {
    qsizetype maxPdfBytes = 100 * 1024 * 1024;
    qsizetype maxFileBytes = 32 * 1024 * 1024;  // one embedded file, unpacked
    qsizetype maxTotalBytes = 64 * 1024 * 1024; // all of them
    int maxFiles = 200;
};

struct PdfFilesResult {
    bool ok = false;
    std::vector<PdfFile> files;
    QString error;       // German, when the PDF cannot be read at all
    QStringList skipped; // German: embedded files left out (too large, unreadable)
};

bool looksLikePdf(const QByteArray& bytes);
PdfFilesResult embeddedFiles(const QByteArray& pdf, const PdfFilesLimits& limits = {});

} // namespace incoming
