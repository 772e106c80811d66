#pragma once

// Duplicates: an invoice printed again from the copy its booking kept (RECH01 head, RECH02 lines,
// RECH03 titles), never from the job's current positions. A duplicate prints what was booked: the
// deductions booked before the invoice, the VAT rate its head shows, and for an advance-payment
// invoice the head's own three amounts; the paper says "Duplikat" beside the heading.

#include "invoicing/booking.h"
#include "invoicing/documentframe.h"
#include "invoicing/money.h"
#include "report/pagemodel.h"

#include <QDate>
#include <QString>
#include <optional>
#include <vector>

class QTextStream;

namespace store {
class Database;
}

namespace invoicing {

// A line below the "Zwischen-Summe" of a duplicate, and a row of the window's list of settled
// advance-payment and interim invoices.
struct Settlement {
    QString text;
    Money amount;
};

struct Duplicate {
    qint64 number = 0; // the invoice number
    qint64 job = 0;    // AUF_NR
    QDate date;        // the booking day, printed instead of the time of printing
    QString kind;      // A_Z: "E", "Z", "A" ("" prints nothing)
    int ordinal = 0;   // TOT
    bool titled = false, settled = false, labour = false;
    bool reverseCharge = false, retention = false; // as booked; the window may switch them
    Recipient recipient;                           // the job's ANREDE and the head's address
    QString serviceTime;                           // AUSFUEHR
    QString additionalText, paymentTerms;          // the job's ZU_TEXT and ZA_BED
    Totals booked;                                 // NETTO, MWST, BRUTTO of the head
    double percent = 19;                           // the rate the booked amounts show
    std::vector<CopyLine> lines;                   // the items, in print order (titles ascending)
    std::vector<CopyTitle> titles;
    std::vector<Settlement> deductions;  // printed below the "Zwischen-Summe"
    std::vector<Settlement> settlements; // the window's list "verrechnete ..."
    Money total;                         // "Gesamt"
    Money settledSum;                    // "- Abschlags-/Zwischen-Rechn."
    double labourDelivered = 0;          // a final invoice: the labour of the interim invoices it deducts

    // "End-Rechnung", "2. Zwischen-Rechnung", "1. Abschlags-Rechnung"; "" for an unknown kind.
    QString heading() const;
    // The duplicate window's heading: "End-Rechnung (Duplikat)", … or "Duplikat-Rechnung".
    QString windowHeading() const;
    // A line's printed total: 0 for an alternative, quantity times unit price on an interim
    // invoice (its copy keeps the position's full total), the stored total otherwise.
    Money lineTotal(const CopyLine& line) const;
    // What the paper shows: net of the printed lines less the deductions at the booked rate; for
    // an advance-payment invoice the head's amounts. Reverse charge as the duplicate is printed.
    Totals printedTotals() const;
    Money subtotal() const; // the printed lines before the deductions
    // The labour note's amount as the invoice printed it (see labourDelivered).
    Money labourAmount() const;
};

// Whether a copy head carries this invoice number.
bool hasInvoiceCopy(store::Database& db, qint64 number);
// Reads the copy of an invoice through handles of its own; nothing when there is no head.
std::optional<Duplicate> readDuplicate(store::Database& db, qint64 number);

// The printout: the titled duplicate (TForm50) with its title lines, the untitled one (TForm51)
// without, or the advance-payment duplicate (TForm60). Empty for an unknown kind.
report::PageModel layoutDuplicate(store::Database& db, const Duplicate& duplicate);

} // namespace invoicing
