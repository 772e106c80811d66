/*
 * Keeps the titles of one job. It lists them through a side handle, which leaves the main titles
 * handle where it stands, and starts, edits, saves and deletes titles on that main handle, which
 * TitleWindow's fields are bound to. newTitle or edit puts the handle in edit state before save
 * posts it.
 */
#include "orders/titles.h"

#include "store/database.h"
#include "store/fieldnames.h"
#include "store/prompter.h"
#include "store/sidehandle.h"

#include <algorithm>

namespace orders {

namespace {} // namespace

Titles::Titles(store::Database& db, store::Prompter& prompter, qint64 jobNumber)
    : db_(db), prompter_(prompter), job_(jobNumber) {}

// The main handle is opened first so the table is open for the side handle. Records whose AUF_NR
// equals the job are read; stable_sort keeps record order among titles with the same number, and
// the list is cut to rowLimit entries.
std::vector<Titles::Row> Titles::rows() {
    db_.openTable(store::handles::titles);
    store::SideHandle side(db_, store::handles::titles);
    std::vector<Row> out;
    for (int rec : side.matching(store::titles::AUF_NR, job_)) {
        side->goTo(rec);
        out.push_back({side->integer(store::titles::TIT_NR), side->text(store::titles::TIT_TEXT), rec});
    }
    // The order of the title index: by title number within the job.
    std::stable_sort(out.begin(), out.end(), [](const Row& a, const Row& b) { return a.number < b.number; });
    if (int(out.size()) > rowLimit) out.resize(rowLimit);
    return out;
}

// Moves the main handle onto the last listed title only in browse state, so an entry under way is
// not left. With no titles the handle stays where it is.
std::vector<Titles::Row> Titles::open() {
    std::vector<Row> list = rows();
    dbf::Table& t = db_.openTable(store::handles::titles);
    if (!list.empty() && t.state() == dbf::State::Browse) t.goTo(list.back().record);
    return list;
}

// The new record gets this job's number at once.
void Titles::newTitle() {
    dbf::Table& t = db_.openTable(store::handles::titles);
    t.append();
    t.setInteger(store::titles::AUF_NR, job_);
}

// Already editing counts as success. A handle on no record, at end of file, on a deleted record or
// on another job's title is refused.
bool Titles::edit() {
    dbf::Table& t = db_.openTable(store::handles::titles);
    if (t.editing()) return true;
    if (t.recNo() == 0 || t.eof() || t.isDeleted() || t.integer(store::titles::AUF_NR) != job_) return false;
    t.edit();
    return true;
}

// With no record in browse state there is nothing to save. A title number below 1 is refused with
// a notice, and the record stays in edit state. Posting happens only in edit state; a record
// already in browse state reports success.
bool Titles::save() {
    dbf::Table& t = db_.openTable(store::handles::titles);
    if (t.recNo() == 0 && t.state() == dbf::State::Browse) return false;
    if (t.integer(store::titles::TIT_NR) < 1) {
        prompter_.notice(
            QStringLiteral("Eingebe der Titel-Nr zwingend erforderlich. Geben Sie die Titel-Nr bitte "
                           "ein..."));
        return false;
    }
    if (t.editing()) t.post();
    return true;
}

// The question comes before the search, so a number without a title is still asked about and then
// returns false. Every record of this job with that number is deleted, duplicates included; they
// are collected first and then deleted together in one transaction.
bool Titles::remove(const QString& firstCell) {
    bool ok = false;
    const qint64 number = firstCell.trimmed().toLongLong(&ok);
    if (!ok) {
        prompter_.error(QStringLiteral("'%1' ist kein gültiger Integerwert").arg(firstCell));
        return false;
    }
    if (!prompter_.askToDelete(QStringLiteral("Titel %1 löschen ?").arg(number))) return false;
    dbf::Table& t = db_.openTable(store::handles::titles);
    // A title being entered is saved first, as moving the handle would.
    if (t.editing()) t.post();
    store::SideHandle side(db_, store::handles::titles);
    std::vector<int> doomed;
    for (int rec : side.matching(store::titles::AUF_NR, job_)) {
        side->goTo(rec);
        if (side->integer(store::titles::TIT_NR) == number) doomed.push_back(rec);
    }
    if (doomed.empty()) return false;
    store::Transaction tx(db_);
    for (int rec : doomed) {
        side->goTo(rec);
        side->deleteRecord();
    }
    tx.commit();
    return true;
}

} // namespace orders
