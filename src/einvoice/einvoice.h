#pragma once

// Writing the e-invoice of a booked invoice: as an XRechnung file, or as the invoice PDF that
// carries it (ZUGFeRD / Factur-X). The windows and the sub-command "einvoice" call this; the
// duplicate window offers the same through writeEInvoice.

#include "einvoice/cii.h"
#include "einvoice/document.h"
#include "einvoice/settings.h"
#include "report/pagemodel.h"

#include <QString>
#include <QStringList>

namespace store {
class Database;
class Prompter;
} // namespace store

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

// Draws the payment code for invoice `number` over `amount` on its pages: the firm as beneficiary,
// its IBAN and BIC. False (nothing drawn) when the firm has no valid IBAN or nothing is due.
bool addPaymentCode(report::PageModel& pages, store::Database& db, qint64 number, Money amount);
// The same with the transfer's reference given ("Rechnungen 315, 318" on a reminder).
bool addPaymentCode(report::PageModel& pages, store::Database& db, const QString& reference, Money amount);
// The payment code of a duplicate: a customer asking for one has usually not paid, so it is drawn
// over what is still open of the invoice (its open item); none when no open item is left or nothing
// is open any more.
bool addOpenItemPaymentCode(report::PageModel& pages, store::Database& db, qint64 number);

// Writes the e-invoice of the booked invoice `number` to `path`. For ZUGFeRD the pages are those
// given, or, when none are given, the booked invoice laid out again from its copy. Nothing is
// written when the check finds something missing.
Outcome writeEInvoice(store::Database& db, qint64 number, Format format, const QString& path,
                      const report::PageModel* pages = nullptr);

// The print program's part, without a window. Before a final invoice is printed for a customer who
// wants e-invoices: the check; when it finds something missing, the user is told what and where and
// asked whether to print on paper only ("Ja": `delivery` becomes paper and printing goes on; "Nein":
// false, nothing is printed or booked).
bool confirmDelivery(store::Database& db, store::Prompter& prompter, const QString& customer,
                     bool reverseCharge, Delivery& delivery);
// Where the e-invoice of a booked invoice is kept: the folder "E-Rechnungen" of the data folder,
// "Rechnung_315.xml" or "Rechnung_315.pdf". Empty for paper.
QString deliveryFile(store::Database& db, qint64 number, Delivery delivery);
// Whether an e-invoice is the one sent with the booking (archived) or written again from the copy.
enum class Sending { Original, Again };

// After the booking: writes the e-invoice of the invoice in the chosen form (the hybrid PDF from the
// pages that were printed, when given) and tells the user where it is, or what went wrong. The
// original goes to the archive as well (store::archiveDocument, kind "E-Rechnung"). The duplicate
// window offers the e-invoice of an earlier invoice through this too, as Sending::Again.
bool deliverBooked(store::Database& db, store::Prompter& prompter, qint64 number, Delivery delivery,
                   const report::PageModel* printed = nullptr, Sending sending = Sending::Again);

} // namespace einvoice
