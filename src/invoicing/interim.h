#pragma once

// Interim invoices ("Zwischen-Rechnung", the print program's "Teil-Rechnung"): the part of a job
// delivered so far. The user enters for each position the quantity to deliver now (the scratch
// field LIEFERN of the position); the invoice prints those quantities at the positions' unit
// prices, may settle the advance-payment invoices not yet settled, and is booked as a register entry
// "Z". Booking moves the quantities into the positions' delivered quantities.
//
// This is the logic of the window "Zwischen-Rechnung erstellen" without widgets (interimwindow.h
// shows it), the document in its untitled and titled layout, and the booking.

#include "invoicing/booking.h"
#include "invoicing/documentframe.h"
#include "invoicing/finalinvoice.h"
#include "invoicing/jobdocument.h"
#include "report/direct.h"
#include "report/pagemodel.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <functional>
#include <optional>
#include <vector>

namespace store {
class Database;
class Prompter;
} // namespace store

namespace invoicing {

// Quantities are entered and compared with three decimals: 0,1 + 0,2 delivered of 0,3 is all of
// it, not more.
bool exceedsOrdered(double toDeliver, double delivered, double ordered);

// The quantity of a position still to invoice: REST when it is above 0, else MENGE − GELIEFERT.
double remainingQuantity(double rest, double ordered, double delivered);

// A row of the position list of the window.
struct InterimPosition {
    int record = 0; // physical record number in POSITION.DBF
    int title = 0;
    int position = 0;
    QString text;
    double quantity = 0;  // MENGE
    double unitPrice = 0; // E_PREIS
    double delivered = 0; // GELIEFERT
    double rest = 0;      // REST as stored
    double toDeliver = 0; // LIEFERN

    double remaining() const { return remainingQuantity(rest, quantity, delivered); }
};

// An advance-payment invoice of the job not settled yet (register "J").
struct UnsettledAdvance {
    qint64 number = 0;
    QDate date;
    Money net;
    Money gross;
};

// What is delivered on a document: the quantities entered in the window (LIEFERN above 0), or,
// printing without the window, every position's remaining quantity (alternatives left out).
enum class DeliverySource { Entered, Remaining };

struct InterimOptions {
    FinalOptions additions; // reverse charge, retention notice, labour display
    bool settle = false;    // deduct and settle the unsettled advance-payment invoices
    DeliverySource source = DeliverySource::Entered;
};

// A delivered position as the document prints it; the copy keeps it with the same quantity and
// total.
struct DeliveredLine {
    CopyLine line; // quantity: delivered now; total: quantity × unit price
    int record = 0;
};

// An interim invoice as it is printed and booked.
struct InterimDocument {
    qint64 job = 0;
    qint64 number = 0; // the invoice number the booking will give
    int ordinal = 1;   // the n of "n. Zwischen-Rechnung": 1 + the job's interim invoices
    bool titled = false;
    QString titleMark; // the job's TITEL, trimmed, for the copy head
    QString customer;
    Recipient recipient;
    InterimOptions options;
    double percent = 19;
    std::vector<DeliveredLine> lines;  // in print order
    std::vector<CopyTitle> titles;     // the titles with delivered positions
    std::vector<Deduction> deductions; // the advance-payment invoices settled, in register order
    Money subtotal;                    // the delivered value, the "Zwischen-Summe"
    Totals totals;                     // what is printed and booked
    Money labour;                      // Σ LOHN_VK × delivered quantity

    bool empty() const { return lines.empty(); }
    // What the booking writes: register "Z", copy head "Z" with the ordinal, the delivered lines,
    // one line per settled advance, the titles with delivered positions.
    Invoice invoice() const;
};

// Reads the job through handles of its own; only the job's own positions count. Throws dbf::Error
// when there is no job of that number.
InterimDocument collectInterimDocument(store::Database& db, qint64 job, const InterimOptions& options);

// Lays the document out; empty when nothing is delivered.
report::PageModel layoutInterimDocument(store::Database& db, const InterimDocument& document,
                                        const QDateTime& printTime);

// Books the interim invoice in one transaction: open item, register "Z", copy, the customer's
// turnover, counter; the settled advances "J" become "V"; the printed quantities are added to the
// positions' delivered quantities, their rest recomputed, and every LIEFERN of the job set to 0.
Booked bookInterim(store::Database& db, const InterimDocument& document, const QDate& today,
                   const std::function<void()>& afterEachWrite = {});

// Where an interim invoice is printed (a PDF file as a draft until the booking); it may add to the
// pages before (the payment code), and what it printed is what the booking keeps. Tests replace it.
using InterimOutput = std::function<report::PrintOutcome(report::PageModel&, const InterimDocument&)>;

struct InterimPrintResult {
    bool printed = false;
    bool settled = false; // the settlement was chosen (in the window or by the question)
    std::optional<Booked> booked;
    std::optional<InterimDocument> document; // what was printed
    bool closes() const { return printed; }  // after a print the window closes, booked or not
};

// The window "Zwischen-Rechnung erstellen" without its widgets.
class InterimEntry {
public:
    // Opening the window: the job's LIEFERN are set back to 0 (one transaction), the register and
    // the positions are read. Throws dbf::Error when there is no job of that number.
    InterimEntry(store::Database& db, store::Prompter& prompter, qint64 job);

    qint64 job() const { return job_; }
    const QString& customer() const { return customer_; }
    double orderSum() const { return orderSum_; }
    bool titled() const { return titled_; }
    Money advancesBooked() const { return advancesBooked_; } // Σ NETTO of the job's "J" and "V"
    Money interimBooked() const { return interimBooked_; }   // Σ NETTO of the job's "Z"
    const std::vector<UnsettledAdvance>& unsettled() const { return unsettled_; }
    bool canSettle() const; // there is an unsettled advance of more than 0
    const std::vector<InterimPosition>& positions() const { return positions_; }

    // A quantity typed for a row, with the delivered quantity as it stands in the edit row: refused
    // with a message when either is negative or together they exceed the quantity ordered.
    bool check(size_t row, double toDeliver, double delivered);
    // "Speichern": checks again (the navigator passes the field without leaving it), writes LIEFERN
    // and the position's delivered and remaining quantities as edited. False when refused; nothing
    // is written then.
    bool save(size_t row, double toDeliver, double delivered, double rest);
    // Some position has a quantity to deliver saved.
    bool hasDeliveries() const;
    // "Summe Zwischen-Rechnung (o.MWSt)": the printed line totals of what is to deliver.
    Money sum() const;

    // "Abbruch", the close box, Escape, and "Nein" to the booking: every LIEFERN of the job back to
    // 0, in one transaction.
    void reset();

    // "Drucken": the settlement question when there is something to settle and it was not chosen,
    // the document, the booking question; books on "Ja", resets on "Nein". Nothing printed (nothing
    // to deliver, told to the user; a failed or cancelled print): no question, nothing changes, and
    // the window stays open with what was entered.
    InterimPrintResult print(bool settle, const FinalOptions& additions, const InterimOutput& output,
                             const QDate& today, const QDateTime& printTime);

private:
    bool checkQuantities(double ordered, double delivered, double toDeliver);

    store::Database& db_;
    store::Prompter& prompter_;
    qint64 job_;
    QString customer_;
    double orderSum_ = 0;
    bool titled_ = false;
    Money advancesBooked_;
    Money interimBooked_;
    std::vector<UnsettledAdvance> unsettled_;
    std::vector<InterimPosition> positions_;
};

} // namespace invoicing
