/*
 * Runs the position entry of one job on the positions handle. Each handler reads or changes the
 * current position record and returns where the focus should go. The shared JobState carries the
 * job number, title mode, current title and the next proposed position number between handlers.
 * After save and delete, positionRows rebuilds the grid by filtering the handle to the job,
 * sorting by title and number, and restoring the record. Inserting a position renumbers the
 * following positions and their measurement lines inside one transaction.
 */
#include "positions/entry.h"

#include "materials/takeover.h"
#include "servicetexts/servicetexts.h"
#include "store/database.h"
#include "store/fieldnames.h"
#include "store/prompter.h"
#include "store/sidehandle.h"
#include "text/format.h"
#include "text/money.h"

#include <algorithm>

namespace positions {

namespace {

const QString kNoTitleYet = QStringLiteral(
    "Sie haben Titel beim Auftrag anlegen ausgewählt, aber noch keine Titel angelegt. Bitte nachholen...");
const QString kNoTitleNumber = QStringLiteral(
    "Sie haben Titel beim Auftrag anlegen ausgewählt, aber keine Titel-Nr eingegeben. Bitte nachholen...");
const QString kUnknownTitle = QStringLiteral(
    "Die von Ihnen eingegebene Titel-Nr ist als Titel noch nicht angelegt. Bitte erst anlegen...");

// A snapshot of one position, so that sorting and renumbering do not depend on the handle's
// current record or index order.
struct Entry {
    int record = 0;
    qint64 title = 0, number = 0;
};

// The job's positions (the handle as filtered), record numbers with title and number, read once.
std::vector<Entry> jobEntries(dbf::Table& p) {
    // The walk leaves the handle past its last record, so every caller moves it back afterwards.
    std::vector<Entry> out;
    for (p.first(); !p.eof(); p.next())
        if (!p.isDeleted())
            out.push_back(
                {p.recNo(), p.integer(store::positions::TIT_NR), p.integer(store::positions::POSITION)});
    return out;
}

// The filter is replaced only when it is off or differs, so a handle already filtered to the job
// is left untouched.
void setJobFilter(dbf::Table& p, qint64 job) {
    const dbf::Filter f = dbf::Filter::equals(store::positions::AUF_NR, job);
    if (!p.filtered() || p.filterText() != f.text()) {
        p.setFilter(f);
        p.setFiltered(true);
    }
}

} // namespace

// A pending edit is posted first because the walk below moves the record pointer. The current
// record is remembered and restored at the end when it was a real one.
std::vector<QStringList> positionRows(store::Database& db, qint64 jobNumber, bool titled) {
    dbf::Table& p = db.openTable(store::handles::positions);
    if (p.editing()) p.post();
    const int here = p.recNo();
    setJobFilter(p, jobNumber);
    p.selectOrder(QStringLiteral("POSTIT"));
    std::vector<Entry> all = jobEntries(p);
    // Title by title and within a title by position number, as the documents print them; in a job
    // without titles every position has title 0 (one stored empty reads as 0), so an inserted
    // position stands at its number.
    std::stable_sort(all.begin(), all.end(), [](const Entry& a, const Entry& b) {
        return a.title != b.title ? a.title < b.title : a.number < b.number;
    });
    std::vector<QStringList> rows;
    // Quantities show three decimals with titles and two without; the delivered quantity always
    // shows three.
    const int quantityDecimals = titled ? 3 : 2;
    for (const Entry& e : all) {
        // Stops at 500 rows; later positions stay out of the grid.
        if (int(rows.size()) >= 500) break;
        p.goTo(e.record);
        // The eighth cell carries the record number, which select and copy take back.
        rows.push_back({QString::number(p.integer(store::positions::TIT_NR)),
                        p.text(store::positions::POSITION), p.text(store::positions::E_POS),
                        p.text(store::positions::EINHEIT), p.text(store::positions::TEXT),
                        text::fixed(p.number(store::positions::MENGE), quantityDecimals),
                        text::money(p.number(store::positions::E_PREIS)), QString::number(e.record),
                        text::fixed(p.number(store::positions::GELIEFERT), 3)});
    }
    if (here > 0) p.goTo(here);
    return rows;
}

PositionEntryLogic::PositionEntryLogic(store::Database& db, store::Prompter& prompter,
                                       orders::JobState& state)
    : db_(db), prompter_(prompter), state_(state) {}

dbf::Table& PositionEntryLogic::position() {
    return db_.openTable(store::handles::positions);
}

bool PositionEntryLogic::entering() {
    return position().editing();
}

void PositionEntryLogic::filterToJob() {
    setJobFilter(position(), state_.jobNumber);
}

// The jobs handle is moved only when it is not already on the job. state_.titleMode is refreshed
// on every call, so callers that need it current call this first.
bool PositionEntryLogic::jobTitled() {
    dbf::Table& jobs = db_.openTable(store::handles::jobs);
    if (jobs.recNo() == 0 || jobs.integer(store::jobs::NR) != state_.jobNumber)
        jobs.locate(store::jobs::NR, state_.jobNumber);
    state_.titleMode = jobs.text(store::jobs::TITEL);
    return state_.titled();
}

// A title of -1 asks whether the job has any title at all. The scan is linear, and a real current
// record is restored afterwards.
bool PositionEntryLogic::titleExists(int title) {
    dbf::Table& t = db_.openTable(store::handles::titles);
    const int here = t.recNo();
    bool found = false;
    for (t.first(); !t.eof() && !found; t.next())
        found = t.integer(store::titles::AUF_NR) == state_.jobNumber &&
                (title < 0 || t.integer(store::titles::TIT_NR) == title);
    if (here > 0) t.goTo(here);
    return found;
}

// A position already being entered is discarded, not saved. The new record takes the current
// title, or 0 without titles, and the proposed number from state_.
bool PositionEntryLogic::newPosition(qint64 jobNumberField) {
    db_.openTable(store::handles::titles);
    dbf::Table& p = position();
    if (p.editing()) p.cancel();
    state_.jobNumber = jobNumberField;
    const bool titled = jobTitled();
    if (titled && !titleExists(-1)) {
        prompter_.notice(kNoTitleYet);
        return false;
    }
    p.append();
    p.setInteger(store::positions::TIT_NR, titled ? state_.titleNumber : 0); // 0: no title
    p.setInteger(store::positions::POSITION, state_.nextPosition);
    p.setInteger(store::positions::AUF_NR, state_.jobNumber);
    return true;
}

void PositionEntryLogic::editPosition() {
    dbf::Table& p = position();
    // Only a real record not past the end goes into edit state; otherwise nothing happens.
    if (p.recNo() > 0 && !p.eof()) p.edit();
}

// There are three refusals. A titled job with title 0 gets a message and the record stays open. A
// titled job with an unknown title has the entry cancelled and cancelled set. An untitled job with
// a title has the title cleared, and focus goes to the position field.
Focus PositionEntryLogic::titleLeft(bool* cancelled) {
    if (cancelled) *cancelled = false;
    dbf::Table& p = position();
    const bool titled = jobTitled();
    const qint64 title = p.integer(store::positions::TIT_NR);
    if (titled && title == 0) {
        prompter_.notice(kNoTitleNumber);
        return Focus::TitlesButton;
    }
    if (titled && !titleExists(int(title))) {
        prompter_.notice(kUnknownTitle);
        if (p.editing()) p.cancel();
        if (cancelled) *cancelled = true;
        return Focus::TitlesButton;
    }
    if (!titled && title != 0) {
        prompter_.notice(QStringLiteral("Sie haben nicht die Option Titel beim Auftrag anlegen ausgewählt, "
                                        "aber eine Titel-Nr eingegeben. "
                                        "Bitte ggf. nachholen und dann die Tit-Nr über Ändern eintragen..."));
        p.setInteger(store::positions::TIT_NR, 0);
        return Focus::Position;
    }
    return Focus::None;
}

// Only a position being entered with number 0 triggers the question. Posting it gives the record a
// number that insertAt then changes.
int PositionEntryLogic::positionLeft() {
    dbf::Table& p = position();
    if (!p.editing() || p.integer(store::positions::POSITION) != 0) return 0;
    if (!prompter_.ask(QStringLiteral("Position zwischenfügen ?"))) return 0;
    p.post();
    return p.recNo();
}

void PositionEntryLogic::moveMeasurementLines(bool titled, qint64 title, int n) {
    // The measurement lines name their position by number: they move with the positions, so that
    // the sheet keeps pointing at the same work.
    dbf::Table& lines = db_.openTable(store::handles::measureLines);
    if (lines.editing()) lines.post();
    // The caller's filter state is remembered, because the handle is shared.
    const bool wasFiltered = lines.filtered();
    const QString oldFilter = lines.filterText();
    lines.setFilter(dbf::Filter::equals(store::measureLines::AUF_NR, state_.jobNumber));
    lines.setFiltered(true);
    std::vector<int> records;
    // Record numbers are collected first, so editing numbers does not disturb the walk. Example:
    // with n 3, lines of positions 3 and 4 become 4 and 5; with titles, only lines of the same
    // title move.
    for (lines.first(); !lines.eof(); lines.next())
        if (lines.integer(store::measureLines::POSITION) >= n &&
            (!titled || lines.integer(store::measureLines::TITEL) == title))
            records.push_back(lines.recNo());
    for (int rec : records) {
        lines.goTo(rec);
        lines.edit();
        lines.setInteger(store::measureLines::POSITION, lines.integer(store::measureLines::POSITION) + 1);
        lines.post();
    }
    // When the handle was unfiltered before, filtering is switched off, but the job filter text
    // stays set.
    if (!wasFiltered)
        lines.setFiltered(false);
    else
        lines.setFilter(oldFilter);
    lines.first();
}

// Example: with positions 1, 2 and 3 and the new record, N = 2 gives the new record 2 and moves
// the old 2 and 3 to 3 and 4 with their measurement lines. Position 1 is untouched.
bool PositionEntryLogic::insertAt(int record, int n) {
    dbf::Table& p = position();
    if (n <= 0) {
        prompter_.notice(QStringLiteral("Sie haben keine neue Positions-Nummer eingegeben..."));
        return false;
    }
    if (p.editing()) p.post();
    const bool titled = jobTitled();
    filterToJob();
    // The inserted record's title decides which positions move in a job with titles.
    p.goTo(record);
    const qint64 title = p.integer(store::positions::TIT_NR);
    // The numbers are read first: renumbering moves records within an order on the number.
    std::vector<int> move;
    for (const Entry& e : jobEntries(p))
        if (e.record != record && e.number >= n && (!titled || e.title == title)) move.push_back(e.record);
    {
        // The inserted record, every moved record and the measurement lines are posted inside one
        // transaction, which is committed only at the end.
        store::Transaction tx(db_);
        p.goTo(record);
        p.edit();
        p.setInteger(store::positions::POSITION, n);
        p.post();
        for (int rec : move) {
            p.goTo(rec);
            p.edit();
            p.setInteger(store::positions::POSITION, p.integer(store::positions::POSITION) + 1);
            p.post();
        }
        moveMeasurementLines(titled, title, n);
        tx.commit();
    }
    // The inserted record is made current again and left in edit state for the rest of the entry.
    store::walkToRecord(p, record);
    p.edit();
    return true;
}

// Sums only the material and labour prices; save() adds the machine and subcontracting parts.
void PositionEntryLogic::priceLeft() {
    dbf::Table& p = position();
    if (!p.editing()) return;
    // The unit price in cents, each part as printed; the line by the rule of a line.
    const text::Money e = text::storedPrice(p.number(store::positions::MAT_VK)) +
                          text::storedPrice(p.number(store::positions::LOHN_VK));
    p.setNumber(store::positions::E_PREIS, e.euros());
    p.setNumber(store::positions::G_PREIS, text::lineTotal(p.number(store::positions::MENGE), e).euros());
}

// A material with the number wins, and a service text is tried only when none matches. A non-empty
// number that matches neither still sends the focus to quantity.
Focus PositionEntryLogic::numberLeft() {
    dbf::Table& p = position();
    db_.openTable(store::handles::materials);
    db_.openTable(store::handles::serviceTexts).selectOrder(QStringLiteral("TEXTNR"));
    const QString number = p.text(store::positions::TEXT_NR);
    if (number.isEmpty()) return Focus::None;
    if (auto m = materials::materialByNumber(db_, number))
        m->writeInto(p);
    else if (auto s = servicetexts::serviceTextByNumber(db_, number))
        s->writeInto(p);
    return Focus::Quantity;
}

Focus PositionEntryLogic::afterSearch() {
    return position().text(store::positions::TEXT_NR).isEmpty() ? Focus::Unit : Focus::Quantity;
}

// The checks run before any price is written. A titled job needs a non-zero title that exists, and
// the mark must be empty or "A". state_.titleNumber and nextPosition are updated before the
// existence check.
PositionEntryLogic::SaveResult PositionEntryLogic::save(qint64 jobNumberField) {
    SaveResult r;
    dbf::Table& p = position();
    const bool titled = jobTitled();
    if (titled) {
        const qint64 title = p.integer(store::positions::TIT_NR);
        if (title == 0) {
            prompter_.notice(kNoTitleNumber);
            r.focus = Focus::Title;
            return r;
        }
        state_.titleNumber = int(title);
        state_.nextPosition = int(p.integer(store::positions::POSITION)) + 1;
        if (!titleExists(int(title))) {
            prompter_.notice(kUnknownTitle);
            r.focus = Focus::TitlesButton;
            return r;
        }
    }
    const QString mark = p.text(store::positions::E_POS);
    if (!mark.isEmpty() && mark != QLatin1String("A")) {
        prompter_.notice(
            QStringLiteral("Sie haben als Positions-Zusatz das Zeichen [") + mark +
            QStringLiteral("] eingegeben. Hier ist lediglich das Zeichen [A] für die Kennzeichnung als "
                           "Alternativ-Position erlaubt. Oder ein leeres Feld. Bitte korrigieren..."));
        // A wrong mark is cleared in the record, and focus returns to the mark field.
        p.setText(store::positions::E_POS, QString());
        r.focus = Focus::Mark;
        return r;
    }
    if (!p.editing()) p.edit();
    // The unit price is kept in cents: each part as printed (the calculation's labour price may
    // carry fractions of a cent).
    const text::Money unit = text::storedPrice(p.number(store::positions::MAT_VK)) +
                             text::storedPrice(p.number(store::positions::LOHN_VK)) +
                             text::storedPrice(p.number(store::positions::MASCH_VK)) +
                             text::storedPrice(p.number(store::positions::FREMD_VK));
    p.setNumber(store::positions::E_PREIS, unit.euros());
    p.setNumber(store::positions::GELIEFERT, 0);
    p.setNumber(store::positions::LIEFERN, 0);
    // A normal position gets its unit cost as the sum of the four purchase values before it is
    // restated.
    if (mark.isEmpty()) {
        const double cost = p.number(store::positions::MAT_EK) + p.number(store::positions::LOHN_EK) +
                            p.number(store::positions::MASCH_EK) + p.number(store::positions::FREMD_EK);
        p.setNumber(store::positions::E_EINK, cost);
        orders::restatePosition(p);
    } else {
        // An alternative position is offered, not counted.
        p.setNumber(store::positions::MENGE, 0);
        p.setNumber(store::positions::G_PREIS, 0);
        p.setNumber(store::positions::REST, 0);
    }
    p.post();
    const int saved = p.recNo();
    // Without titles the next number follows the saved one as well, so that consecutive new
    // positions are not proposed with the same number.
    if (!titled)
        state_.nextPosition = std::max(state_.nextPosition, int(p.integer(store::positions::POSITION)) + 1);

    // The page's job number replaces the state's before the grid and totals are rebuilt. The saved
    // record is then made current again.
    state_.jobNumber = jobNumberField;
    r.rows = positionRows(db_, state_.jobNumber, titled);
    r.totals = jobTotals(db_, state_.jobNumber, TotalsVariant::Save);
    p.goTo(saved);
    r.saved = true;
    r.focus = Focus::NewButton;
    return r;
}

// Discards a pending entry and refreshes the title mode, so copy can read state_.titled().
bool PositionEntryLogic::select(int record) {
    dbf::Table& p = position();
    if (p.editing()) p.cancel();
    const bool found = store::walkToRecord(p, record);
    jobTitled();
    return found;
}

// Only the listed text and number fields are carried over. The copy keeps the job, the title (0
// without titles) and the original's position number.
bool PositionEntryLogic::copy(int record) {
    dbf::Table& p = position();
    if (!select(record)) return false;
    const bool titled = state_.titled();
    const qint64 number = p.integer(store::positions::POSITION);
    const qint64 title = p.integer(store::positions::TIT_NR);
    const QString question = titled ? QStringLiteral("Titel %1 / Posit. %2 kopieren ?").arg(title).arg(number)
                                    : QStringLiteral("Position %1 kopieren ?").arg(number);
    if (!prompter_.ask(question)) return false;
    const QStringList texts{store::positions::E_POS,   store::positions::KU_TEXT, store::positions::TEXT,
                            store::positions::TEXT_NR, store::positions::EINHEIT, store::positions::PFLANZLO};
    const QStringList numbers{store::positions::E_PREIS, store::positions::MENGE,  store::positions::AW,
                              store::positions::MAT_EK,  store::positions::MAT_VK, store::positions::LOHN_EK,
                              store::positions::LOHN_VK, store::positions::E_EINK, store::positions::CU_SUMME,
                              store::positions::PL_PROZ};
    const qint64 job = p.integer(store::positions::AUF_NR);
    std::vector<QString> textValues;
    std::vector<double> numberValues;
    for (const QString& f : texts)
        textValues.push_back(p.text(f));
    for (const QString& f : numbers)
        numberValues.push_back(p.number(f));
    p.append();
    p.setInteger(store::positions::AUF_NR, job);
    p.setInteger(store::positions::TIT_NR, titled ? title : 0);
    p.setInteger(store::positions::POSITION, number);
    for (int i = 0; i < texts.size(); ++i)
        p.setText(texts[i], textValues[size_t(i)]);
    for (int i = 0; i < numbers.size(); ++i)
        p.setNumber(numbers[i], numberValues[size_t(i)]);
    // Price and cost are read before restatePosition. Example: a price of 50 and a cost of 40 give
    // G_MARGE 20.
    const double ePreis = p.number(store::positions::E_PREIS), eEink = p.number(store::positions::E_EINK);
    orders::restatePosition(p);
    // The copy keeps the yield as a percentage of the unit price.
    if (ePreis > 0 && eEink > 0) p.setNumber(store::positions::G_MARGE, (ePreis - eEink) / ePreis * 100);
    return true;
}

// Nothing happens without a real current record. A pending entry is discarded before asking.
PositionEntryLogic::DeleteResult PositionEntryLogic::remove() {
    DeleteResult r;
    dbf::Table& p = position();
    if (p.recNo() == 0 || p.eof()) return r;
    if (p.editing()) p.cancel();
    if (!prompter_.askToDelete(
            QStringLiteral("Position %1 löschen ?").arg(p.integer(store::positions::POSITION))))
        return r;
    p.deleteRecord();
    r.deleted = true;
    const bool titled = jobTitled();
    // Switching the filter off first makes setJobFilter reapply the job filter after the deletion.
    if (!titled) {
        p.setFiltered(false);
        filterToJob();
    }
    r.rows = positionRows(db_, state_.jobNumber, titled);
    r.totals = jobTotals(db_, state_.jobNumber,
                         titled ? TotalsVariant::DeleteTitled : TotalsVariant::DeleteUntitled);
    // "Ertrag" shows what the job record holds afterwards, as "Summe" does.
    r.yield = r.totals.yield.euros();
    // When jobTotals did not write the job record, the yield is read from the job record's MARGE
    // instead.
    if (!r.totals.written) {
        dbf::Table& jobs = db_.openTable(store::handles::jobs);
        if (jobs.locate(store::jobs::NR, state_.jobNumber)) r.yield = jobs.number(store::jobs::MARGE);
    }
    return r;
}

} // namespace positions
