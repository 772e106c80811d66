// The evaluations on folders of their own size, each against one plain scan of the tables it reads
// (every record visited, the fields the evaluation needs read once), measured in the same run:
// - the register list of a year with 200,000 register entries (the printout's layout apart);
// - the order list over five years of 100,000 jobs with 200,000 register entries;
// - the period post-calculation of 10,000 jobs with 1,000,000 daily-report lines: the run into
//   KALKULA.dbf and the period read back from it.
// Target: each within 3x of its scan. The folders are generated once and kept (bigfolder.h root()).

#include "bigfolder.h"
#include "collector.h"
#include "evaluations/joblists.h"
#include "evaluations/postcalc.h"
#include "evaluations/registerlist.h"
#include "report/layout.h"
#include "store/database.h"
#include "store/fieldnames.h"
#include "text/clock.h"

#include <QGuiApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <functional>

namespace {

namespace J = store::jobs;
namespace R = store::invoiceRegister;
namespace D = store::dailyReports;

using benchsupport::Collector;
using benchsupport::results;

// fillRegister dates its entries registerYear plus i%365 days, and the year request runs to
// registerYear plus 364, so every one of the 200,000 entries falls inside the listed year.
const QDate registerYear(2025, 1, 1);
// fillJobs offsets its dates by at most 1825 days from here, which is 2025-12-31, so every order
// date lies inside fiveYears.
const QDate firstOrder(2021, 1, 1);
// fillPostCalculation dates jobs and report lines periodFrom plus n%365 days, so all of them lie
// in this period.
const QDate periodFrom(2025, 1, 1), periodTo(2025, 12, 31);

// Builds a folder once: the stamp "complete" is written last.
void ensure(const QString& folder, const char* what, const std::function<void(store::Database&)>& fill) {
    // The stamp exists only after a finished generation, so a run that was stopped midway leaves
    // no stamp and the folder is built again.
    if (QFile::exists(QDir(folder).filePath("complete"))) return;
    std::printf("Generating %s in %s ...\n", what, qPrintable(folder));
    QElapsedTimer timer;
    timer.start();
    // Clears what an interrupted generation left, so the fill always starts from empty tables.
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
    {
        store::Database db(folder);
        db.open();
        db.openAll();
        fill(db);
        // The tables are closed, and the Database destroyed at the end of the block, before the
        // stamp is written.
        db.closeAll();
    }
    QFile stamp(QDir(folder).filePath("complete"));
    // The stamp stays empty; only its existence is checked.
    stamp.open(QIODevice::WriteOnly);
    std::printf("  generated in %.1f s\n", timer.elapsed() / 1000.0);
}

void registerEntry(dbf::Table& r, qint64 rnr, qint64 job, const QDate& date, double net) {
    // Picked by rnr%4, so consecutive invoice numbers cycle through the four kinds.
    static const char* kinds[] = {"J", "V", "Z", "E"};
    r.append();
    r.setInteger(R::RNR, rnr);
    r.setDate(R::DATUM, date);
    // Customers repeat every 5,000 jobs, from K0 to K4999.
    r.setText(R::KUNDE, QStringLiteral("K%1").arg(job % 5000));
    r.setInteger(R::AUFTRAG, job);
    r.setText(R::ABSCHLAG, kinds[rnr % 4]);
    r.setNumber(R::NETTO, net);
    // Tax, gross and yield are derived from net: a net of 100 gives 19, 119 and 20.
    r.setNumber(R::MWST, net * 0.19);
    r.setNumber(R::BRUTTO, net * 1.19);
    r.setNumber(R::ERTRAG, net * 0.2);
    r.post();
}

// A year of 200,000 invoices: the register list of the year lists every one.
void fillRegister(store::Database& db) {
    dbf::Table& r = db.rechnung();
    // i/2 gives each job two consecutive entries (i 0 and 1 go to job 1), so the 200,000 entries
    // name 100,000 jobs, with nets from 100 to 999.
    for (int i = 0; i < 200000; ++i)
        registerEntry(r, i + 1, 1 + i / 2, registerYear.addDays(i % 365), 100 + i % 900);
}

// 100,000 jobs over five years, every stage, two register entries for every second job.
void fillJobs(store::Database& db) {
    dbf::Table& a = db.auftrag();
    dbf::Table& r = db.rechnung();
    qint64 rnr = 1;
    for (int nr = 1; nr <= 100000; ++nr) {
        a.append();
        a.setInteger(J::NR, nr);
        a.setText(J::KUNDE, QStringLiteral("K%1").arg(nr % 5000));
        a.setText(J::NAME, QStringLiteral("Kunde %1").arg(nr % 5000));
        // ART cycles through "1", "2" and "3".
        a.setText(J::ART, QString::number(1 + nr % 3));
        // Both dates are taken modulo 1826 days, so they stay within firstOrder to firstOrder plus
        // 1825.
        a.setDate(J::ANG_DAT, firstOrder.addDays((nr * 7) % 1826));
        a.setDate(J::AUF_DAT, firstOrder.addDays((nr * 7 + 10) % 1826));
        // KW takes the values 1 to 52, all inside the 1 to 53 of allWeeks.
        a.setInteger(J::KW, 1 + nr % 52);
        a.setNumber(J::G_BETRAG, 1000 + nr % 5000);
        a.setNumber(J::MARGE, 100 + nr % 500);
        a.post();
        // Only even job numbers get entries, four each: 50,000 jobs times 4 gives 200,000 register
        // entries.
        if (nr % 2 == 0)
            for (int k = 0; k < 4; ++k)
                registerEntry(r, rnr++, nr, firstOrder.addDays(nr % 1826), 200 + k);
    }
}

// 10,000 jobs finally invoiced in 2025, each with two register entries and 100 report lines spread
// through the report file.
void fillPostCalculation(store::Database& db) {
    dbf::Table& a = db.auftrag();
    dbf::Table& r = db.rechnung();
    dbf::Table& t = db.rapport();
    for (int nr = 1; nr <= 10000; ++nr) {
        a.append();
        a.setInteger(J::NR, nr);
        a.setText(J::KUNDE, QStringLiteral("K%1").arg(nr % 5000));
        // RE_DAT inside the period makes each of the 10,000 jobs count for runPeriod, which the
        // period benchmark checks.
        a.setDate(J::RE_DAT, periodFrom.addDays(nr % 365));
        a.post();
        // Invoice numbers 2nr-1 and 2nr stay unique across jobs (job 3 gets 5 and 6).
        registerEntry(r, 2 * nr - 1, nr, periodFrom.addDays(nr % 365), 5000);
        registerEntry(r, 2 * nr, nr, periodFrom.addDays(nr % 365), 2500);
    }
    // AUF_NR is 1+i%10000, so a job's 100 lines lie 10,000 records apart (job 1 at records 0,
    // 10000, 20000, and so on), spread through the whole file.
    for (int i = 0; i < 1000000; ++i) {
        t.append();
        t.setInteger(D::AUF_NR, 1 + i % 10000);
        t.setDate(D::DATUM, periodFrom.addDays(i % 365));
        t.setInteger(D::ART, 1 + i % 4);
        // MENGE runs from 1 to 8 and E_PREIS from 12.5 to 51.5.
        t.setNumber(D::MENGE, 1 + i % 8);
        t.setNumber(D::E_PREIS, 12.5 + i % 40);
        t.post();
    }
}

// One plain scan: every record of each table visited, the named fields read.
double scan(store::Database& db, const std::vector<std::pair<QString, QStringList>>& tables) {
    // Every value read is summed into sink and returned, so the caller's DoNotOptimize keeps the
    // reads from being dropped.
    double sink = 0;
    for (const auto& [handle, fields] : tables) {
        // Opens a Table of its own on the file behind the handle and walks it from first to eof.
        dbf::Table t(db.openTable(handle).path());
        t.open();
        for (t.first(); !t.eof(); t.next())
            for (const QString& f : fields)
                sink += t.field(f).def().type == dbf::FieldType::Date ? double(t.date(f).day()) : t.number(f);
    }
    return sink;
}

// The database and all its tables are opened once in main, so the benchmarks do not time the
// opening.
struct Folder {
    std::unique_ptr<store::Database> db;
    explicit Folder(const QString& path) : db(std::make_unique<store::Database>(path)) {
        db->open();
        db->openAll();
    }
};

} // namespace

