#pragma once

// Reading a received e-invoice: an XML file in either syntax (UBL 2.1 Invoice or CreditNote, UN/CEFACT
// Cross Industry Invoice: XRechnung, EN 16931, ZUGFeRD/Factur-X BASIC to EXTENDED), or a PDF that
// carries one as "factur-x.xml", "zugferd-invoice.xml" or "xrechnung.xml". Every file is treated as
// hostile (see xmltree.h and pdffiles.h); what cannot be read is said in German, never thrown.

#include "incoming/invoice.h"

#include <QByteArray>
#include <QString>
#include <optional>

namespace incoming {

struct ReadResult {
    std::optional<Invoice> invoice;
    Source source;
    QString error; // German, why nothing could be read
    bool ok() const { return invoice.has_value(); }
};

// The largest file the reader takes.
inline constexpr qsizetype maxInvoiceFileBytes = 100 * 1024 * 1024;

// Reads an invoice from the bytes of a received file (XML or PDF, told apart by their content).
ReadResult readInvoice(const QByteArray& bytes, const QString& fileName);
// The same from a file; a file too large or unreadable is said so.
ReadResult readInvoiceFile(const QString& path);

// Only the XML: the invoice, or empty with a German message in *error.
std::optional<Invoice> readInvoiceXml(const QByteArray& xml, QString* error);

} // namespace incoming
