#pragma once

// An e-invoice as it is sent: built from what a booking wrote (the register entry, the invoice copy
// RECH01/RECH02/RECH03, the other register entries of the job it deducts) and the master data, never
// from the job's current positions, so the e-invoice of an invoice stays the same for as long as the
// invoice is kept.

#include "invoicing/booking.h"
#include "invoicing/finalinvoice.h"
#include "invoicing/money.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <vector>

namespace store {
class Database;
}

namespace einvoice {

using text::Money;

struct Party {
    QString name;
    QString street, postcode, town;
    QString country = QStringLiteral("DE");
    QString vatId;     // USt-IdNr.
    QString taxNumber; // Steuernummer
    QString phone, email;
    QString address; // the electronic address (an e-mail address)
    QString id;      // the customer key
};

// One invoice line: a position, or a deduction of an earlier invoice (negative quantity).
struct Line {
    QString name;        // the first line of the text
    QString description; // the whole text, when it is longer than the name
    QStringList notes;   // title, position, a unit the code table does not know
    QString unitCode;
    double quantity = 0;
    double price = 0;   // net price per unit, never negative
    Money amount;       // the printed line total
    QString itemNumber; // material or service-text number
};

struct Document {
    qint64 number = 0;
    QDate date;
    invoicing::InvoiceKind kind = invoicing::InvoiceKind::Final;
    int ordinal = 0; // the n of "n. Abschlags-Rechnung" / "n. Zwischen-Rechnung"
    qint64 job = 0;
    QString typeCode; // UNTDID 1001
    Party seller, buyer;
    QString buyerReference;
    bool ownReference = false; // the buyer gave the reference (a public buyer's Leitweg-ID)
    bool publicBuyer = false;
    QString iban, bic, bankName;
    QString paymentTerms; // "Zahlbar: …" as the paper prints it
    QStringList notes;    // time of service, notices, labour share, alternatives
    std::vector<Line> lines;
    // The earlier invoices it deducts (a final invoice: the job's advance and interim invoices booked
    // before it; an interim invoice: the advances it settles); each is also a line.
    std::vector<invoicing::Deduction> deductions;
    double percent = 19;
    bool reverseCharge = false;
    Money lineTotal; // the sum of the line amounts (deductions included)
    invoicing::Totals totals;

    QString heading() const; // "End-Rechnung", "2. Zwischen-Rechnung", "1. Abschlags-Rechnung"
};

// Reads the booked invoice. Throws dbf::Error with a German message when there is no copy of that
// number, or when its lines and deductions do not add up to what the register booked (then no
// e-invoice may be sent that says something else than the paper).
Document readBooked(store::Database& db, qint64 number);

// The job's advance and interim invoices booked before the invoice `number`, in register order:
// what its final invoice deducts.
std::vector<invoicing::Deduction> earlierInvoices(store::Database& db, qint64 job, qint64 number);

// The firm as seller and the customer as buyer, as far as the tables and the e-invoice settings
// describe them; used by readBooked and by the check before a booking.
Party readSeller(store::Database& db);
Party readBuyer(store::Database& db, const QString& customer);

} // namespace einvoice
