#pragma once

#include "orders/jobstate.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

namespace store {
class Database;
}
namespace store {
class Prompter;
}

namespace positions {

struct RepriceResult {
    bool done = false;
    double total = 0; // the new G_BETRAG
    std::vector<QStringList> rows;
};

// "Ausführen" under "Auf-/Abschlag in %" of window TForm12 for the job with this number.
RepriceResult repriceByPercent(store::Database& db, store::Prompter& prompter, qint64 jobNumber, double markup,
                               double discount);
// "Ausführen" under "Auf-/Abschlag in €". An old total of 0 cannot be scaled and is refused with a
// message.
RepriceResult repriceToTotal(store::Database& db, store::Prompter& prompter, qint64 jobNumber, double oldTotal,
                             double newTotal);

// "Auftrag l&öschen": asks, then deletes the job record and every position of the job in one
// transaction. Titles and measurement lines stay.
bool deleteJob(store::Database& db, store::Prompter& prompter, orders::JobState& state, qint64 jobNumber);

// "Auftrag &kopieren". customerStep runs window TForm35 for the new job (which stands current on
// the job handle); positionCopied is called after each copied position (nullptr: nothing). The
// whole copy is one transaction: a failure anywhere leaves no part of the new job. Returns the new
// job number, 0 when the question was answered No.
struct CopySteps {
    std::function<void(qint64 newJob)> customerStep;
    std::function<void(int copied)> positionCopied;
};
qint64 copyJob(store::Database& db, store::Prompter& prompter, orders::JobState& state, qint64 source,
               const CopySteps& steps = {});

// The logic of window TForm35 "Auftrag kopieren": the customer of the new job.
class CopyCustomer {
public:
    CopyCustomer(store::Database& db, store::Prompter& prompter, qint64 newJob);
    // Search-list button: up to 50 customers from the first key that begins with the text. Cells:
    // KUNDE, NAME1, PLZ, ORT, record number.
    std::vector<QStringList> list(const QString& text);
    // Leaving the search field: the whole key, ignoring case; asks and takes.
    bool searchLeft(const QString& text);
    // Clicking a row with its key.
    bool rowClicked(const QString& key);
    // "Übernehmen": the three marks, posted.
    void confirm(bool measured, bool titled, bool noVat);
    bool taken() const { return taken_; }
    QStringList customerLines() const { return lines_; }
    // Asks and takes the customer the customer handle stands on.
    bool offer(const QString& key);

private:
    store::Database& db_;
    store::Prompter& prompter_;
    qint64 job_;
    bool taken_ = false;
    QStringList lines_;
};

} // namespace positions
