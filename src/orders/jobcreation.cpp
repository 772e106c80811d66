/*
 * Finds a customer for a new job, asks whether to take it and, on yes, draws the next job number
 * and appends a job record filled from that customer. Search, list and click move the customers
 * handle with locate, first to the first key that begins with the text, then to a key that equals
 * it in any letter case. Taking relies on the customers handle still standing on the offered key.
 * "Übernehmen" then edits and posts that appended record, so confirm only follows a successful
 * take. The free functions open the tables, drop a pending position edit and set up the new job's
 * empty positions.
 */
#include "orders/jobcreation.h"

#include "customers/customerfile.h"
#include "orders/jobdisplay.h"
#include "store/database.h"
#include "store/fieldnames.h"
#include "store/masterdata.h"
#include "store/prompter.h"
#include "store/sidehandle.h"
#include "text/marks.h"

namespace orders {

namespace {}

// Column order of the list; the record number goes last, as text.
QStringList CustomerPick::cells() const {
    return {key, name, postcode, town, QString::number(record)};
}

JobCreation::JobCreation(store::Database& db, store::Prompter& prompter) : db_(db), prompter_(prompter) {}

// Lists from wherever the customers handle stands, at most listLimit rows.
std::vector<CustomerPick> JobCreation::listFromCurrent() {
    std::vector<CustomerPick> out;
    for (const auto& row : customers::listCustomersFromCurrent(db_, listLimit))
        out.push_back({row.key, row.name, row.postcode, row.town, row.record});
    return out;
}

// A blank text returns found false with no rows.
JobCreation::Search JobCreation::searchFieldLeft(const QString& text) {
    Search s;
    const QString key = text.trimmed();
    if (key.isEmpty()) return s;
    dbf::Table& k = db_.openTable(store::handles::customers);
    if (!k.locate(store::customers::KUNDE, key, {true, false})) return s;
    s.found = true;
    s.rows = listFromCurrent();
    // The list is built first; the question comes only when a key equals the text. For example,
    // "mei" lists MEIER onward but asks only if a key "MEI" exists.
    if (k.locate(store::customers::KUNDE, key, {false, true})) offer(key, false);
    return s;
}

std::vector<CustomerPick> JobCreation::listButton(const QString& text) {
    dbf::Table& k = db_.openTable(store::handles::customers);
    // An empty table returns no rows before any locate; a blank text lists from the first record.
    if (k.recordCount() == 0) return {};
    const QString key = text.trimmed();
    if (key.isEmpty()) {
        k.first();
    } else if (!k.locate(store::customers::KUNDE, key, {true, false})) {
        return {};
    }
    return listFromCurrent();
}

void JobCreation::rowClicked(const QString& key) {
    dbf::Table& k = db_.openTable(store::handles::customers);
    // No question when the table is empty or no key equals the clicked one.
    if (k.recordCount() == 0) return;
    if (k.locate(store::customers::KUNDE, key, {false, true})) offer(key, false);
}

bool JobCreation::askNewCustomer() {
    return prompter_.ask(QStringLiteral("Neuen Kunden anlegen ?"));
}

QString JobCreation::afterNewCustomer(const QString& flag, bool* focusSearch) {
    // Cleared first, so every early return leaves it false.
    if (focusSearch) *focusSearch = false;
    if (!text::isYes(flag)) return {};
    dbf::Table& k = db_.openTable(store::handles::customers);
    // The key is read only while the handle stands on a record; otherwise the empty key sets
    // focusSearch.
    const QString key = k.recNo() > 0 && !k.eof() ? k.text(store::customers::KUNDE) : QString();
    if (key.isEmpty()) {
        if (focusSearch) *focusSearch = true;
        return {};
    }
    // The key is returned for the search field even when the exact locate fails and nothing is
    // offered.
    if (k.locate(store::customers::KUNDE, key, {false, true})) offer(key, true);
    return key;
}

void JobCreation::offer(const QString& key, bool afterNew) {
    if (prompter_.ask(QStringLiteral("Kunde %1 übernehmen ?").arg(key))) take(key, afterNew);
}

bool JobCreation::take(const QString& key, bool afterNewCustomer) {
    dbf::Table& jobs = db_.openTable(store::handles::jobs);
    dbf::Table& k = db_.openTable(store::handles::customers);
    store::MasterData master(db_);
    // The number is taken (and posted) before anything else; it is not given back when no job follows.
    const qint64 number = master.takeJobNumber(afterNewCustomer ? store::JobNumberPath::AfterNewCustomer
                                                                : store::JobNumberPath::Standard);
    // Guards against the handle having moved off the offered key; the job record then never gets
    // another customer's data.
    if (k.recNo() == 0 || k.eof() || !customers::sameKey(k.text(store::customers::KUNDE), key)) return false;
    jobs.append();
    jobs.setInteger(store::jobs::NR, number);
    jobs.setText(store::jobs::KUNDE, key);
    jobs.setText(store::jobs::ZA_BED, master.zahlung());
    // After a new customer the job's salutation and name fields stay empty, while L_NAME is still
    // copied.
    if (!afterNewCustomer) {
        jobs.setText(store::jobs::ANREDE, k.text(store::customers::ANREDE));
        jobs.setText(store::jobs::NAME, k.text(store::customers::NAME1));
        jobs.setText(store::jobs::NAME2, k.text(store::customers::NAME2));
    }
    jobs.setText(store::jobs::STRASSE, k.text(store::customers::STRASSE));
    jobs.setText(store::jobs::PLZ, k.text(store::customers::PLZ));
    jobs.setText(store::jobs::ORT, k.text(store::customers::ORT));
    jobs.setText(store::jobs::L_NAME, k.text(store::customers::NAME1));
    jobs.setText(store::jobs::L_STRASSE, k.text(store::customers::STRASSE));
    jobs.setText(store::jobs::L_PLZ, k.text(store::customers::PLZ));
    jobs.setText(store::jobs::L_ORT, k.text(store::customers::ORT));
    // These are set only on success, so taken_ stays false after a refused take.
    jobNumber_ = number;
    customerLines_ = customerLinesOf(k.text(store::customers::NAME1), k.text(store::customers::STRASSE),
                                     k.text(store::customers::PLZ), k.text(store::customers::ORT));
    taken_ = true;
    return true;
}

void JobCreation::confirm(bool measured, bool titled, bool noVat) {
    dbf::Table& jobs = db_.openTable(store::handles::jobs);
    // Acts on the record the jobs handle stands on, which is the one take appended. AUFMASS is
    // stored as 1 or 0, and prepareNewJob reads back exactly 1.
    jobs.edit();
    jobs.setInteger(store::jobs::AUFMASS, measured ? 1 : 0);
    jobs.setText(store::jobs::TITEL, text::yesNo(titled));
    jobs.setText(store::jobs::MWST, text::yesNo(noVat));
    jobs.post();
}

bool askNewJob(store::Prompter& prompter) {
    return prompter.ask(QStringLiteral("Neuen Auftrag anlegen?"));
}

void openTablesForNewJob(store::Database& db) {
    for (const QString& h :
         {store::handles::customers, store::handles::jobs, store::handles::positions, store::handles::titles,
          store::handles::materials, store::handles::masterData, store::handles::serviceTexts,
          store::handles::openItems, store::handles::measureLines})
        db.openTable(h);
    dbf::Table& pos = db.position();
    // Drops an unposted position edit so it cannot be posted into the new job.
    if (pos.editing()) pos.cancel();
}

NewJobMarks prepareNewJob(store::Database& db, JobState& state, qint64 jobNumber) {
    dbf::Table& jobs = db.openTable(store::handles::jobs);
    NewJobMarks marks;
    // Reads the marks from whatever job record is current; titleNumber and nextPosition restart at
    // 1 whatever the record holds.
    state.titleMode = jobs.text(store::jobs::TITEL);
    state.jobNumber = jobNumber;
    marks.titled = state.titled();
    marks.measured = jobs.integer(store::jobs::AUFMASS) == 1;
    marks.noVat = text::isYes(jobs.text(store::jobs::MWST));
    dbf::Table& pos = db.openTable(store::handles::positions);
    pos.setFilter(dbf::Filter::equals(store::positions::AUF_NR, jobNumber));
    pos.setFiltered(true);
    pos.selectOrder(QStringLiteral("POSTIT"));
    pos.first();
    state.titleNumber = 1;
    state.nextPosition = 1;
    return marks;
}

} // namespace orders
