#include "orders/jobcreation.h"

#include "customers/customerfile.h"
#include "store/sidehandle.h"
#include "orders/jobdisplay.h"
#include "store/database.h"
#include "store/masterdata.h"
#include "text/marks.h"
#include "store/prompter.h"

namespace orders {

namespace {
const QString kKunde = QStringLiteral("KUNDE");
}

QStringList CustomerPick::cells() const {
    return {key, name, postcode, town, QString::number(record)};
}

JobCreation::JobCreation(store::Database& db, store::Prompter& prompter) : db_(db), prompter_(prompter) {}

std::vector<CustomerPick> JobCreation::listFromCurrent() {
    std::vector<CustomerPick> out;
    for (const auto& row : customers::listCustomersFromCurrent(db_, listLimit))
        out.push_back({row.key, row.name, row.postcode, row.town, row.record});
    return out;
}

JobCreation::Search JobCreation::searchFieldLeft(const QString& text) {
    Search s;
    const QString key = text.trimmed();
    if (key.isEmpty()) return s;
    dbf::Table& k = db_.openTable(QStringLiteral("Dbf1"));
    if (!k.locate(kKunde, key, {true, false})) return s;
    s.found = true;
    s.rows = listFromCurrent();
    if (k.locate(kKunde, key, {false, true})) offer(key, false);
    return s;
}

std::vector<CustomerPick> JobCreation::listButton(const QString& text) {
    dbf::Table& k = db_.openTable(QStringLiteral("Dbf1"));
    if (k.recordCount() == 0) return {};
    const QString key = text.trimmed();
    if (key.isEmpty()) {
        k.first();
    } else if (!k.locate(kKunde, key, {true, false})) {
        return {};
    }
    return listFromCurrent();
}

void JobCreation::rowClicked(const QString& key) {
    dbf::Table& k = db_.openTable(QStringLiteral("Dbf1"));
    if (k.recordCount() == 0) return;
    if (k.locate(kKunde, key, {false, true})) offer(key, false);
}

bool JobCreation::askNewCustomer() {
    return prompter_.ask(QStringLiteral("Neuen Kunden anlegen ?"));
}

QString JobCreation::afterNewCustomer(const QString& flag, bool* focusSearch) {
    if (focusSearch) *focusSearch = false;
    if (!text::isYes(flag)) return {};
    dbf::Table& k = db_.openTable(QStringLiteral("Dbf1"));
    const QString key = k.recNo() > 0 && !k.eof() ? k.text(kKunde) : QString();
    if (key.isEmpty()) {
        if (focusSearch) *focusSearch = true;
        return {};
    }
    if (k.locate(kKunde, key, {false, true})) offer(key, true);
    return key;
}

void JobCreation::offer(const QString& key, bool afterNew) {
    if (prompter_.ask(QStringLiteral("Kunde %1 übernehmen ?").arg(key))) take(key, afterNew);
}

bool JobCreation::take(const QString& key, bool afterNewCustomer) {
    dbf::Table& jobs = db_.openTable(QStringLiteral("Dbf2"));
    dbf::Table& k = db_.openTable(QStringLiteral("Dbf1"));
    store::MasterData master(db_);
    // The number is taken (and posted) before anything else; it is not given back when no job follows.
    const qint64 number = master.takeJobNumber(afterNewCustomer ? store::JobNumberPath::AfterNewCustomer
                                                                : store::JobNumberPath::Standard);
    if (k.recNo() == 0 || k.eof() || !customers::sameKey(k.text(kKunde), key)) return false;
    jobs.append();
    jobs.setInteger(QStringLiteral("NR"), number);
    jobs.setText(kKunde, key);
    jobs.setText(QStringLiteral("ZA_BED"), master.zahlung());
    if (!afterNewCustomer) {
        jobs.setText(QStringLiteral("ANREDE"), k.text(QStringLiteral("ANREDE")));
        jobs.setText(QStringLiteral("NAME"), k.text(QStringLiteral("NAME1")));
        jobs.setText(QStringLiteral("NAME2"), k.text(QStringLiteral("NAME2")));
    }
    for (const char* f : {"STRASSE", "PLZ", "ORT"})
        jobs.setText(QString::fromLatin1(f), k.text(QString::fromLatin1(f)));
    jobs.setText(QStringLiteral("L_NAME"), k.text(QStringLiteral("NAME1")));
    jobs.setText(QStringLiteral("L_STRASSE"), k.text(QStringLiteral("STRASSE")));
    jobs.setText(QStringLiteral("L_PLZ"), k.text(QStringLiteral("PLZ")));
    jobs.setText(QStringLiteral("L_ORT"), k.text(QStringLiteral("ORT")));
    jobNumber_ = number;
    customerLines_ = customerLinesOf(k.text(QStringLiteral("NAME1")), k.text(QStringLiteral("STRASSE")),
                                     k.text(QStringLiteral("PLZ")), k.text(QStringLiteral("ORT")));
    taken_ = true;
    return true;
}

void JobCreation::confirm(bool measured, bool titled, bool noVat) {
    dbf::Table& jobs = db_.openTable(QStringLiteral("Dbf2"));
    jobs.edit();
    jobs.setInteger(QStringLiteral("AUFMASS"), measured ? 1 : 0);
    jobs.setText(QStringLiteral("TITEL"), text::yesNo(titled));
    jobs.setText(QStringLiteral("MWST"), text::yesNo(noVat));
    jobs.post();
}

bool askNewJob(store::Prompter& prompter) {
    return prompter.ask(QStringLiteral("Neuen Auftrag anlegen?"));
}

void openTablesForNewJob(store::Database& db) {
    for (const char* h : {"Dbf1", "Dbf2", "Dbf4", "Dbf8", "Dbf3", "Dbf5", "Dbf6", "Dbf7", "Dbf9"})
        db.openTable(QString::fromLatin1(h));
    dbf::Table& pos = db.position();
    if (pos.editing()) pos.cancel();
}

NewJobMarks prepareNewJob(store::Database& db, JobState& state, qint64 jobNumber) {
    dbf::Table& jobs = db.openTable(QStringLiteral("Dbf2"));
    NewJobMarks marks;
    state.titleMode = jobs.text(QStringLiteral("TITEL"));
    state.jobNumber = jobNumber;
    marks.titled = state.titled();
    marks.measured = jobs.integer(QStringLiteral("AUFMASS")) == 1;
    marks.noVat = text::isYes(jobs.text(QStringLiteral("MWST")));
    dbf::Table& pos = db.openTable(QStringLiteral("Dbf4"));
    pos.setFilter(dbf::Filter::equals(QStringLiteral("AUF_NR"), jobNumber));
    pos.setFiltered(true);
    pos.selectOrder(QStringLiteral("POSTIT"));
    pos.first();
    state.titleNumber = 1;
    state.nextPosition = 1;
    return marks;
}

} // namespace orders
