#pragma once

// The blank form ("Blankett"): a letter to any recipient, usually a supplier asked for a quote, that
// lists the job's positions (all or a chosen few) with quantities and units and leaves dotted lines
// for prices and totals. Nothing is booked and nothing of the job changes.
//
// The choice of positions is kept by the program, not in the positions' LIEFERN (which an interim
// invoice reads as the quantity to deliver): a choice left by a cancelled form stays for the next
// form of the same job while the program runs.

#include "invoicing/documentframe.h"
#include "report/pagemodel.h"

#include <QDateTime>
#include <set>
#include <vector>

namespace store {
class Database;
}

namespace invoicing {

struct BlankFormRow {
    int record = 0;
    int title = 0;
    int position = 0;
    QString number; // TEXT_NR
    QString text;
    double quantity = 0;
};
// The job's positions in the window's order: untitled in the order of the table (at most 500),
// titled title by title from the lowest to the highest title number of the job's titles, each in
// position order.
std::vector<BlankFormRow> blankFormRows(store::Database& db, qint64 job);

// The positions chosen for a job's next blank form (record numbers), kept while the program runs.
std::set<int>& blankFormChoice(const QString& dataFolder, qint64 job);

struct BlankFormLetter {
    Recipient to;
    QString opening = QStringLiteral("Wir bitten um Ihr Angebot für:");
    QString closing;
    std::set<int> only; // record numbers to print; empty: every position
};

// Lays the letter out; empty when there is no position to print.
report::PageModel layoutBlankForm(store::Database& db, qint64 job, const BlankFormLetter& letter,
                                  const QDateTime& printTime);

} // namespace invoicing