int main(int argc, char** argv) {
    // The printout's layout measures text with the fonts of the platform.
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    const QString root = benchfolder::root();
    const QString registerPath = QDir(root).filePath("evaluations-register");
    const QString jobsPath = QDir(root).filePath("evaluations-jobs");
    const QString postPath = QDir(root).filePath("evaluations-postcalc");
    ensure(registerPath, "a register of 200,000 entries", fillRegister);
    ensure(jobsPath, "100,000 jobs over five years", fillJobs);
    ensure(postPath, "10,000 jobs with 1,000,000 report lines", fillPostCalculation);
    // Opened only after every ensure, each of which closed its own Database.
    Folder reg(registerPath), jobs(jobsPath), post(postPath);

    using evaluations::RegisterSelection;
    const evaluations::RegisterListRequest year{RegisterSelection::All, registerYear, registerYear.addDays(364), {}, 0};
    benchmark::RegisterBenchmark("RegisterList/year", [&](benchmark::State& st) {
        for (auto _ : st) {
            // std::get throws std::bad_variant_access if registerList returns its other
            // alternative.
            const auto list = evaluations::registerList(*reg.db, year);
            benchmark::DoNotOptimize(std::get<evaluations::RegisterList>(list).rows.size());
        }
    })->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("RegisterList/scan", [&](benchmark::State& st) {
        for (auto _ : st)
            benchmark::DoNotOptimize(scan(*reg.db, {{store::handles::invoiceRegister, {R::DATUM}}}));
    })->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("RegisterList/printoutLayout", [&](benchmark::State& st) {
        // The list is built once, outside the timed loop, so only the layout is measured.
        const auto list = std::get<evaluations::RegisterList>(evaluations::registerList(*reg.db, year));
        for (auto _ : st)
            benchmark::DoNotOptimize(evaluations::layoutRegisterList(list, text::now()).pages.size());
    })->Unit(benchmark::kMillisecond);

    const evaluations::JobRange fiveYears{evaluations::RangeMode::Date, firstOrder, firstOrder.addDays(1825), 0, 0};
    benchmark::RegisterBenchmark("OrderList/fiveYears", [&](benchmark::State& st) {
        for (auto _ : st)
            benchmark::DoNotOptimize(evaluations::buildJobList(*jobs.db, evaluations::JobListKind::Orders, fiveYears).count());
    })->Unit(benchmark::kMillisecond);
    const evaluations::JobRange allWeeks{evaluations::RangeMode::Week, {}, {}, 1, 53};
    benchmark::RegisterBenchmark("OrderList/allWeeks", [&](benchmark::State& st) {
        for (auto _ : st)
            benchmark::DoNotOptimize(evaluations::buildJobList(*jobs.db, evaluations::JobListKind::Orders, allWeeks).count());
    })->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("OrderList/scan", [&](benchmark::State& st) {
        for (auto _ : st)
            benchmark::DoNotOptimize(scan(*jobs.db, {{store::handles::jobs, {J::AUF_DAT}},
                                                     {store::handles::invoiceRegister, {R::AUFTRAG}}}));
    })->Unit(benchmark::kMillisecond);

    // Each iteration writes the period into KALKULA.dbf and reads it back with storedPeriod, so
    // both halves are timed.
    benchmark::RegisterBenchmark("PostCalculation/period", [&](benchmark::State& st) {
        for (auto _ : st) {
            const evaluations::PeriodRun run = evaluations::runPeriod(*post.db, periodFrom, periodTo);
            benchmark::DoNotOptimize(evaluations::storedPeriod(*post.db).profit());
            // All 10,000 generated jobs carry RE_DAT inside the period, so a smaller count means
            // jobs were left out.
            if (run.stored != 10000) st.SkipWithError("not every job stored");
        }
    })->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("PostCalculation/scan", [&](benchmark::State& st) {
        for (auto _ : st)
            benchmark::DoNotOptimize(scan(*post.db, {{store::handles::jobs, {J::RE_DAT}},
                                                     {store::handles::invoiceRegister, {R::AUFTRAG}},
                                                     {store::handles::dailyReports, {D::AUF_NR}}}));
    })->Unit(benchmark::kMillisecond);

    Collector reporter;
    // The Collector gathers each benchmark's figure into results under its name, which the ratios
    // below read.
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    std::printf("\nRatio against one plain scan of the tables read (target: within 3x)\n");
    const std::pair<const char*, const char*> ratios[] = {{"RegisterList/year", "RegisterList/scan"},
                                                          {"OrderList/fiveYears", "OrderList/scan"},
                                                          {"OrderList/allWeeks", "OrderList/scan"},
                                                          {"PostCalculation/period", "PostCalculation/scan"}};
    for (const auto& [what, base] : ratios) {
        // A ratio is printed only when its baseline has a figure, so a scan left out of the run by
        // a filter prints nothing.
        const double w = results[what], b = results[base];
        if (b > 0) std::printf("  %-24s %9.1f ms / %9.1f ms = %6.2fx\n", what, w, b, w / b);
    }
    // The printout layout has no scan to compare with, so it is reported on its own.
    std::printf("  (the printout of the year's list, %s: %.0f ms, laid out once)\n", "RegisterList/printoutLayout",
                results["RegisterList/printoutLayout"]);
    return 0;
}
