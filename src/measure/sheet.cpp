/*
 * Implements the measurement sheet's operations on the shared measure-lines table handle, plus the
 * free functions behind the take-over window. Most operations go through sheetHandle, which
 * filters the handle to the job. jobLines collects record numbers, titles and positions and then
 * returns to the current record. MeasureSheet keeps lastTitle_ and lastPosition_, which seed each
 * new line and are updated on save. lines() returns the handle as it stands, so editLine,
 * kindLeft, formulaLeft, save and remove act on whatever record is current, as newLine or
 * selectRecord left it.
 */
#include "measure/sheet.h"

#include "measure/formula.h"
#include "orders/jobtotals.h"
#include "store/database.h"
#include "store/fieldnames.h"
#include "store/prompter.h"
#include "text/format.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <optional>

namespace measure {

namespace {

// Just enough of a line to sort it and to return to its record by number.
struct Line {
    int record = 0;
    int title = 0;
    int position = 0;
};

// The handle filtered to the job, in record order (the window asks for an order the table does
// not hold, which leaves record order).
dbf::Table& sheetHandle(store::Database& db, qint64 job) {
    dbf::Table& t = db.openTable(store::handles::measureLines);
    t.selectOrder(QStringLiteral("AUFM_TIT;AUFM_POS"));
    const QString filter = dbf::Filter::equals(store::measureLines::AUF_NR, job).text();
    // The filter is set only when it is off or set for something else, so a handle already
    // filtered to this job is left as it is.
    if (!t.filtered() || t.filterText() != filter) {
        t.setFilter(dbf::Filter::equals(store::measureLines::AUF_NR, job));
        t.setFiltered(true);
    }
    return t;
}

// The job's lines in record order; the handle stays on the record it stood on.
std::vector<Line> jobLines(dbf::Table& t) {
    std::vector<Line> out;
    const int here = t.recNo();
    // A pending edit is stored before the scan moves the cursor.
    if (t.editing()) t.post();
    for (t.first(); !t.eof(); t.next())
        out.push_back({t.recNo(), int(t.integer(store::measureLines::TITEL)),
                       int(t.integer(store::measureLines::POSITION))});
    // recNo 0 means there was no current record; the handle then stays where the scan ended.
    if (here > 0) t.goTo(here);
    return out;
}

// Discards an unsaved edit before the cursor moves or a record is appended, so a half-typed line
// is not stored.
void cancelPending(dbf::Table& t) {
    if (t.editing()) t.cancel();
}

// The line's contribution to its position's quantity: MENGE for "+", -MENGE for "-", NaN for a
// line that does not count.
double signedQuantity(dbf::Table& t) {
    const QString sign = t.text(store::measureLines::POS_NEG);
    if (sign == QLatin1String("+")) return t.number(store::measureLines::MENGE);
    if (sign == QLatin1String("-")) return -t.number(store::measureLines::MENGE);
    return std::numeric_limits<double>::quiet_NaN();
}

} // namespace

MeasureSheet::MeasureSheet(store::Database& db, store::Prompter& prompter, qint64 jobNumber)
    : db_(db), prompter_(prompter), job_(jobNumber) {
    // Two passes: the first finds the highest title, the second the highest position within that
    // title. Lines (1,7), (2,1), (2,3) give title 2 and position 3. An empty sheet leaves both at
    // 0.
    dbf::Table& t = sheetHandle(db_, job_);
    for (const Line& l : jobLines(t))
        lastTitle_ = std::max(lastTitle_, l.title);
    for (const Line& l : jobLines(t))
        if (l.title == lastTitle_) lastPosition_ = std::max(lastPosition_, l.position);
}

dbf::Table& MeasureSheet::lines() {
    return db_.openTable(store::handles::measureLines);
}

std::vector<QStringList> MeasureSheet::rows() {
    dbf::Table& t = sheetHandle(db_, job_);
    std::vector<Line> all = jobLines(t);
    // stable_sort keeps record order among lines of the same title and position.
    std::stable_sort(all.begin(), all.end(), [](const Line& a, const Line& b) {
        return a.title != b.title ? a.title < b.title : a.position < b.position;
    });
    const int here = t.recNo();
    std::vector<QStringList> out;
    for (const Line& l : all) {
        // The limit applies after sorting, so the lowest titles and positions are the ones kept.
        if (int(out.size()) >= sheetRowLimit) break;
        t.goTo(l.record);
        const double menge = t.number(store::measureLines::MENGE);
        // Title is blank below 1 and the quantity is blank at 0, otherwise it has two decimals.
        // The last cell, the record number, is what selectRecord takes.
        out.push_back({l.title < 1 ? QString() : QString::number(l.title), QString::number(l.position),
                       t.text(store::measureLines::E_POS), t.text(store::measureLines::KZ),
                       t.text(store::measureLines::AUFMASS), menge == 0 ? QString() : text::fixed(menge, 2),
                       t.text(store::measureLines::ME), t.text(store::measureLines::POS_NEG),
                       QString::number(l.record)});
    }
    if (here > 0) t.goTo(here);
    return out;
}

void MeasureSheet::newLine() {
    dbf::Table& t = sheetHandle(db_, job_);
    cancelPending(t);
    // The appended line joins the last saved title and position; after a save at 2/5, the next new
    // line starts at 2/5.
    t.append();
    t.setInteger(store::measureLines::AUF_NR, job_);
    t.setInteger(store::measureLines::TITEL, lastTitle_);
    t.setInteger(store::measureLines::POSITION, lastPosition_);
}

void MeasureSheet::editLine() {
    dbf::Table& t = lines();
    // Only a current record can be edited.
    if (t.recNo() > 0 && !t.eof()) t.edit();
}

bool MeasureSheet::selectRecord(int record) {
    dbf::Table& t = sheetHandle(db_, job_);
    cancelPending(t);
    // A linear scan of the filtered handle. A record outside the job's lines returns false and
    // leaves the handle at eof.
    for (t.first(); !t.eof(); t.next())
        if (t.recNo() == record) return true;
    return false;
}

void MeasureSheet::kindLeft() {
    dbf::Table& t = lines();
    // Only calculation lines ("B") get the defaults, and only in empty fields.
    if (t.text(store::measureLines::KZ) != QLatin1String("B")) return;
    if (t.text(store::measureLines::POS_NEG).isEmpty())
        t.setText(store::measureLines::POS_NEG, QStringLiteral("+"));
    if (t.text(store::measureLines::ME).isEmpty()) t.setText(store::measureLines::ME, QStringLiteral("m²"));
}

MeasureSheet::Next MeasureSheet::formulaLeft() {
    dbf::Table& t = lines();
    const QString kind = t.text(store::measureLines::KZ);
    // An empty kind becomes a text line with quantity 0.
    if (kind.isEmpty()) {
        t.setNumber(store::measureLines::MENGE, 0);
        t.setText(store::measureLines::KZ, QStringLiteral("T"));
        return Next::Save;
    }
    if (kind == QLatin1String("T")) {
        t.setNumber(store::measureLines::MENGE, 0);
        return Next::Save;
    }
    // A formula that evaluates sends the focus to the unit, and one that fails sends it back to
    // the formula. Any other kind keeps the focus.
    if (kind == QLatin1String("B")) return evaluateLine() ? Next::Unit : Next::Formula;
    return Next::Stay;
}

bool MeasureSheet::evaluateLine() {
    dbf::Table& t = lines();
    // On failure MENGE is left unchanged; the failure kind decides between an error and an
    // information message.
    const FormulaResult r = evaluateFormula(t.text(store::measureLines::AUFMASS).trimmed());
    if (!r.ok()) {
        if (formulaFailureIsError(r.failure))
            prompter_.error(r.message);
        else
            prompter_.information(r.message);
        return false;
    }
    t.setNumber(store::measureLines::MENGE, *r.value);
    return true;
}

MeasureSheet::Saved MeasureSheet::save() {
    dbf::Table& t = lines();
    // The position check comes first, so a line without a positive position is refused before its
    // formula is evaluated.
    if (t.integer(store::measureLines::POSITION) <= 0) {
        prompter_.information(QStringLiteral("Fehler! Keine Position eingegeben"));
        return Saved::NoPosition;
    }
    // The result shown in the list must be the one of the formula shown beside it, whatever
    // happened to the evaluation when the formula was left.
    if (t.editing() && t.text(store::measureLines::KZ) == QLatin1String("B") && !evaluateLine())
        return Saved::BadFormula;
    // Updated before posting, so the next newLine joins this line's title and position.
    lastTitle_ = int(t.integer(store::measureLines::TITEL));
    lastPosition_ = int(t.integer(store::measureLines::POSITION));
    if (t.editing()) t.post();
    return Saved::Yes;
}

bool MeasureSheet::remove() {
    // Declining returns before anything is touched, so a pending edit stays.
    if (!prompter_.askToDelete(QStringLiteral("Aufmass löschen ?"), store::Icon::Confirmation)) return false;
    dbf::Table& t = lines();
    cancelPending(t);
    // The edit is discarded before the check, so a new unsaved line is dropped rather than
    // deleted.
    if (t.recNo() == 0 || t.eof()) return false;
    t.deleteRecord();
    return true;
}

void MeasureSheet::end() {
    dbf::Table& t = lines();
    cancelPending(t);
    // The filter is switched off whatever it was before.
    t.setFiltered(false);
    t.first();
}

int MeasureSheet::quantitiesIntoPositions() {
    dbf::Table& t = sheetHandle(db_, job_);
    // A pending edit is stored first so that the sums include it.
    if (t.editing()) t.post();
    // Signed sums per title and position and per position alone, read once. As in the printout
    // and the take-over between positions, "+" lines add, "-" lines subtract and lines with any
    // other sign (text lines among them) do not count; a position counts as measured only with a
    // line that counts.
    std::map<std::pair<int, int>, double> byTitle;
    std::map<int, double> byPosition;
    const int here = t.recNo();
    for (t.first(); !t.eof(); t.next()) {
        // Each counted line adds to two sums. For example, title 1 position 2 with "+" 10 and
        // title 2 position 2 with "-" 3 give byTitle (1,2)=10 and (2,2)=-3, and byPosition[2]=7.
        const double m = signedQuantity(t);
        if (std::isnan(m)) continue;
        const int title = int(t.integer(store::measureLines::TITEL)),
                  pos = int(t.integer(store::measureLines::POSITION));
        byTitle[{title, pos}] += m;
        byPosition[pos] += m;
    }
    if (here > 0) t.goTo(here);

    dbf::Table& p = db_.openTable(store::handles::positions);
    if (p.editing()) p.post();
    const bool wasFiltered = p.filtered();
    const QString oldFilter = p.filterText();
    // The record numbers are collected before any writing, so the edits do not disturb the
    // iteration over the filtered positions.
    p.setFilter(dbf::Filter::equals(store::positions::AUF_NR, job_));
    p.setFiltered(true);
    std::vector<int> records;
    for (p.first(); !p.eof(); p.next())
        records.push_back(p.recNo());
    int written = 0;
    {
        // All position writes and the job totals run inside one transaction, committed after the
        // loop.
        store::Transaction tx(db_);
        for (int rec : records) {
            p.goTo(rec);
            // An alternative position is offered, not carried out: it keeps its quantity 0.
            if (p.text(store::positions::E_POS) == QLatin1String("A")) continue;
            const int title = int(p.integer(store::positions::TIT_NR));
            const int pos = int(p.integer(store::positions::POSITION));
            std::optional<double> total;
            // A titled position takes the sum of its own title. An untitled position takes the sum
            // over every title with that position number.
            if (title >= 1) {
                if (auto it = byTitle.find({title, pos}); it != byTitle.end()) total = it->second;
            } else {
                if (auto it = byPosition.find(pos); it != byPosition.end()) total = it->second;
            }
            if (!total) continue; // nothing measured: the typed quantity stays
            p.edit();
            p.setNumber(store::positions::MENGE, *total);
            orders::restatePosition(p);
            p.post();
            ++written;
        }
        // The job's totals are recomputed only when at least one position was written.
        if (written > 0) orders::jobTotals(db_, job_, orders::TotalsVariant::Save);
        tx.commit();
    }
    // If the handle was unfiltered before, the filter is switched off; otherwise the old filter is
    // put back when it differs. Either way the handle ends on its first record.
    if (!wasFiltered)
        p.setFiltered(false);
    else if (oldFilter != p.filterText())
        p.setFilter(oldFilter);
    p.first();
    return written;
}

QStringList MeasuredPair::cells() const {
    return {title < 1 ? QString() : QString::number(title), QString::number(position)};
}

std::vector<MeasuredPair> measuredPairs(store::Database& db, qint64 jobNumber) {
    dbf::Table& t = sheetHandle(db, jobNumber);
    std::vector<MeasuredPair> out;
    bool any = false;
    // Lines (1,1), (1,3), (1,2), (2,1), (1,5) in record order give the pairs (1,1), (1,3) and
    // (2,1). (1,2) is not above 3, and (1,5) has a title below the current one, 2.
    int title = 0, last = 0;
    for (const Line& l : jobLines(t)) {
        if (int(out.size()) >= pairRowLimit) break;
        if (!any || l.title > title) {
            any = true;
            title = l.title;
            last = l.position;
            out.push_back({l.title, l.position});
        } else if (l.title == title && l.position > last) {
            last = l.position;
            out.push_back({l.title, l.position});
        }
    }
    return out;
}

PairChoice choosePair(store::Database& db, qint64 jobNumber, int title, int /*position*/) {
    dbf::Table& t = sheetHandle(db, jobNumber);
    PairChoice c;
    // Without a source title, newTitle stays -1. The clicked position plays no part in the
    // proposal.
    if (title > 0) c.newTitle = title;
    int highest = 0;
    for (const Line& l : jobLines(t))
        if (title <= 0 || l.title == title) highest = std::max(highest, l.position);
    c.newPosition = highest + 1;
    return c;
}

TakeOverOutcome takeOverQuantity(store::Database& db, store::Prompter& prompter, qint64 jobNumber,
                                 int sourceTitle, int sourcePosition, int newTitle, int newPosition,
                                 const QString& sign) {
    // The target position is checked before the source, so the notice appears even when no pair
    // was chosen.
    if (newPosition <= 0) {
        prompter.notice(
            QStringLiteral("Bitte erst Position sowie ggf. einen Titel eingegeben zum Übernehmen von Pos. ") +
            QString::number(sourcePosition));
        return TakeOverOutcome::NeedPosition;
    }
    if (sourcePosition <= 0) return TakeOverOutcome::NoSource;
    const QString question = sourceTitle >= 1
                                 ? QStringLiteral("Menge aus Titel/Position %1/%2 übernehmen ?")
                                       .arg(sourceTitle)
                                       .arg(sourcePosition)
                                 : QStringLiteral("Menge aus Position %1 übernehmen ?").arg(sourcePosition);
    if (!prompter.ask(question))
        return sourceTitle >= 1 ? TakeOverOutcome::DeclinedTitled : TakeOverOutcome::Declined;

    dbf::Table& t = sheetHandle(db, jobNumber);
    if (t.editing()) t.post();
    double sum = 0;
    QString unit;
    // The position must match, and the title must match only when the source has one; an untitled
    // source sums that position across every title. The unit comes from the last counted line.
    for (t.first(); !t.eof(); t.next()) {
        if (t.integer(store::measureLines::POSITION) != sourcePosition) continue;
        if (sourceTitle >= 1 && t.integer(store::measureLines::TITEL) != sourceTitle) continue;
        const double m = signedQuantity(t);
        if (std::isnan(m)) continue;
        sum += m;
        unit = t.text(store::measureLines::ME);
    }
    // A zero sum, from no counted line or from lines that cancel such as +5 and -5, appends
    // nothing.
    if (sum == 0) return TakeOverOutcome::Nothing;
    t.append();
    t.setInteger(store::measureLines::AUF_NR, jobNumber);
    // A newTitle of -1, meaning no title, is stored as 0.
    t.setInteger(store::measureLines::TITEL, std::max(newTitle, 0));
    t.setInteger(store::measureLines::POSITION, newPosition);
    t.setText(store::measureLines::AUFMASS,
              QStringLiteral("Übernahme von Pos. ") + QString::number(sourcePosition));
    t.setNumber(store::measureLines::MENGE, sum);
    t.setText(store::measureLines::ME, unit);
    t.setText(store::measureLines::KZ, QStringLiteral("Ü"));
    // A sign other than "+" or "-" leaves the new line out of every signed sum.
    t.setText(store::measureLines::POS_NEG, sign.trimmed());
    t.post();
    return TakeOverOutcome::Added;
}

} // namespace measure
