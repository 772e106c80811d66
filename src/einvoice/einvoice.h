#pragma once

// Writing the e-invoice of a booked invoice: as an XRechnung file, or as the invoice PDF that
// carries it (ZUGFeRD / Factur-X). The windows and the sub-command "einvoice" call this; the
// duplicate window offers the same through writeEInvoice.

#include "einvoice/cii.h"
#include "einvoice/document.h"
#include "report/pagemodel.h"

#include <QString>
#include <QStringList>

namespace store {
class Database;
}

namespace einvoice {

struct Outcome {
    bool ok = false;
    // German: what is missing (the check names each field), or why nothing was written.
    QStringList messages;
};

// The pages of the booked invoice as its copy prints them (final and interim invoices in the
// layout of the job document, advance-payment invoices in their own), with the payment code when
// the firm's IBAN is known.
report::PageModel layoutBooked(store::Database& db, const Document& document);

// Draws the payment code of the document on its pages; false when there is no IBAN or nothing is
// due.
bool addPaymentCode(report::PageModel& pages, const Document& document);

// Writes the e-invoice of the booked invoice `number` to `path`. For ZUGFeRD the pages are those
// given, or, when none are given, the booked invoice laid out again from its copy. Nothing is
// written when the check finds something missing.
Outcome writeEInvoice(store::Database& db, qint64 number, Format format, const QString& path,
                      const report::PageModel* pages = nullptr);

} // namespace einvoice
