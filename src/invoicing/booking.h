#pragma once

#include "invoicing/money.h"
#include "store/registerkind.h"

#include <QDate>
#include <QString>
#include <functional>
#include <optional>
#include <vector>

namespace store {
class Database;
}

namespace invoicing {

// The kinds of booked invoices.
enum class InvoiceKind { Advance, Interim, Final };
store::RegisterKind registerKind(InvoiceKind kind); // what the booking writes into the register
QString copyLetter(InvoiceKind kind);               // A_Z of the copy head: "A", "Z", "E"

// What the customer is asked to pay for an invoice of these totals, the amount of its open item:
// the gross amount; an interim invoice of gross 0 (no VAT) is carried with its net amount.
Money amountDue(InvoiceKind kind, const Totals& t);

// One line of an invoice copy (RECH02.dbf), as the document printed it.
struct CopyLine {
    int title = 0;
    int position = 0;
    QString mark; // "A" for an alternative position
    QString text;
    QString unit;
    double quantity = 0;
    double unitPrice = 0;
    double total = 0;
    double material = 0; // material price per unit
    double labour = 0;   // labour price per unit
    QString number;      // material or service-text number
};

struct CopyTitle {
    int number = 0;
    QString text;
};

// Everything a booking writes, whatever its kind: the register entry, the copy, the open item,
// the customer's turnover and the counter. The kind decides the details.
struct Invoice {
    InvoiceKind kind = InvoiceKind::Final;
    qint64 job = 0;
    QString customer;                     // the job's KUNDE, trimmed
    QString name, street, postcode, town; // the recipient of the copy head
    std::optional<QString> titled;        // TIT of the copy head ("J" with titles); unset: not written
    std::optional<QString> serviceTime;   // AUSFUEHR of the copy head
    Totals totals;
    bool reverseCharge = false;
    bool retention = false;
    std::optional<QString> labour;          // LOHN of the copy head
    std::optional<int> ordinal;             // TOT: the n-th advance or interim invoice of the job
    std::optional<QString> settledAdvances; // V_ABSCHLAG of an interim invoice
    std::optional<double> profit;           // ERTRAG of a final invoice
    std::vector<CopyLine> lines;
    std::vector<CopyTitle> titles;
};

struct Booked {
    qint64 number = 0; // the invoice number given
    Money openAdded;   // what the booking added to the unpaid total
};

// Writes one invoice into the register, the copy tables, the open items, the customer's turnover
// and the counter. Runs inside the caller's store::Transaction, so the invoice and whatever the
// caller books with it (positions, job stage, settled advances) are written all or nothing, and the
// counter never moves without its register entry. Reads and writes through handles of its own: the
// main window's handles stay where they are.
// afterEachWrite is called after every record written (the crash tests end the process there).
Booked bookInvoice(store::Database& db, const Invoice& invoice, const QDate& today,
                   const std::function<void()>& afterEachWrite = {});

// The sum of ROFFEN over all open items ("Summe unbezahlte Rechnungen").
double unpaidTotal(store::Database& db);

} // namespace invoicing
