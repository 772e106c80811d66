/*
 * Collects a job's daily report lines for the printout "RAPPORT" and lays them out as pages.
 * jobReports and collectReportPrint each open their own handles on the job and report tables, find
 * the job by number and filter the report lines to it; collectReportPrint keeps the lines of the
 * period, prices them with the overhead rates of the master data and sums the totals by kind.
 * layoutReportPrint turns that result into a report with a page header, one detail band per row
 * and, with prices, a page footer whose sums come from the running totals the detail callback adds
 * to the context. The row list and the cursor next are shared by the header and detail callbacks,
 * so the header can tell which row opens its page.
 */
#include "dailyreports/printout.h"

#include "report/layout.h"
#include "store/database.h"
#include "store/fieldnames.h"
#include "store/masterdata.h"
#include "store/sidehandle.h"
#include "text/cents.h"
#include "text/format.h"

#include <algorithm>
#include <cmath>

namespace dailyreports {

namespace R = store::dailyReports;

namespace {

// The job record, read through a handle of its own; false when there is none.
bool findJob(store::SideHandle& jobs, qint64 job) {
    // Non-positive numbers never name a job; with several matches the first record is used.
    if (job <= 0) return false;
    const std::vector<int> found = jobs.matching(store::jobs::NR, job);
    if (found.empty()) return false;
    // The handle is left on the job record, so the caller reads its fields directly.
    jobs->goTo(found.front());
    return true;
}

void filterToJob(store::SideHandle& lines, qint64 job) {
    // After this the handle's first/next/eof walk only the lines of this job.
    lines->setFilter(dbf::Filter::equals(R::AUF_NR, job));
    lines->setFiltered(true);
}

QString percent(double v) {
    // Two decimals with the padding of the field width trimmed, so 12.5 prints as "12.50 %".
    return text::printf(QStringLiteral("%9.2F"), v).trimmed() + QStringLiteral(" %");
}

} // namespace

QString jobMissingText() {
    return QStringLiteral("Auftrag konnte nicht gefunden werden...");
}

QString noReportsText() {
    return QStringLiteral("Für diesen Auftrag konnten keine Rapporte gefunden werden...");
}

JobReports jobReports(store::Database& db, qint64 job) {
    JobReports r;
    store::SideHandle jobs(db, store::handles::jobs);
    // A missing job leaves jobFound false, no customer and both dates invalid.
    if (!findJob(jobs, job)) return r;
    r.jobFound = true;
    r.customer = jobs->text(store::jobs::KUNDE);
    store::SideHandle lines(db, store::handles::dailyReports);
    filterToJob(lines, job);
    for (lines->first(); !lines->eof(); lines->next()) {
        const QDate d = lines->date(R::DATUM);
        // Lines without a valid date do not widen the range.
        if (!d.isValid()) continue;
        // Both ends start invalid, so the first dated line sets first and last alike.
        if (!r.first.isValid() || d < r.first) r.first = d;
        if (!r.last.isValid() || d > r.last) r.last = d;
    }
    return r;
}

double ReportPrint::share(int kindIndex) const {
    // An out-of-range index or a zero grand total gives 0. Example: byKind[0] 250.00 and grand
    // 1000.00 give 25000 x 100 / 100000 = 25.00.
    if (grand.isZero() || kindIndex < 0 || kindIndex > 3) return 0;
    return text::round(double(byKind[size_t(kindIndex)].cents()) * 100.0 / double(grand.cents()), 2);
}

double ReportPrint::shareSum() const {
    double sum = 0;
    // The already rounded shares are added, so three kinds of a third each give 33.33 x 3 = 99.99,
    // not 100.
    for (int k = 0; k < 4; ++k)
        sum += share(k);
    return text::round(sum, 2);
}

std::variant<ReportPrint, QString> collectReportPrint(store::Database& db, qint64 job, const QDate& from,
                                                      const QDate& to, bool withPrices) {
    store::SideHandle jobs(db, store::handles::jobs);
    // The message text becomes the variant's alternative, which the caller shows instead of a
    // preview.
    if (!findJob(jobs, job)) return jobMissingText();
    ReportPrint p;
    p.job = job;
    p.customer = jobs->text(store::jobs::KUNDE);
    p.from = from;
    p.to = to;
    p.withPrices = withPrices;

    store::MasterData master(db);
    // GKO_MA is a percentage; 15 gives the factor 1.15, and 0 leaves prices unchanged.
    const double material = 1 + master.number(store::masterData::GKO_MA) / 100;
    const double labour = 1 + master.number(store::masterData::GKO_LO) / 100;

    store::SideHandle lines(db, store::handles::dailyReports);
    filterToJob(lines, job);
    for (lines->first(); !lines->eof(); lines->next()) {
        const QDate d = lines->date(R::DATUM);
        // Both ends of the period are included; undated lines are skipped.
        if (!d.isValid() || d < from || d > to) continue;
        PrintLine l;
        l.date = d;
        l.kind = int(lines->integer(R::ART));
        l.kind2 = lines->text(R::ART2);
        l.number = lines->text(R::MA_NR);
        l.text = lines->text(R::TEXT);
        l.quantity = lines->number(R::MENGE);
        l.title = int(lines->integer(R::TITEL));
        l.position = int(lines->integer(R::POSIT));
        // Only kind 1 (material) and kind 2 (personnel) get a surcharge; other kinds keep E_PREIS.
        // Example: E_PREIS 10.00 with GKO_MA 15 gives the unit price 11.50.
        const double factor = l.kind == 1 ? material : l.kind == 2 ? labour : 1.0;
        const double unit = text::roundCentsHalfUp(lines->number(R::E_PREIS) * factor);
        const text::Money price = text::storedPrice(unit);
        l.total = text::lineTotal(l.quantity, price);
        // A line whose total comes to zero prints no unit price either.
        l.unitPrice = l.total.isZero() ? text::Money() : price;
        p.lines.push_back(l);
    }
    // A job whose lines all fall outside the period gets the same message as one without lines.
    if (p.lines.empty()) return noReportsText();
    // In date order; the lines of one day as they were entered.
    std::stable_sort(p.lines.begin(), p.lines.end(),
                     [](const PrintLine& a, const PrintLine& b) { return a.date < b.date; });
    // Starting a day before the period makes the first line, dated no earlier than from, always
    // open a day.
    QDate last = from.addDays(-1);
    for (PrintLine& l : p.lines) {
        l.newDate = l.date != last;
        last = l.date;
        // Zero totals count nowhere; kinds outside 1 to 4 count in grand only, so the four shares
        // can add up to less than 100.
        if (l.total.isZero()) continue;
        p.grand += l.total;
        // Kind 1 goes to index 0, kind 4 to index 3.
        if (l.kind >= 1 && l.kind <= 4) p.byKind[size_t(l.kind - 1)] += l.total;
    }
    return p;
}

report::PageModel layoutReportPrint(const ReportPrint& print, const QDateTime& printTime) {
    using report::Align;
    using report::Font;
    report::Report rep;
    rep.printTime = printTime;
    const Font base = Font::pixels(13);
    const Font bold = base.withBold();
    const QColor grey(160, 160, 160);

    // Each line of the printout is a date row (when the day changes) or a report line.
    struct Row {
        const PrintLine* line;
        bool dateRow;
    };
    // The rows point into print.lines; print is const and both it and rows outlive report::layout
    // below, which runs the callbacks.
    std::vector<Row> rows;
    for (const PrintLine& l : print.lines) {
        if (l.newDate) rows.push_back({&l, true});
        rows.push_back({&l, false});
    }
    // Index of the row needDataMore fetches next, captured by reference by the header and detail
    // callbacks and used while report::layout runs below.
    size_t next = 0;

    // The title band is 34 high and printed on every page.
    report::Band& head = rep.addTitle(34, report::TitlePages::Every);
    head.addText("Rapport", {0, 0, 80, 8}, QStringLiteral("RAPPORT"), Font::pixels(21, true));
    // The page number is set on each page by beforePrint.
    head.addText("Seite", {150, 0, 40, 5}, {}, base, Align::Right);
    head.addText("Auftrag", {0, 10, 60, 5}, QStringLiteral("Auftrag: ") + QString::number(print.job), base);
    head.addText("Kunde", {60, 10, 130, 5}, QStringLiteral("Kunde: ") + print.customer, base);
    head.addText("Zeitraum", {0, 16, 190, 5},
                 QStringLiteral("Zeitraum: ") + text::date(print.from) + QStringLiteral(" bis ") +
                     text::date(print.to),
                 base);
    head.addText("KopfDatum", {0, 23, 14, 4}, QStringLiteral("Dat. /"), bold);
    head.addText("KopfArt", {0, 27, 14, 5}, QStringLiteral("Art"), bold);
    head.addText("KopfNr", {14, 27, 25, 5}, QStringLiteral("M/P/M-Nr."), bold);
    head.addText("KopfText", {40, 27, 68, 5}, QStringLiteral("Text"), bold);
    head.addText("KopfMenge", {108, 27, 20, 5}, QStringLiteral("Menge"), bold, Align::Right);
    auto& hUnit =
        head.addText("KopfEinzeln", {129, 27, 21, 5}, QStringLiteral("Einzeln"), bold, Align::Right);
    auto& hTotal = head.addText("KopfGesamt", {151, 27, 22, 5}, QStringLiteral("Gesamt"), bold, Align::Right);
    head.addText("KopfTit", {174, 27, 7, 5}, QStringLiteral("Tit"), bold, Align::Right);
    head.addText("KopfPos", {182, 27, 8, 5}, QStringLiteral("Po."), bold, Align::Right);
    head.addRule("Linie", 0, 33, 190);
    // A page that goes on with the lines of a day names that day above them, as a date row does.
    auto& continued = head.addText("DatumFortsetzung", {0, 34, 60, 5}, {}, bold);
    // Without prices the two columns stay empty; their headings say so by being greyed.
    if (!print.withPrices) hUnit.color = hTotal.color = grey;
    // Runs before each page's header is printed, setting the page number and the continued-day
    // row.
    head.beforePrint = [&rows, &next, &continued](report::Band& b, report::Context& ctx) {
        b.setText(QStringLiteral("Seite"), QStringLiteral("Seite: ") + QString::number(ctx.page()));
        // The line waiting for this page was fetched last; it continues a day unless it is a date row.
        const Row* waiting = next > 0 && next <= rows.size() ? &rows[next - 1] : nullptr;
        continued.visible = ctx.page() > 1 && waiting && !waiting->dateRow;
        continued.text = continued.visible ? text::date(waiting->line->date) : QString();
        // The header grows from 34 to 40 to make room for the continued-day text at 34.
        b.height = continued.visible ? 40 : 34;
    };

    // One 5-high band per row, filled by needData.
    report::Band& detail = rep.addDetail(5);
    // The date cell overlaps Art and Art2; a date row fills only it, and clearTexts leaves the
    // other cells empty, so they never print together.
    auto& cDate = detail.addText("Datum", {0, 0, 30, 5}, {}, bold);
    auto& cKind = detail.addText("Art", {0, 0, 5, 5}, {}, base);
    auto& cKind2 = detail.addText("Art2", {6, 0, 6, 5}, {}, base);
    auto& cNumber = detail.addText("Nr", {14, 0, 25, 5}, {}, base);
    // A memo so that a long text can run over several lines.
    auto& cText = detail.addMemo("Text", {40, 0, 68, 5}, {}, base);
    auto& cQuantity = detail.addText("Menge", {108, 0, 20, 5}, {}, base, Align::Right);
    auto& cUnit = detail.addText("Einzeln", {129, 0, 21, 5}, {}, base, Align::Right);
    auto& cTotal = detail.addText("Gesamt", {151, 0, 22, 5}, {}, base, Align::Right);
    auto& cTitle = detail.addText("Tit", {174, 0, 7, 5}, {}, base, Align::Right);
    auto& cPos = detail.addText("Pos", {182, 0, 8, 5}, {}, base, Align::Right);

    // The costs by kind in the page footer of every page, with the lines printed up to its page: the
    // footer's room is kept free on each page, so a last page never holds the totals alone.
    const QString kindSum = QStringLiteral("art%1");
    if (print.withPrices) {
        // A 44-high footer on every page, added only when prices are printed.
        report::Band& sum = rep.addPageFooter(44, report::FooterPages::Every);
        sum.addRule("Linie", 0, 1, 190);
        const char* captions[] = {"Materialkosten", "Personalkosten", "Maschineneinsatz", "Fremdleistungen"};
        for (int k = 0; k < 4; ++k) {
            // The four kind rows stand 6 apart at 3, 9, 15 and 21, above the total rule at 27.
            const double y = 3 + k * 6;
            sum.addText(QStringLiteral("Art%1").arg(k + 1), {0, y, 60, 5}, QString::fromUtf8(captions[k]),
                        base);
            sum.addText(QStringLiteral("Summe%1").arg(k + 1), {100, y, 50, 5}, {}, base, Align::Right);
            sum.addText(QStringLiteral("Anteil%1").arg(k + 1), {151, y, 39, 5}, {}, base, Align::Right);
        }
        sum.addRule("LinieGesamt", 100, 27, 90);
        sum.addText("Gesamt", {0, 28, 60, 5}, QStringLiteral("Gesamt"), bold);
        sum.addText("SummeGesamt", {100, 28, 50, 5}, {}, bold, Align::Right);
        sum.addText("AnteilGesamt", {151, 28, 39, 5}, {}, bold, Align::Right);
        sum.addText("Selbstkosten", {0, 36, 190, 5},
                    QStringLiteral("Selbstkosten (ohne Gemeinkosten Verwaltung)"), base);
        // Rebuilds a ReportPrint from the running sums so that share and shareSum compute the
        // percentages for the lines counted so far.
        sum.beforePrint = [kindSum](report::Band& b, report::Context& ctx) {
            ReportPrint soFar;
            for (int k = 0; k < 4; ++k) {
                soFar.byKind[size_t(k)] = ctx.sum(kindSum.arg(k + 1));
                soFar.grand += soFar.byKind[size_t(k)];
            }
            for (int k = 0; k < 4; ++k) {
                b.setText(QStringLiteral("Summe%1").arg(k + 1), money(soFar.byKind[size_t(k)]));
                b.setText(QStringLiteral("Anteil%1").arg(k + 1), percent(soFar.share(k)));
            }
            b.setText(QStringLiteral("SummeGesamt"), money(soFar.grand));
            b.setText(QStringLiteral("AnteilGesamt"), percent(soFar.shareSum()));
        };
    }

    // Each run of the report starts again from the first row.
    rep.onStart = [&](report::Context&) { next = 0; };
    rep.needData = [&](report::Context& ctx) {
        // Returning false ends the detail bands.
        if (next >= rows.size()) return false;
        const Row& r = rows[next++];
        // Not every cell is set for every row, so the previous row's texts are cleared first.
        detail.clearTexts();
        const PrintLine& l = *r.line;
        if (r.dateRow) {
            cDate.text = text::date(l.date);
            return true;
        }
        cKind.text = QString::number(l.kind);
        cKind2.text = l.kind2;
        cNumber.text = l.number;
        cText.text = l.text;
        cQuantity.text = text::quantity(l.quantity);
        // A title or position of 0 prints as blank.
        if (l.title != 0) cTitle.text = QString::number(l.title);
        if (l.position != 0) cPos.text = QString::number(l.position);
        // Without prices, or with a zero total, the price cells stay empty and nothing enters the
        // sums, as zero totals are also left out of grand.
        if (print.withPrices && !l.total.isZero()) {
            cUnit.text = money(l.unitPrice);
            cTotal.text = money(l.total);
            if (l.kind >= 1 && l.kind <= 4) ctx.add(kindSum.arg(l.kind), l.total);
        }
        return true;
    };
    return report::layout(rep);
}

} // namespace dailyreports
