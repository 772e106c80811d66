#pragma once

#include "invoicing/booking.h"
#include "invoicing/money.h"

#include <QDate>
#include <QString>
#include <vector>

namespace store {
class Database;
}

namespace invoicing {

// The additions of the print program that change what a final invoice says and books.
struct FinalOptions {
    bool reverseCharge = false; // the customer owes the VAT (§13b)
    bool retention = false;     // the retention notice for private customers
    bool labour = false;        // the labour note
    // How the invoice goes to the customer when it is booked: "P" paper, "Z" PDF with e-invoice,
    // "X" XRechnung file, as chosen in the print program; empty: the customer's own setting.
    QString delivery = {};
};

// An advance-payment or interim invoice booked for the job, deducted on its final invoice.
struct Deduction {
    QString letter; // the register's ABSCHLAG: "J", "V" or "Z"
    qint64 number = 0;
    QDate date;
    Money net;
};
// "./. á-cto-Anforderung 12 (02.03.2026)" or "./. Zwischen-Rechnung 14 (20.03.2026)": the line
// that deducts it on the paper, and the name of the line on the e-invoice.
QString deductionText(const Deduction& deduction);

// The final invoice of a job as it is printed: its lines in print order (which the copy keeps),
// the deductions in register order and the three totals.
struct FinalInvoice {
    Invoice invoice; // kind Final, ready to book
    std::vector<Deduction> deductions;
    Money subtotal; // the "Zwischen-Summe": the printed line totals before the deductions
    double percent = 19;
};

// A position of a job, where its documents print it.
struct PrintedPosition {
    int title = 0;
    int position = 0;
    int record = 0; // the physical record number in POSITION.DBF
};

// The job's positions in the order its documents print and copy them. Without titles: by title,
// position and record (positions sharing a number after a copy are all printed). With titles: the
// groups of the job's distinct title numbers, then what stands under no title record, so that it
// is printed and counted too; `titles` receives the job's titles, one per number, in number order.
std::vector<PrintedPosition> positionsInPrintOrder(store::Database& db, qint64 job, bool titled,
                                                   std::vector<CopyTitle>* titles = nullptr);

// Reads the job through handles of its own (the main window's job and position handles stay as they
// are). Throws dbf::Error when there is no job of that number.
FinalInvoice collectFinalInvoice(store::Database& db, qint64 job, const FinalOptions& options);

// Books a final invoice in one transaction: the invoice (register, copy, open item, turnover,
// counter), the positions' rest quantities moved into the delivered ones, and the job's stage "4"
// with its invoice date.
Booked bookFinalInvoice(store::Database& db, const FinalInvoice& invoice, const QDate& today,
                        const std::function<void()>& afterEachWrite = {});

} // namespace invoicing
