/*
 * Builds the job lists for a range of dates or calendar weeks and lays out their printout.
 * offeredRange scans the job file once to propose the range a box shows. buildJobList collects the
 * rows of that range from the job file, then makes one pass over the invoice register to add to
 * each row the net amounts invoiced under its job number, and sums the four amounts. layoutJobList
 * turns a built list into pages: it feeds one row per detail line, and the report context adds up
 * the printed amounts for the page footers. Both files are read through SideHandle objects created
 * inside each function.
 */
#include "evaluations/joblists.h"

#include "report/layout.h"
#include "store/database.h"
#include "store/fieldnames.h"
#include "store/sidehandle.h"
#include "text/format.h"

#include <algorithm>
#include <unordered_map>

namespace evaluations {

namespace J = store::jobs;
namespace R = store::invoiceRegister;

using report::Align;
using report::Font;

namespace {

// The job file's tag KW is named after its field.
const QString& weekOrder = J::KW;

// Only Quotes use ANG_DAT; Orders and AllJobs share AUF_DAT.
const QString& dateField(JobListKind kind) {
    return kind == JobListKind::Quotes ? J::ANG_DAT : J::AUF_DAT;
}

// The stage a list takes; AllJobs takes every stage.
QString stage(JobListKind kind) {
    // AllJobs yields an empty string, which takes() treats as matching every ART.
    switch (kind) {
    case JobListKind::Quotes:
        return QStringLiteral("1");
    case JobListKind::Orders:
        return QStringLiteral("2");
    case JobListKind::AllJobs:
        break;
    }
    return {};
}

// An empty art matches every record; otherwise ART is compared after trimming, so a padded field
// value still matches "1" or "2".
bool takes(dbf::Table& t, const QString& art) {
    return art.isEmpty() || t.text(J::ART).trimmed() == art;
}

// Reads the current record of t into a row; invoiced stays zero here and is filled in later by
// buildJobList.
JobListRow rowAt(dbf::Table& t, JobListKind kind) {
    JobListRow r;
    r.date = t.date(dateField(kind));
    r.number = t.integer(J::NR);
    r.name = t.text(J::NAME).trimmed();
    // Stored sums of older data may hold fractions of a cent: each row counts with what it prints.
    r.amount = text::Money::fromEuros(t.number(J::G_BETRAG), text::Rounding::HalfAwayFromZero);
    // The margin is rounded the same way as the amount, to whole cents with halves away from zero:
    // 12.345 becomes 12.35 and -12.345 becomes -12.35.
    r.margin = text::Money::fromEuros(t.number(J::MARGE), text::Rounding::HalfAwayFromZero);
    r.week = int(t.integer(J::KW));
    // The list window carries this record number in its last grid column, which has no width.
    r.record = t.recNo();
    return r;
}

} // namespace

std::optional<JobRange> offeredRange(store::Database& db, JobListKind kind, RangeMode mode,
                                     const QDate& today) {
    // The quote box looks at quotes; the order box at every job, whatever its stage.
    const QString art = kind == JobListKind::Quotes ? stage(kind) : QString();
    store::SideHandle jobs(db, store::handles::jobs);
    JobRange range;
    range.mode = mode;
    // Seeding with today and today minus 1,000 days lets min and max only widen the range outward
    // from those days; jobs in weeks 12 and 30 give fromWeek 12 and toWeek 30.
    range.from = today;
    range.to = today.addDays(-1000);
    range.fromWeek = 55;
    range.toWeek = 0;
    int considered = 0;
    const QString& field = dateField(kind);
    for (jobs->first(); !jobs->eof(); jobs->next()) {
        if (!takes(*jobs, art)) continue;
        if (mode == RangeMode::Date) {
            const QDate d = jobs->date(field);
            // A job without a valid date is neither used nor counted, so a file with no dated jobs
            // yields no range.
            if (!d.isValid()) continue;
            ++considered;
            range.from = std::min(range.from, d);
            range.to = std::max(range.to, d);
        } else {
            const int week = int(jobs->integer(J::KW));
            // A KW of 0 or below stands for no week; such a job is skipped and not counted.
            if (week <= 0) continue;
            ++considered;
            range.fromWeek = std::min(range.fromWeek, week);
            range.toWeek = std::max(range.toWeek, week);
        }
    }
    // considered counts only jobs that passed the stage check and the date or week check; with
    // none of them, the seeded bounds are not returned.
    if (considered == 0) return std::nullopt;
    return range;
}

JobList buildJobList(store::Database& db, JobListKind kind, const JobRange& range) {
    JobList list;
    list.kind = kind;
    list.range = range;
    // Here Orders keeps only ART "2" and AllJobs keeps every stage.
    const QString art = stage(kind);
    store::SideHandle jobs(db, store::handles::jobs);
    if (range.mode == RangeMode::Week) {
        // In week mode the KW tag gives the order and the filter keeps fromWeek <= KW <= toWeek
        // inclusively; only the stage is still tested for each record.
        jobs->selectOrder(weekOrder);
        jobs->setFilter(dbf::Filter::compare(J::KW, dbf::Filter::Op::Ge, range.fromWeek) &&
                        dbf::Filter::compare(J::KW, dbf::Filter::Op::Le, range.toWeek));
        jobs->setFiltered(true);
        for (jobs->first(); !jobs->eof(); jobs->next())
            if (takes(*jobs, art)) list.rows.push_back(rowAt(*jobs, kind));
    } else {
        // The first day always counts, even when the range runs backwards.
        const QDate last = std::max(range.from, range.to);
        const QString& field = dateField(kind);
        for (jobs->first(); !jobs->eof(); jobs->next()) {
            const QDate d = jobs->date(field);
            // A day counts when from <= d <= last: from day 10 to day 5 gives last = day 10, so
            // only jobs dated on day 10 are listed.
            if (!d.isValid() || d < range.from || d > last || !takes(*jobs, art)) continue;
            list.rows.push_back(rowAt(*jobs, kind));
        }
        // By date; within a date in record order, as they were read.
        std::stable_sort(list.rows.begin(), list.rows.end(),
                         [](const JobListRow& a, const JobListRow& b) { return a.date < b.date; });
    }

    // With no rows the register is not read, and all four totals keep their default value.
    if (!list.rows.empty()) {
        // Each listed job number starts at zero, so the register pass adds only to listed jobs;
        // emplace keeps the first entry, so two rows with the same number share one total.
        std::unordered_map<qint64, text::Money> invoiced;
        for (const JobListRow& r : list.rows)
            invoiced.emplace(r.number, text::Money());
        store::SideHandle reg(db, store::handles::invoiceRegister);
        for (reg->first(); !reg->eof(); reg->next()) {
            // Entries are matched by AUFTRAG alone, and each NETTO is rounded to cents before it
            // is added.
            const auto it = invoiced.find(reg->integer(R::AUFTRAG));
            if (it != invoiced.end())
                it->second += text::Money::fromEuros(reg->number(R::NETTO), text::Rounding::HalfAwayFromZero);
        }
        for (JobListRow& r : list.rows) {
            // The entry always exists here, because every listed number was put in above.
            r.invoiced = invoiced[r.number];
            list.amount += r.amount;
            list.invoiced += r.invoiced;
            // Since each row's remaining is its amount minus its invoiced, list.remaining ends
            // equal to list.amount minus list.invoiced.
            list.remaining += r.remaining();
            list.margin += r.margin;
        }
    }
    return list;
}

QString listHeading(JobListKind kind) {
    // Orders and AllJobs share the order heading.
    return kind == JobListKind::Quotes ? QStringLiteral("Liste offener Angebote")
                                       : QStringLiteral("Liste vorhandene Aufträge");
}

report::PageModel layoutJobList(const JobList& list, const QDateTime& printTime) {
    const Font base = Font::points(9);
    const Font bold = base.withBold();
    struct Col {
        const char* name;
        double x, width;
        Align align;
        const char* upper;
        const char* lower;
    };
    // quotes changes only the upper heading of the date column.
    const bool quotes = list.kind == JobListKind::Quotes;
    // The four amounts get the same room, enough for "-999.999,99 €" in bold with a gap before the
    // next one: the sums in the footer never run into each other.
    const Col cols[] = {{"Datum", 0, 20, Align::Left, quotes ? "Angebots-" : "Auftrags-", "Datum"},
                        {"NR", 21, 13, Align::Right, "", "NR"},
                        {"Kunde", 37, 42, Align::Left, "", "Kunde"},
                        {"Summe", 79, 26, Align::Right, "Auftrags-", "Summe"},
                        {"Abgerechnet", 105, 26, Align::Right, "bereits", "abgerechnet"},
                        {"Offen", 131, 26, Align::Right, "noch", "abzurechnen"},
                        {"Marge", 157, 26, Align::Right, "", "Marge"},
                        {"KW", 183, 7, Align::Right, "", "kw"}};

    report::Report rep;
    rep.printTime = printTime;
    // The title, the mode line and the list heading stack at 0, 7 and 12; the column headings fill
    // 19 to 28 between the rules at 18 and 29, inside a band 33 high.
    report::Band& head = rep.addColumnHeader(33);
    head.addText("Titel", {0, 0, 80, 7}, QStringLiteral("Auftrags-Liste"), Font::points(14, true));
    const bool byDate = list.range.mode == RangeMode::Date;
    head.addText("Modus", {0, 7, 60, 5},
                 byDate ? QStringLiteral("(nach Datum sortiert)") : QStringLiteral("(nach KW sortiert)"),
                 base);
    // In week mode each bound reads like "12.KW".
    const QString from =
        byDate ? text::date(list.range.from) : QStringLiteral("%1.KW").arg(list.range.fromWeek);
    const QString to = byDate ? text::date(list.range.to) : QStringLiteral("%1.KW").arg(list.range.toWeek);
    head.addText("Von", {62, 7, 40, 5}, QStringLiteral("von: ") + from, base);
    head.addText("Bis", {104, 7, 40, 5}, QStringLiteral("bis: ") + to, base);
    head.addText("Liste", {0, 12, 120, 5}, listHeading(list.kind), base);
    head.addText("Datum", {150, 0, 40, 5}, text::date(printTime.date()), base, Align::Right);
    // The page text starts empty and is set before each printing of the band, because the page
    // number is known only then; the lambda keeps a pointer to this element.
    auto& page = head.addText("Seite", {150, 5, 40, 5}, {}, base, Align::Right);
    head.addRule("Linie1", 0, 18, 190);
    for (const Col& c : cols) {
        head.addText(QStringLiteral("Kopf1%1").arg(QLatin1String(c.name)), {c.x, 19, c.width, 4.5},
                     QString::fromUtf8(c.upper), bold, c.align);
        head.addText(QStringLiteral("Kopf%1").arg(QLatin1String(c.name)), {c.x, 23.5, c.width, 4.5},
                     QString::fromUtf8(c.lower), bold, c.align);
    }
    head.addRule("Linie2", 0, 29, 190);
    head.beforePrint = [pg = &page](report::Band&, report::Context& ctx) {
        pg->text = QStringLiteral("Seite: %1").arg(ctx.page());
    };

    report::Band& detail = rep.addDetail(4.5);
    // cells holds the detail elements in the order of cols, so indexes 3 to 6 are the four amounts
    // and index 7 is KW.
    std::vector<report::TextElement*> cells;
    for (const Col& c : cols)
        cells.push_back(&detail.addText(QLatin1String(c.name), {c.x, 0, c.width, 4.5}, {}, base, c.align));
    size_t next = 0;
    const char* sums[] = {"summe", "abgerechnet", "offen", "marge"};
    // onStart and needData capture next, list and cells by reference, so they are only valid while
    // report::layout runs below; each start of the report begins again at the first row.
    rep.onStart = [&](report::Context&) { next = 0; };
    rep.needData = [&](report::Context& ctx) {
        // Returning false ends the detail lines.
        if (next >= list.rows.size()) return false;
        const JobListRow& r = list.rows[next++];
        cells[0]->text = text::date(r.date);
        cells[1]->text = QString::number(r.number);
        cells[2]->text = r.name;
        const text::Money values[] = {r.amount, r.invoiced, r.remaining(), r.margin};
        for (int i = 0; i < 4; ++i) {
            // A job without a sale price shows no amounts, but counts in the sums; the footer adds up
            // the cents each row prints.
            cells[size_t(3 + i)]->text = r.amount.isZero() ? QString() : text::money(values[i]);
            // Each amount goes into its named sum in the context, and the footer reads these sums
            // back.
            ctx.add(QLatin1String(sums[i]), values[i]);
        }
        cells[7]->text = r.week > 0 ? QString::number(r.week) : QString();
        return true;
    };

    // The footer band is printed on every page and shows the sums the context holds at that point.
    report::Band& foot = rep.addPageFooter(8, report::FooterPages::Every);
    foot.addRule("FussLinie", 0, 0.5, 190);
    foot.addText("Gesamt", {0, 1.5, 60, 5}, QStringLiteral("Gesamt-Summen"), bold);
    std::vector<report::TextElement*> totals;
    // i runs over cols 3 to 6, the four amount columns, so totals[i - 3] sits under its column and
    // pairs with sums[i - 3].
    for (int i = 3; i < 7; ++i)
        totals.push_back(&foot.addText(QStringLiteral("Summe%1").arg(QLatin1String(cols[i].name)),
                                       {cols[i].x, 1.5, cols[i].width, 5}, {}, bold, Align::Right));
    // Unlike needData, this lambda holds its own copies of totals and sums.
    foot.beforePrint = [totals, sums](report::Band&, report::Context& ctx) {
        for (int i = 0; i < 4; ++i)
            totals[size_t(i)]->text = text::money(ctx.sum(QLatin1String(sums[i])));
    };
    // rep and the locals its lambdas refer to end with this function, so the pages have to be made
    // here.
    return report::layout(rep);
}

} // namespace evaluations
