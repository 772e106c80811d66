#pragma once

// Reminders ("Mahnung"): a letter to one customer that lists all of the customer's open items,
// marks those due by a chosen date and asks for their payment. The level of the letter follows
// from how often the items were dunned before; producing a reminder raises the level MS of every
// due item and stamps LMAHN with the day.
//
// A reminder is built in three steps, so that nothing is written for a letter that was not laid
// out: its content is read into a plain struct (collectReminder), laid out on the report engine
// (layoutReminder), and only then are the levels it printed written, all in one transaction
// (raiseLevels). produceReminder runs the three.

#include "invoicing/documentframe.h"
#include "invoicing/money.h"
#include "openitems/customeritems.h"
#include "report/layout.h"
#include "report/pagemodel.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <vector>

namespace store {
class Database;
}

namespace openitems {

// One line of a reminder: the item as stored and what the reminder does with it.
struct ReminderLine {
    ItemRow item;
    bool due = false; // its open amount stands in the column "fällig" and its level rises
    int level = 0;    // MS as printed: one above the stored level when due
};

struct Reminder {
    Customer customer;
    int level = 1; // 1, 2 or 3: the letter, its text MAHN1 … MAHN3 and its address
    QDate dueBy;   // "Datum Fälligkeit:"
    QDate today;   // the print date, the LMAHN of the due items, the start of the deadline
    invoicing::Recipient recipient;
    QString letter; // the level's text as it prints (rich text already made plain)
    std::vector<ReminderLine> lines;
    // Σ RBETRAG, Σ RZAHL, Σ ROFFEN over every line and Σ ROFFEN over the due ones, each to the cent.
    text::Money amount, paid, open, due;

    // The payment deadline of the third reminder: ten days from the print date.
    QDate deadline() const { return today.addDays(10); }
    int dueCount() const;
    // What the payment code names as the transfer's reference: "Rechnung 315" or
    // "Rechnungen 315, 318", as many numbers as the reference holds.
    QString paymentReference() const;
};

// The level of the next reminder: one above the highest level among the items, at most 3.
int nextReminderLevel(const std::vector<ItemRow>& items);

// An item is due when it was invoiced on or before the due date (an item without a date counts as
// old) and there is still something to pay; an item paid in full or overpaid is listed, never due.
bool isDue(const ItemRow& item, const QDate& dueBy);

// The customer's reminder: the items through a handle of their own, the level, the address and the
// level's text. The address comes from the customer's first job (levels 1 and 2: ANREDE, NAME,
// STRASSE, PLZ, ORT, the customer's salutation and name where the job has none; level 3 the
// delivery address), read through a handle of its own; without any job it is the customer's own.
Reminder collectReminder(store::Database& db, const Customer& customer, const QDate& dueBy,
                         const QDate& today);

// The letter of the reminder's level (A4 portrait): letterhead, address, date and text, the
// deadline on the third; the items with their due amounts; on every page a footer with the sums so
// far and the postscript. Empty without items, or when the progress cancels.
report::PageModel layoutReminder(const Reminder& reminder, const invoicing::Letterhead& firm,
                                 const QDateTime& printTime, const report::Progress& progress = {});

// Writes the levels the reminder printed (MS) and its day (LMAHN) into the due items, all in one
// transaction; returns how many. An item that is no longer where it was read is a dbf::Error and
// nothing is written.
int raiseLevels(store::Database& db, const Reminder& reminder);

struct ProducedReminder {
    Reminder reminder;
    report::PageModel pages; // with the payment code of the due sum when the firm's IBAN is known
    int raised = 0;
};

// Collects, lays out and, when there are pages, raises the levels. A cancelled layout raises
// nothing; printing the pages again writes nothing more.
ProducedReminder produceReminder(store::Database& db, const Customer& customer, const QDate& dueBy,
                                 const QDateTime& printTime, const report::Progress& progress = {});

} // namespace openitems
