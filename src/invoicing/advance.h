#pragma once

// Advance-payment invoices ("Abschlags-Rechnung", "á-cto-Anforderung"): a payment on account for a
// job, one line with the firm's text for advance payments, booked as a register entry "J" that the
// final invoice deducts and an interim invoice may settle.

#include "invoicing/booking.h"
#include "invoicing/documentframe.h"
#include "invoicing/finalinvoice.h"
#include "report/pagemodel.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <vector>

namespace store {
class Database;
}

namespace invoicing {

// An advance-payment invoice of the job not yet settled by an interim invoice.
struct AdvanceEntry {
    qint64 number = 0;
    QDate date;
    Money net;
};

// What the window "Abschlag anfordern" shows of the job.
struct AdvanceRequest {
    qint64 job = 0;
    QString customer;
    double orderSum = 0;               // the job's G_BETRAG
    bool finalInvoiceExists = false;   // the job's RE_DAT is set
    std::vector<AdvanceEntry> earlier; // the job's "J" entries in register order (none listed when
                                       // the final invoice exists)
    Money earlierSum;
};
// Reads the job and its register entries through handles of their own. Throws dbf::Error when there
// is no job of that number.
AdvanceRequest readAdvanceRequest(store::Database& db, qint64 job);

// One advance-payment invoice as it is printed and booked.
struct AdvanceInvoice {
    qint64 job = 0;
    qint64 number = 0; // the invoice number the booking will give
    int ordinal = 1;   // the n of "n. Abschlags-Rechnung": 1 + the job's unsettled advances
    QString customer;
    Recipient recipient;
    QString text; // the firm's text for advance payments (ABSCH_T1)
    FinalOptions additions;
    double percent = 19;
    Totals totals;   // of the amount requested; the booking books these cents
    QDate bookedDay; // printed again from the copy of a booked invoice: its day instead of the time

    // What the booking writes: register "J", copy head "A" with the ordinal, one copy line.
    Invoice invoice() const;
};
// The invoice for a net amount (in cents); the job is read through handles of its own.
AdvanceInvoice collectAdvanceInvoice(store::Database& db, qint64 job, Money amount,
                                     const FinalOptions& additions);

report::PageModel layoutAdvanceInvoice(store::Database& db, const AdvanceInvoice& advance,
                                       const QDateTime& printTime);

// Books the advance-payment invoice in one transaction: open item, register, copy, the customer's
// turnover, counter.
Booked bookAdvance(store::Database& db, const AdvanceInvoice& advance, const QDate& today,
                   const std::function<void()>& afterEachWrite = {});

} // namespace invoicing
