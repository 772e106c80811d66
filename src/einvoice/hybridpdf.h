#pragma once

// The invoice PDF that carries its e-invoice (ZUGFeRD 2.x / Factur-X, profile EN 16931): the printed
// pages as PDF/A-3 with the CII XML embedded as "factur-x.xml" in the relationship "Alternative"
// and the Factur-X metadata, so that a person reads the paper and a program reads the XML.

#include "report/pagemodel.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

namespace einvoice {

struct HybridInfo {
    QString title;  // "End-Rechnung 315"
    QString author; // the firm
    QDateTime time; // of the document's creation (the metadata carry it)
};

// Writes the pages as PDF/A and embeds the XML. On failure returns false with a German message in
// *error; a half-written file is not left behind.
bool writeHybridPdf(const report::PageModel& pages, const QByteArray& ciiXml, const QString& path,
                    const HybridInfo& info, QString* error = nullptr);

// Embeds the XML into the bytes of a PDF written with report::PdfKind::Archival; the result, or
// empty bytes (and *error) on failure.
QByteArray embedInvoiceXml(const QByteArray& pdfIn, const QByteArray& ciiXml, const HybridInfo& info,
                           QString* error = nullptr);

} // namespace einvoice
