#pragma once

// The job document: quote ("Angebot"), order confirmation ("Auftragsbestätigung") or final invoice
// ("End-Rechnung") of a job, in the untitled layout or, for a job divided into titles, the titled
// one with a heading line before the positions of each title.

#include "invoicing/documentframe.h"
#include "invoicing/finalinvoice.h"
#include "report/pagemodel.h"

#include <QDateTime>
#include <QString>
#include <optional>

namespace store {
class Database;
}

namespace invoicing {

enum class DocumentKind { Quote, OrderConfirmation, FinalInvoice, Other };
// The kind of a document heading; a heading typed by the user is Other and prints like a quote.
DocumentKind documentKind(const QString& heading);
QString headingOf(DocumentKind kind); // "Angebot", "Auftragsbestätigung", "End-Rechnung"

struct DocumentOptions {
    QString heading = QStringLiteral("Angebot"); // the chosen or typed document; trimmed when read
    FinalOptions additions;                      // reverse charge, retention notice, labour display
};

// What a job document prints, read before it is laid out. For a final invoice `invoice` is ready to
// be booked: its totals are the ones printed.
struct JobDocument {
    QString heading;
    DocumentKind kind = DocumentKind::Quote;
    bool titled = false;
    FinalOptions additions;
    qint64 job = 0;
    qint64 number = 0; // after "Nr.:": the job number, for a final invoice the invoice number
    Recipient recipient;
    QString object;
    QString serviceTime;
    FinalInvoice invoice;         // lines in print order, titles, deductions (final invoice only), totals
    Money labour;                 // labour contained in the amount (the labour note of a final invoice)
    bool advanceDeducted = false; // an advance-payment invoice is among the deductions
    QDate bookedDay; // printed again from the copy of a booked invoice: its day instead of the time

    bool empty() const { return invoice.invoice.lines.empty(); }
    const Totals& totals() const { return invoice.invoice.totals; }
};

// The additions the print program starts with for a job: reverse charge when the job carries no VAT
// (MWST "J"), else the retention notice; no labour display.
FinalOptions defaultAdditions(store::Database& db, qint64 job);

// Reads the job through handles of its own. Throws dbf::Error when there is no job of that number.
JobDocument collectJobDocument(store::Database& db, qint64 job, const DocumentOptions& options);

// Lays the document out with the firm's letterhead and standard texts; empty when the job has no
// positions (and, for a final invoice, nothing to deduct).
report::PageModel layoutJobDocument(store::Database& db, const JobDocument& document,
                                    const QDateTime& printTime);

} // namespace invoicing
