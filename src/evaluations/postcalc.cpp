/*
 * Computes post-calculations from three tables. The jobs file names the job, or the jobs of a
 * period by their RE_DAT. The invoice register gives net revenue per job, and daily-report lines
 * give direct costs as quantity times unit price, sorted by kind through addLine; overheads then
 * applies the master-data rates to those costs. jobPostCalculation does this for one job on the
 * fly, runPeriod does it for a period and rewrites KALKULA.dbf, and storedPeriod sums that table.
 * Both layout functions feed one private layout that prints fixed rows from a PostCalculation.
 */
#include "evaluations/postcalc.h"

#include "report/layout.h"
#include "store/auditlog.h"
#include "store/database.h"
#include "store/fieldnames.h"
#include "store/masterdata.h"
#include "store/sidehandle.h"
#include "text/format.h"

#include <unordered_map>
#include <vector>

namespace evaluations {

namespace J = store::jobs;
namespace R = store::invoiceRegister;
namespace D = store::dailyReports;
namespace K = store::postCalculations;
namespace M = store::masterData;

using report::Align;
using report::Font;

namespace {

// Adds one report line to the cost of its kind; lines of any other kind cost nothing here.
void addLine(DirectCosts& c, qint64 kind, double cost) {
    // Kind codes 1 to 4 map to the four cost fields; a line of kind 5 worth 80 changes nothing, so
    // its cost reaches neither the direct costs nor the overheads.
    switch (kind) {
    case 1:
        c.material += cost;
        break;
    case 2:
        c.personnel += cost;
        break;
    case 3:
        c.machines += cost;
        break;
    case 4:
        c.subcontracting += cost;
        break;
    default:
        break;
    }
}

} // namespace

// Reads the three per-cent rates from the master data on every call; both calculations fetch them
// once, after the costs are collected.
OverheadRates overheadRates(store::Database& db) {
    store::MasterData m(db);
    return {m.number(M::GKO_MA), m.number(M::GKO_LO), m.number(M::GKO_VERW)};
}

double overheads(const DirectCosts& c, const OverheadRates& r) {
    double o = 0;
    // Rates are per cent, so each cost is multiplied by its rate sum and divided by 100. Example:
    // material 1000 with GKO_MA 10 and GKO_VERW 5 gives 150, personnel 2000 with GKO_LO 20 adds
    // 500, machines 400 adds 20, so 670 in all. A cost of 0 or below adds nothing.
    if (c.material > 0) o += c.material * (r.material + r.administration) / 100;
    if (c.personnel > 0) o += c.personnel * (r.labour + r.administration) / 100;
    if (c.machines > 0) o += c.machines * r.administration / 100;
    if (c.subcontracting > 0) o += c.subcontracting * r.administration / 100;
    return o;
}

std::optional<JobPostCalculation> jobPostCalculation(store::Database& db, qint64 job) {
    // A job number of 0 or below is treated like an unknown job.
    if (job <= 0) return std::nullopt;
    store::SideHandle jobs(db, store::handles::jobs);
    const std::vector<int> found = jobs.matching(J::NR, job);
    if (found.empty()) return std::nullopt;
    // With several records of that number the first match supplies customer and object lines;
    // revenue and costs below are filtered by the number alone.
    jobs->goTo(found.front());
    JobPostCalculation out;
    out.job = job;
    out.customer = jobs->text(J::KUNDE).trimmed();
    out.object = jobs->text(J::OBJEKT).trimmed();
    out.object2 = jobs->text(J::OBJEKT2).trimmed();

    // Register and report lines are each read through a side handle filtered on the job number, so
    // all invoices and lines of the job count, whatever their dates.
    store::SideHandle reg(db, store::handles::invoiceRegister);
    reg->setFilter(dbf::Filter::equals(R::AUFTRAG, job));
    reg->setFiltered(true);
    for (reg->first(); !reg->eof(); reg->next())
        out.figures.revenue += reg->number(R::NETTO);

    store::SideHandle lines(db, store::handles::dailyReports);
    lines->setFilter(dbf::Filter::equals(D::AUF_NR, job));
    lines->setFiltered(true);
    for (lines->first(); !lines->eof(); lines->next())
        addLine(out.figures.costs, lines->integer(D::ART),
                lines->number(D::MENGE) * lines->number(D::E_PREIS));
    // Overheads come from the totals per kind, so a kind whose lines sum to 0 or less adds no
    // overheads even if some of its lines are positive.
    out.figures.overheads = overheads(out.figures.costs, overheadRates(db));
    return out;
}

// Works in two phases: three read passes build an in-memory list of the period's jobs, then one
// transaction empties KALKULA.dbf and writes one record per qualifying job.
PeriodRun runPeriod(store::Database& db, const QDate& from, const QDate& to,
                    const std::function<bool(int, int)>& progress) {
    PeriodRun run;
    // Accumulator per job of the period; byNumber maps a job number to its index in jobs, so
    // register and report lines find their job without a search.
    struct Job {
        qint64 number;
        QString customer;
        double revenue = 0;
        DirectCosts costs;
    };
    std::vector<Job> jobs;
    std::unordered_map<qint64, size_t> byNumber;

    store::SideHandle auftrag(db, store::handles::jobs);
    store::SideHandle reg(db, store::handles::invoiceRegister);
    store::SideHandle lines(db, store::handles::dailyReports);
    // Progress counts records read and results written; the three tables are read once each.
    const int readTotal = auftrag->recordCount() + reg->recordCount() + lines->recordCount();
    // tick counts every record read and every job handled in one counter and calls progress only
    // on each 1024th step; with readTotal 3000 the callback runs at 1024 and 2048. A false answer
    // makes the caller return with stopped set.
    int done = 0;
    auto tick = [&](int total) {
        if (!progress || ++done % 1024 != 0) return true;
        return progress(done, total);
    };

    for (auftrag->first(); !auftrag->eof(); auftrag->next()) {
        // A stop while reading returns before the transaction is opened, so KALKULA.dbf is
        // untouched; during this first pass jobsInPeriod is still 0.
        if (!tick(readTotal)) return {run.jobsInPeriod, 0, true};
        const QDate invoiced = auftrag->date(J::RE_DAT);
        // A missing or invalid RE_DAT leaves the job out; both period bounds are compared
        // inclusively.
        if (!invoiced.isValid() || invoiced < from || invoiced > to) continue;
        const qint64 number = auftrag->integer(J::NR);
        // A number twice in the job file is one job to the register and the reports.
        if (byNumber.contains(number)) continue;
        // Only the first record of a number supplies the customer name; later records with that
        // number are skipped even if their RE_DAT differs.
        byNumber.emplace(number, jobs.size());
        jobs.push_back({number, auftrag->text(J::KUNDE).trimmed(), 0, {}});
    }
    run.jobsInPeriod = int(jobs.size());
    // The register and report passes scan the whole tables unfiltered and keep only entries whose
    // job number is in byNumber, so their own dates play no part.
    for (reg->first(); !reg->eof(); reg->next()) {
        if (!tick(readTotal)) return {run.jobsInPeriod, 0, true};
        const auto it = byNumber.find(reg->integer(R::AUFTRAG));
        if (it != byNumber.end()) jobs[it->second].revenue += reg->number(R::NETTO);
    }
    for (lines->first(); !lines->eof(); lines->next()) {
        if (!tick(readTotal)) return {run.jobsInPeriod, 0, true};
        const auto it = byNumber.find(lines->integer(D::AUF_NR));
        if (it != byNumber.end())
            addLine(jobs[it->second].costs, lines->integer(D::ART),
                    lines->number(D::MENGE) * lines->number(D::E_PREIS));
    }

    const OverheadRates rates = overheadRates(db);
    store::Transaction tx(db);
    store::SideHandle kalkula(db, store::handles::postCalculations);
    // The old records are counted only for the change-log entry; this pass does not advance
    // progress.
    int replaced = 0;
    for (kalkula->first(); !kalkula->eof(); kalkula->next())
        ++replaced;
    kalkula->emptyTable();
    // Write progress continues from readTotal and grows by one step per job, including jobs that
    // are then skipped.
    const int writeTotal = readTotal + int(jobs.size());
    for (const Job& j : jobs) {
        if (!tick(writeTotal)) return {run.jobsInPeriod, 0, true}; // the transaction rolls back
        const double direct = j.costs.total();
        // A job without positive revenue or with direct costs of exactly 0 is not stored but still
        // counts in jobsInPeriod; the negated comparison also rejects a NaN revenue.
        if (!(j.revenue > 0) || direct == 0) continue;
        const double o = overheads(j.costs, rates);
        kalkula->append();
        kalkula->setInteger(K::AUF_NR, j.number);
        kalkula->setText(K::KUNDE, j.customer);
        kalkula->setNumber(K::ERLOES, j.revenue);
        kalkula->setNumber(K::MAT_EK, j.costs.material);
        kalkula->setNumber(K::PER_EK, j.costs.personnel);
        kalkula->setNumber(K::MAS_EK, j.costs.machines);
        kalkula->setNumber(K::FRE_EK, j.costs.subcontracting);
        kalkula->setNumber(K::GEMEIN, o);
        // Profit is revenue less direct costs and overheads: revenue 5000, direct costs 3400 and
        // overheads 670 give 930.
        kalkula->setNumber(K::GEWINN, j.revenue - (direct + o));
        kalkula->post();
        ++run.stored;
    }
    // The table is replaced as a whole: the change log names the period and how many jobs were
    // replaced by how many.
    store::logChange(db, {db.spec(store::handles::postCalculations).fileName,
                          QStringLiteral("%1 bis %2").arg(from.toString(Qt::ISODate), to.toString(Qt::ISODate)),
                          QStringLiteral("Nachkalkulation ersetzt"), QStringLiteral("Aufträge=%1").arg(replaced),
                          QStringLiteral("Aufträge=%1").arg(run.stored)});
    // Only here do the emptied table and the new records become final; every earlier return skips
    // this call.
    tx.commit();
    // A closing callback with done equal to total, since tick reports only on multiples of 1024.
    if (progress) progress(writeTotal, writeTotal);
    return run;
}

// Reads back what the last committed run stored; overheads are taken from GEMEIN, not recomputed,
// so rates changed after the run do not show here.
PostCalculation storedPeriod(store::Database& db) {
    PostCalculation p;
    store::SideHandle kalkula(db, store::handles::postCalculations);
    for (kalkula->first(); !kalkula->eof(); kalkula->next()) {
        p.revenue += kalkula->number(K::ERLOES);
        p.costs.material += kalkula->number(K::MAT_EK);
        p.costs.personnel += kalkula->number(K::PER_EK);
        p.costs.machines += kalkula->number(K::MAS_EK);
        p.costs.subcontracting += kalkula->number(K::FRE_EK);
        p.overheads += kalkula->number(K::GEMEIN);
    }
    return p;
}

namespace {

// A share of the revenue: "0,00 %" for a value not above 0, nothing at all without revenue.
QString share(double value, double revenue) {
    // Without positive revenue every share cell stays blank, and a value of 0 or below shows 0
    // rather than a negative share. Example: material 1200 of revenue 4800 gives 25 with two
    // decimals.
    if (!(revenue > 0)) return {};
    return text::printf(QStringLiteral("%9.2F"), value > 0 ? value / revenue * 100 : 0).trimmed() +
           QStringLiteral(" %");
}

QString money(double v) {
    return text::printf(QStringLiteral("%9.2M"), v).trimmed();
}

struct HeadingLine {
    double x;
    QString text;
};

report::PageModel layoutPostCalculation(const PostCalculation& p, const std::vector<HeadingLine>& heading,
                                        const QDateTime& printTime) {
    const Font base = Font::points(10);
    const Font bold = base.withBold();
    report::Report rep;
    rep.printTime = printTime;
    // Each heading line takes 5.5 units, so the header band and column headings move down with the
    // line count: three lines give 16.5, a band of 42.5, heading lines at 12, 17.5 and 23, and
    // column headings at 30.5.
    const double headingHeight = 5.5 * double(heading.size());
    report::Band& head = rep.addColumnHeader(26 + headingHeight);
    head.addText("Titel", {0, 0, 120, 8}, QStringLiteral("NACHKALKULATION"), Font::points(16, true));
    head.addText("Datum", {120, 0, 70, 5}, text::date(printTime.date()), base, Align::Right);
    // The page element is kept so beforePrint can set the page number each time the header prints,
    // since it is unknown while the band is built.
    auto& page = head.addText("Seite", {120, 5, 70, 5}, {}, base, Align::Right);
    for (size_t i = 0; i < heading.size(); ++i)
        head.addText(QStringLiteral("Kopf%1").arg(i + 1),
                     {heading[i].x, 12 + 5.5 * double(i), 190 - heading[i].x, 5}, heading[i].text, base);
    const double y = 14 + headingHeight;
    head.addText("KopfKosten", {70, y, 40, 5}, QStringLiteral("Kosten"), bold, Align::Right);
    head.addText("KopfAnteil", {110, y, 25, 5}, QStringLiteral("Anteil"), bold, Align::Right);
    head.addText("KopfErgebnis", {135, y, 32, 5}, QStringLiteral("Ergebnis"), bold, Align::Right);
    head.addText("KopfAnteil2", {165, y, 25, 5}, QStringLiteral("Anteil"), bold, Align::Right);
    head.addRule("Linie", 0, y + 6, 190);
    head.beforePrint = [pg = &page](report::Band&, report::Context& ctx) {
        pg->text = QStringLiteral("Seite %1").arg(ctx.page());
    };

    struct Row {
        QString label, cost, costShare, result, resultShare;
        bool rule;
    };
    const double direct = p.costs.total();
    const double r = p.revenue;
    // Revenue is always 100 per cent; the five cost rows fill only the cost columns, and the last
    // row only the result columns.
    const std::vector<Row> rows = {
        {QStringLiteral("Abgerechnete Leistungen:"), {}, {}, money(r), QStringLiteral("100,00 %"), false},
        {QStringLiteral("Materialkosten"),
         money(p.costs.material),
         share(p.costs.material, r),
         {},
         {},
         false},
        {QStringLiteral("Personalkosten"),
         money(p.costs.personnel),
         share(p.costs.personnel, r),
         {},
         {},
         false},
        {QStringLiteral("Maschinenkosten"),
         money(p.costs.machines),
         share(p.costs.machines, r),
         {},
         {},
         false},
        {QStringLiteral("Fremdkosten"),
         money(p.costs.subcontracting),
         share(p.costs.subcontracting, r),
         {},
         {},
         false},
        {QStringLiteral("Herstellungskosten"), money(direct), share(direct, r), {}, {}, true},
        {QStringLiteral("+ Gemeinkosten"), money(p.overheads), share(p.overheads, r), {}, {}, false},
        {QStringLiteral("= Deckungsbeitrag"), money(p.totalCosts()), share(p.totalCosts(), r),
         money(p.totalCosts()), share(p.totalCosts(), r), true},
        {QStringLiteral("= Gewinn vor Steuern"), {}, {}, money(p.profit()), share(p.profit(), r), true},
    };
    // One detail band of 7 units is reused for every row; needData rewrites its elements before
    // each print.
    report::Band& detail = rep.addDetail(7);
    // The rule spans only the figure columns from 70 on and is shown just for rows whose rule flag
    // is set.
    auto& rule = detail.addRule("Strich", 70, 0.3, 120);
    auto& label = detail.addText("Zeile", {0, 1, 70, 5}, {}, base);
    auto& cost = detail.addText("Kosten", {70, 1, 40, 5}, {}, base, Align::Right);
    auto& costShare = detail.addText("Anteil", {110, 1, 25, 5}, {}, base, Align::Right);
    auto& result = detail.addText("Ergebnis", {135, 1, 32, 5}, {}, bold, Align::Right);
    auto& resultShare = detail.addText("Anteil2", {165, 1, 25, 5}, {}, base, Align::Right);
    size_t next = 0;
    // Resets the row cursor whenever layout starts a pass, so printing always begins with the
    // first row.
    rep.onStart = [&](report::Context&) { next = 0; };
    // The lambdas capture locals by reference; rep and these locals all live until report::layout
    // has returned.
    rep.needData = [&](report::Context&) {
        if (next >= rows.size()) return false;
        const Row& row = rows[next++];
        rule.visible = row.rule;
        label.text = row.label;
        cost.text = row.cost;
        costShare.text = row.costShare;
        result.text = row.result;
        resultShare.text = row.resultShare;
        return true;
    };
    return report::layout(rep);
}

} // namespace

report::PageModel layoutJobPostCalculation(const JobPostCalculation& job, const QDateTime& printTime) {
    std::vector<HeadingLine> heading = {{0, QStringLiteral("Auftrag: %1").arg(job.job)},
                                        {0, QStringLiteral("Kunde: ") + job.customer},
                                        {0, QStringLiteral("Objekt: ") + job.object}};
    // The second object line stands under the first, after the label.
    if (!job.object2.isEmpty()) heading.push_back({13.5, job.object2});
    return layoutPostCalculation(job.figures, heading, printTime);
}

// The period heading is a single line naming both dates, so the column headings sit at 19.5.
report::PageModel layoutPeriodPostCalculation(const PostCalculation& period, const QDate& from,
                                              const QDate& to, const QDateTime& printTime) {
    return layoutPostCalculation(
        period, {{0, QStringLiteral("für den Zeitraum: %1 bis %2").arg(text::date(from), text::date(to))}},
        printTime);
}

} // namespace evaluations
