/*
 * Runs the entry of daily report lines for one job and one day as a state machine. chooseJob picks
 * the job and filters the report table on it, and setDay picks the day. startNew, or chooseRow
 * followed by startEdit, opens a line; numberLeft or takeRecord fills it from a material, employee
 * or machine record; save or remove ends it. controls() derives the allowed actions from state_,
 * and most entry points return at once when their control is off, so callers must keep this order.
 * Lines are written on the shared report handle, while lookups and listing use side handles.
 * Saving and deleting also adjust the employee's or machine's booked hours.
 */
#include "dailyreports/entry.h"

#include "dbf/error.h"
#include "store/database.h"
#include "store/fieldnames.h"
#include "store/prompter.h"
#include "store/sidehandle.h"
#include "text/format.h"

namespace dailyreports {

namespace R = store::dailyReports;

namespace {

const QString personnelMissing = QStringLiteral(
    "Sie haben als Art LOHN eingegeben, unter der eingegebenen Personal-Nr. konnte jedoch kein Mitarbeiter "
    "gefunden werden. Bitte korrigieren oder über den Such-Button den Mitarbeiter suchen.");
const QString machineMissing = QStringLiteral(
    "Sie haben als Art MASCHINENEINSATZ eingegeben, unter der eingegebenen Maschinen-Nr. konnte jedoch keine "
    "Maschine gefunden werden. Bitte korrigieren oder über den Such-Button suchen.");

// The record of the employee or machine a number names (NR as an integer); 0 when there is none.
int resourceRecord(store::SideHandle& side, const QString& numberField, const QString& number) {
    // Example: " 12 " is trimmed and finds NR 12, while "12a" fails to parse and gives 0 without a
    // search. When several records match, the first one is used.
    bool ok = false;
    const qint64 nr = number.trimmed().toLongLong(&ok);
    if (!ok) return 0;
    const std::vector<int> found = side.matching(numberField, nr);
    return found.empty() ? 0 : found.front();
}

// Every kind other than Personnel maps to the machine file. Material is kept out of this by its
// callers or by the early return in addHours.
QString resourceHandle(int kind) {
    return kind == int(LineKind::Personnel) ? store::handles::personnel : store::handles::machines;
}

} // namespace

const QStringList& timeKinds() {
    static const QStringList kinds{QStringLiteral("A"), QStringLiteral("R"), QStringLiteral("W"),
                                   QStringLiteral("K"), QStringLiteral("F"), QStringLiteral("U")};
    return kinds;
}

ReportEntry::ReportEntry(store::Database& db, store::Prompter& prompter, const QDate& today)
    : db_(db), prompter_(prompter), day_(today) {}

ReportEntry::~ReportEntry() {
    try {
        close();
    } catch (const dbf::Error&) {
        // Closing a damaged table must not end the program; the error was reported where it arose.
    }
}

// Example: after chooseRow the state is Chosen, so head, newLine, edit and remove are on and save
// is off. After startNew (Starting), only save and the choice controls are on; the fields unlock
// once a line is taken and the state becomes New.
Controls ReportEntry::controls() const {
    Controls c;
    switch (state_) {
    case State::NoJob:
        c.head = true;
        break;
    case State::Browsing:
        c.head = c.newLine = true;
        break;
    case State::Chosen:
        c.head = c.newLine = c.edit = c.remove = true;
        break;
    case State::Starting:
        c.save = c.choices = true;
        break;
    case State::New:
    case State::Editing:
        c.save = c.choices = c.fields = true;
        break;
    }
    return c;
}

dbf::Table& ReportEntry::lines() {
    return db_.openTable(store::handles::dailyReports);
}

// The filter is set only when none is active or it names another job.
dbf::Table& ReportEntry::filtered() {
    dbf::Table& t = lines();
    const dbf::Filter f = dbf::Filter::equals(R::AUF_NR, job_);
    if (!t.filtered() || t.filterText() != f.text()) {
        t.setFilter(f);
        t.setFiltered(true);
    }
    return t;
}

void ReportEntry::dropPending() {
    dbf::Table& t = lines();
    if (t.editing()) t.cancel();
}

// Job, line and customer are cleared first. A refused number (0, negative or not in the job file)
// therefore leaves NoJob rather than the previous job.
bool ReportEntry::chooseJob(qint64 number) {
    if (!controls().head) return false;
    dropPending();
    line_ = 0;
    customer_.clear();
    job_ = 0;
    state_ = State::NoJob;
    if (number <= 0) return false;
    store::SideHandle jobs(db_, store::handles::jobs);
    const std::vector<int> found = jobs.matching(store::jobs::NR, number);
    if (found.empty()) return false;
    jobs->goTo(found.front());
    customer_ = jobs->text(store::jobs::KUNDE);
    job_ = number;
    state_ = State::Browsing;
    filtered();
    return true;
}

// A new day drops the chosen line, because that line belongs to the previous day. Invalid dates,
// and calls made while a line is being entered, are ignored.
void ReportEntry::setDay(const QDate& day) {
    if (!controls().head || !day.isValid()) return;
    day_ = day;
    if (state_ == State::Chosen) state_ = State::Browsing;
    line_ = 0;
}

std::vector<QStringList> ReportEntry::rows() {
    std::vector<QStringList> out;
    if (job_ <= 0) return out;
    // Read through a handle of its own: the main handle keeps the line the fields show.
    store::SideHandle side(db_, store::handles::dailyReports);
    dbf::Table& t = *side;
    t.setFilter(dbf::Filter::equals(R::AUF_NR, job_));
    t.setFiltered(true);
    // The day compared as stored (yyyyMMdd), so that the job's lines of other days cost no date each.
    const QByteArray day = day_.toString(QStringLiteral("yyyyMMdd")).toLatin1();
    const int date = t.fieldIndex(R::DATUM);
    // Only lines of day_ count toward dayRowLimit. The last column is the record number that the
    // caller passes back to chooseRow.
    for (t.first(); !t.eof() && int(out.size()) < dayRowLimit; t.next()) {
        if (t.field(date).bytes() != QByteArrayView(day)) continue;
        const double quantity = t.number(R::MENGE);
        const double price = t.number(R::E_PREIS);
        out.push_back({t.text(R::ART), t.text(R::ART2), t.text(R::MA_NR), t.text(R::TEXT),
                       text::fixed(quantity, 3), text::money(price), t.text(R::TITEL), t.text(R::POSIT),
                       QString::number(t.recNo())});
    }
    return out;
}

void ReportEntry::startNew() {
    if (!controls().newLine) return;
    dropPending();
    line_ = 0;
    state_ = State::Starting;
}

// In Starting, the first fill appends the line with job and day, records its number as line_ and
// moves to New. Later fills, in New or Editing, overwrite that same record.
ReportEntry::Taken ReportEntry::fill(LineKind kind, dbf::Table& source) {
    dbf::Table& t = filtered();
    if (state_ == State::Starting) {
        t.append();
        t.setInteger(R::AUF_NR, job_);
        t.setDate(R::DATUM, day_);
        line_ = t.recNo();
        state_ = State::New;
    } else if (!t.editing() || t.recNo() != line_) {
        // The line being entered is always the current record of the handle; anything else would
        // write into a line the user did not choose.
        return Taken::NotEntering;
    }
    switch (kind) {
    case LineKind::Material:
        t.setText(R::MA_NR, source.text(store::materials::MAT_NR));
        t.setText(R::TEXT, source.text(store::materials::TEXT_S));
        t.setNumber(R::E_PREIS, source.number(store::materials::EK_PREIS));
        break;
    case LineKind::Personnel:
        t.setText(R::MA_NR, QString::number(source.integer(store::personnel::NR)));
        t.setText(R::TEXT, source.text(store::personnel::NAME));
        t.setNumber(R::E_PREIS, source.number(store::personnel::LOHN));
        break;
    case LineKind::Machine:
        t.setText(R::MA_NR, QString::number(source.integer(store::machines::NR)));
        t.setText(R::TEXT, source.text(store::machines::TEXT));
        t.setNumber(R::E_PREIS, source.number(store::machines::STD_EK));
        break;
    }
    // The kind is stored as a number, which lineKind maps back: 2 for Personnel, 3 for Machine.
    t.setInteger(R::ART, int(kind));
    return Taken::Yes;
}

ReportEntry::Taken ReportEntry::numberLeft(LineKind kind, const QString& number) {
    if (!controls().choices) return Taken::NotEntering;
    const QString entry = number.trimmed();
    if (entry.isEmpty()) return Taken::Empty;
    if (kind == LineKind::Material) {
        store::SideHandle materials(db_, store::handles::materials);
        // The exact number first: with the numbers 4711 and 47110 in the file, "4711" means the
        // first, whichever was entered first.
        const std::vector<int> exact = materials.matching(store::materials::MAT_NR, entry);
        int record = exact.empty() ? 0 : exact.front();
        // Without an exact match, the search runs from the first record for a number that begins
        // with the entry. For example, "471" takes the first such record in file order.
        if (record == 0) {
            dbf::LocateOptions prefix;
            prefix.partialKey = true;
            materials->first();
            if (materials->locate(store::materials::MAT_NR, entry, prefix)) record = materials->recNo();
        }
        if (record == 0) return Taken::NotFound;
        materials->goTo(record);
        // A record with an empty number is never taken.
        if (materials->text(store::materials::MAT_NR).isEmpty()) return Taken::NotFound;
        return fill(kind, *materials);
    }
    const bool personnel = kind == LineKind::Personnel;
    store::SideHandle side(db_, resourceHandle(int(kind)));
    const int record = resourceRecord(side, personnel ? store::personnel::NR : store::machines::NR, entry);
    // Only employees and machines get a notice. A material miss returns NotFound silently.
    if (record == 0) {
        prompter_.notice(personnel ? personnelMissing : machineMissing);
        return Taken::NotFound;
    }
    side->goTo(record);
    return fill(kind, *side);
}

ReportEntry::Taken ReportEntry::takeRecord(LineKind kind, int record) {
    if (!controls().choices) return Taken::NotEntering;
    const QString handle = kind == LineKind::Material ? store::handles::materials : resourceHandle(int(kind));
    store::SideHandle side(db_, handle);
    // An out-of-range, unreachable or deleted record is refused before anything is written.
    if (record <= 0 || record > side->recordCount() || !side->goTo(record) || side->isDeleted())
        return Taken::NotFound;
    if (kind == LineKind::Material && side->text(store::materials::MAT_NR).isEmpty()) return Taken::NotFound;
    const Taken taken = fill(kind, *side);
    // A machine chosen from the list is named with its plate, as the list shows it.
    if (taken == Taken::Yes && kind == LineKind::Machine)
        lines().setText(R::TEXT, side->text(store::machines::TEXT).trimmed() + QLatin1Char(' ') +
                                     side->text(store::machines::KENNZEI).trimmed());
    return taken;
}

bool ReportEntry::chooseRow(int record) {
    if (!controls().head || job_ <= 0) return false;
    dbf::Table& t = filtered();
    dropPending();
    // A record of another day is refused, so the chosen line always belongs to the list rows()
    // shows.
    if (!store::findRecord(t, record) || t.date(R::DATUM) != day_) return false;
    line_ = record;
    state_ = State::Chosen;
    return true;
}

void ReportEntry::startEdit() {
    if (!controls().edit) return;
    dbf::Table& t = filtered();
    if (t.recNo() != line_ && !store::findRecord(t, line_)) return;
    // The stored kind, number and quantity are kept so that save can take the old hours off before
    // booking the new ones.
    before_ = {int(t.integer(R::ART)), t.text(R::MA_NR), t.number(R::MENGE)};
    t.edit();
    state_ = State::Editing;
}

bool ReportEntry::hasResource(int kind, const QString& number) {
    store::SideHandle side(db_, resourceHandle(kind));
    return resourceRecord(side, kind == int(LineKind::Personnel) ? store::personnel::NR : store::machines::NR,
                          number) != 0;
}

// Materials and zero quantities book nothing and count as success. The result is false only when
// the number names no employee or machine.
bool ReportEntry::addHours(const Booked& b, double factor) {
    if (b.kind != int(LineKind::Personnel) && b.kind != int(LineKind::Machine)) return true;
    if (b.quantity == 0) return true;
    const bool personnel = b.kind == int(LineKind::Personnel);
    store::SideHandle side(db_, resourceHandle(b.kind));
    const int record = resourceRecord(side, personnel ? store::personnel::NR : store::machines::NR, b.number);
    if (record == 0) return false;
    side->goTo(record);
    const QString field = personnel ? store::personnel::ZEIT : store::machines::NUTZ_STD;
    side->edit();
    // Example: a personnel line edited from 8 to 6 hours adds -8 and then +6 to ZEIT, a net change
    // of -2.
    side->setNumber(field, side->number(field) + factor * b.quantity);
    side->post();
    return true;
}

bool ReportEntry::save(LineKind kind, const QString& timeKind) {
    if (state_ == State::Starting) {
        // "&Speichern" before a line was taken: there is nothing to save.
        state_ = State::Browsing;
        return true;
    }
    // The line must still be the handle's current record and in edit state. Otherwise nothing is
    // written.
    if (state_ != State::New && state_ != State::Editing) return false;
    dbf::Table& t = filtered();
    if (t.recNo() != line_ || !t.editing()) return false;
    const QString number = t.text(R::MA_NR);
    // The employee or machine is checked before the transaction starts, so a missing one leaves
    // the line in edit for correction.
    if (kind != LineKind::Material && !hasResource(int(kind), number)) {
        prompter_.notice(kind == LineKind::Personnel ? personnelMissing : machineMissing);
        return false;
    }
    {
        store::Transaction tx(db_);
        t.setDate(R::DATUM, day_);
        t.setInteger(R::ART, int(kind));
        // The time kind is kept only for personnel lines and is cleared for the others.
        t.setText(R::ART2, kind == LineKind::Personnel ? timeKind.trimmed() : QString());
        // Left empty, the figures are stored as 0, as every other writer of the file stores them.
        for (const QString& f : {R::MENGE, R::TITEL, R::POSIT})
            if (t.field(f).isBlank()) t.setNumber(f, 0);
        const Booked now{int(kind), number, t.number(R::MENGE)};
        t.post();
        if (state_ == State::Editing) addHours(before_, -1);
        addHours(now, 1);
        tx.commit();
    }
    line_ = 0;
    state_ = State::Browsing;
    return true;
}

// A "no" to the question leaves the line chosen. Kind, number and quantity are read before the
// record is deleted, so its hours can be taken off in the same transaction.
bool ReportEntry::remove() {
    if (!controls().remove) return false;
    if (!prompter_.askToDelete(QStringLiteral("Datensatz wirklich löschen ?"))) return false;
    dbf::Table& t = filtered();
    if (t.recNo() != line_ && !store::findRecord(t, line_)) return false;
    {
        store::Transaction tx(db_);
        const Booked booked{int(t.integer(R::ART)), t.text(R::MA_NR), t.number(R::MENGE)};
        t.deleteRecord();
        addHours(booked, -1);
        tx.commit();
    }
    line_ = 0;
    state_ = State::Browsing;
    return true;
}

// Does nothing when the table is not open. Otherwise it drops any pending line and removes the
// filter, keeping the job so the state returns to Browsing.
void ReportEntry::close() {
    dbf::Table& t = lines();
    if (!t.isOpen()) return;
    dropPending();
    t.setFiltered(false);
    line_ = 0;
    state_ = job_ > 0 ? State::Browsing : State::NoJob;
}

// Reads the handle's current record. Material is the result when no line is open and for any kind
// value other than 2 or 3.
LineKind ReportEntry::lineKind() {
    if (line_ <= 0) return LineKind::Material;
    const qint64 kind = lines().integer(R::ART);
    return kind == 2 ? LineKind::Personnel : kind == 3 ? LineKind::Machine : LineKind::Material;
}

// Empty when no line is open; otherwise read from the handle's current record.
QString ReportEntry::lineNumber() {
    return line_ > 0 ? lines().text(R::MA_NR) : QString();
}

QString ReportEntry::lineTimeKind() {
    return line_ > 0 ? lines().text(R::ART2) : QString();
}

} // namespace dailyreports
