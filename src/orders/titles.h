#pragma once

#include <QString>
#include <vector>

namespace store {
class Database;
}
namespace store {
class Prompter;
}

namespace orders {

// The logic of window TForm8 "TITEL": the titles of one job in TITEL.DBF, listed in the order of the
// title index (job number, title number), and the new, change, save and delete of a title record on
// the title handle.
class Titles {
public:
    static constexpr int rowLimit = 100;

    struct Row {
        qint64 number = 0;
        QString text;
        int record = 0;
    };

    Titles(store::Database& db, store::Prompter& prompter, qint64 jobNumber);
    qint64 jobNumber() const { return job_; }

    // The title records of the job, at most rowLimit.
    std::vector<Row> rows();
    // Opening: the list, and the title handle on the job's last title, so that "&bearbeiten" never
    // reaches a title of another job.
    std::vector<Row> open();
    // "&neu": a new title record of the job in insert state.
    void newTitle();
    // "&bearbeiten": the current title record into edit state; false when the handle stands on no
    // title of this job.
    bool edit();
    // "&speichern": refuses a title number below 1 with the message (the record stays open for
    // correction) and posts otherwise. Returns whether it was saved.
    bool save();
    // "&löschen" with the first cell of the selected row: asks, then deletes every title record of
    // this job with that number. A cell that holds no number shows the conversion error. Returns
    // whether records were deleted.
    bool remove(const QString& firstCell);

private:
    store::Database& db_;
    store::Prompter& prompter_;
    qint64 job_;
};

} // namespace orders
