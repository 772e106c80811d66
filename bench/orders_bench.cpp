// The job display and the customer's job list on a big data folder (50,000 customers, 100,000 jobs,
// 200,000 invoice-register records, 1,000,000 positions) against the same work on the demo firm's
// folder. Both folders hold the same measured job (titled, 500 positions in 5 titles) and the same
// customer with 100 jobs, so the ratio shows what the size of the tables costs (target: within 5x).
//
// The big folder is generated once and kept under /tmp (ORBANTIS_BENCH_DIR overrides the place).

#include "customers/customerfile.h"
#include "orders/jobdisplay.h"
#include "store/database.h"
#include "demo/demo.h"
#include "ui/prompter.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <map>
#include <memory>

namespace {

constexpr int customerCount = 50000;
constexpr int jobCount = 100000;
constexpr int registerCount = 200000;
constexpr int positionCount = 1000000;
constexpr int measuredPositions = 500;
constexpr int measuredTitles = 5;
constexpr int customerJobs = 100;
const QString measuredCustomer = QStringLiteral("BENCH'KUNDE");

// The measured job: titled, 500 positions in 5 titles, entered in mixed order.
void measuredPosition(dbf::Table& p, qint64 job, int i) {
    p.append();
    p.setInteger("AUF_NR", job);
    p.setInteger("TIT_NR", measuredTitles - i % measuredTitles);
    p.setInteger("POSITION", (i * 37) % (measuredPositions / measuredTitles) + 1);
    p.setText("EINHEIT", "m²");
    p.setText("TEXT", QString("Leistung %1 liefern und einbauen, inkl. Nebenarbeiten").arg(i));
    p.setNumber("MENGE", 1 + i % 7 * 0.5);
    p.setNumber("E_PREIS", 10 + i % 13);
    p.setNumber("G_PREIS", (1 + i % 7 * 0.5) * (10 + i % 13));
    p.setNumber("MAT_EK", 3);
    p.setNumber("LOHN_EK", 2);
    p.post();
}

void job(dbf::Table& a, qint64 nr, const QString& key, bool titled) {
    a.append();
    a.setInteger("NR", nr);
    a.setText("KUNDE", key);
    a.setText("TITEL", titled ? "J" : "N");
    a.setText("OBJEKT", QString("Objekt %1").arg(nr));
    a.setDate("ANG_DAT", QDate(2025, 1, 1).addDays(int(nr % 300)));
    a.post();
}

void registerRecord(dbf::Table& r, qint64 job, qint64 rnr, const QString& key, int kind) {
    static const char* kinds[] = {"J", "V", "Z", "E", ""};
    r.append();
    r.setInteger("RNR", rnr);
    r.setInteger("AUFTRAG", job);
    r.setText("KUNDE", key);
    r.setText("ABSCHLAG", kinds[kind % 5]);
    r.setNumber("NETTO", 100 + kind);
    r.setDate("DATUM", QDate(2025, 6, 1));
    r.post();
}

// Adds the measured job and the measured customer's 100 jobs (with two register records each) to a
// folder that has them not yet; returns the measured job's number.
qint64 addMeasuredWork(store::Database& db, qint64 firstNumber) {
    dbf::Table& k = db.kunden();
    k.append();
    k.setText("KUNDE", measuredCustomer);
    k.setText("NAME1", "Bench Kunde");
    k.post();
    const qint64 measured = firstNumber;
    job(db.auftrag(), measured, measuredCustomer, true);
    for (int t = 1; t <= measuredTitles; ++t) {
        db.titel().append();
        db.titel().setInteger("AUF_NR", measured);
        db.titel().setInteger("TIT_NR", t);
        db.titel().setText("TIT_TEXT", QString("Titel %1").arg(t));
        db.titel().post();
    }
    for (int i = 0; i < measuredPositions; ++i)
        measuredPosition(db.position(), measured, i);
    for (int j = 1; j < customerJobs; ++j) {
        job(db.auftrag(), firstNumber + j, measuredCustomer, false);
        registerRecord(db.rechnung(), firstNumber + j, 900000 + 2 * j, measuredCustomer, j);
        registerRecord(db.rechnung(), firstNumber + j, 900001 + 2 * j, measuredCustomer, j + 2);
    }
    return measured;
}

QString benchRoot() {
    const QString env = qEnvironmentVariable("ORBANTIS_BENCH_DIR");
    return env.isEmpty() ? QDir::temp().filePath("orbantis-orders-bench-v1") : env;
}

// The big folder: the measured job's positions and the measured customer's jobs lie scattered
// among the others, as a real folder grown over the years would have them.
void generateBig(const QString& folder) {
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
    store::Database db(folder);
    db.open();
    db.openAll();
    dbf::Table& k = db.kunden();
    for (int i = 0; i < customerCount - 1; ++i) {
        k.append();
        k.setText("KUNDE", QString("K%1").arg(i, 5, 10, QChar('0')));
        k.setText("NAME1", QString("Kunde Nummer %1").arg(i));
        k.setText("STRASSE", QString("Weg %1").arg(i % 200));
        k.setText("PLZ", QString::number(30000 + i % 5000));
        k.setText("ORT", "Kassel");
        k.post();
    }
    // Jobs 1 ... 100,000; every 1,000th belongs to the measured customer (the first of them is the
    // measured titled job), the rest to the other customers.
    dbf::Table& a = db.auftrag();
    dbf::Table& r = db.rechnung();
    dbf::Table& p = db.position();
    qint64 rnr = 1;
    int measuredDone = 0;
    for (qint64 nr = 1; nr <= jobCount; ++nr) {
        const bool ours = nr % (jobCount / customerJobs) == 0;
        const QString key =
            ours ? measuredCustomer : QString("K%1").arg(int(nr % (customerCount - 1)), 5, 10, QChar('0'));
        job(a, nr, key, ours && nr == jobCount / customerJobs);
        registerRecord(r, nr, rnr++, key, int(nr));
        registerRecord(r, nr, rnr++, key, int(nr) + 1);
    }
    const qint64 measuredJob = jobCount / customerJobs;
    k.append();
    k.setText("KUNDE", measuredCustomer);
    k.setText("NAME1", "Bench Kunde");
    k.post();
    for (int t = 1; t <= measuredTitles; ++t) {
        db.titel().append();
        db.titel().setInteger("AUF_NR", measuredJob);
        db.titel().setInteger("TIT_NR", t);
        db.titel().setText("TIT_TEXT", QString("Titel %1").arg(t));
        db.titel().post();
    }
    // Positions: 10 per job on average, the measured job's 500 spread evenly through the file.
    const int stride = positionCount / measuredPositions;
    for (int i = 0; i < positionCount; ++i) {
        if (i % stride == stride / 2) {
            measuredPosition(p, measuredJob, measuredDone++);
            continue;
        }
        qint64 owner = 1 + (i / 10) % jobCount;
        if (owner == measuredJob) owner += 1;
        p.append();
        p.setInteger("AUF_NR", owner);
        p.setInteger("TIT_NR", 0);
        p.setInteger("POSITION", i % 10 + 1);
        p.setText("EINHEIT", "Stk");
        p.setNumber("MENGE", 1 + i % 5);
        p.setNumber("E_PREIS", 5 + i % 9);
        p.setNumber("G_PREIS", (1 + i % 5) * (5 + i % 9));
        p.post();
    }
    db.closeAll();
    QFile stamp(QDir(folder).filePath("complete"));
    stamp.open(QIODevice::WriteOnly);
    stamp.write(QByteArray::number(measuredJob));
}

struct Subject {
    std::unique_ptr<store::Database> db;
    qint64 job = 0;
    orders::JobState state;
    store::ScriptedPrompter prompter;
};

std::map<std::string, double> results; // real time per iteration in ns

class Collector : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const auto& run : runs)
            if (run.run_type == Run::RT_Iteration) results[run.benchmark_name()] = run.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
};

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);

    const QString root = benchRoot();
    const QString big = QDir(root).filePath("big");
    const QString demo = QDir(root).filePath("demo");
    QElapsedTimer timer;
    if (!QFile::exists(QDir(big).filePath("complete"))) {
        std::printf("Generating the big folder in %s ...\n", qPrintable(big));
        timer.start();
        generateBig(big);
        std::printf("  generated in %.1f s\n", timer.elapsed() / 1000.0);
    }
    // The demo folder is written afresh each run (it is small) with the same measured work added.
    QDir(demo).removeRecursively();
    demo::writeDemo(demo);

    Subject bigSubject, demoSubject;
    bigSubject.db = std::make_unique<store::Database>(big);
    bigSubject.db->open();
    {
        QFile stamp(QDir(big).filePath("complete"));
        stamp.open(QIODevice::ReadOnly);
        bigSubject.job = stamp.readAll().toLongLong();
    }
    demoSubject.db = std::make_unique<store::Database>(demo);
    demoSubject.db->open();
    demoSubject.db->openAll();
    demoSubject.job = addMeasuredWork(*demoSubject.db, 100000);

    // The first display on the big folder also opens the tables and builds the look-up indexes.
    timer.restart();
    const orders::JobDisplay first =
        orders::displayJob(*bigSubject.db, bigSubject.prompter, bigSubject.state, bigSubject.job);
    std::printf("First display on the big folder (opening, look-up indexes): %.0f ms, %d positions\n",
                double(timer.nsecsElapsed()) / 1e6, first.positionCount);
    const orders::JobDisplay small =
        orders::displayJob(*demoSubject.db, demoSubject.prompter, demoSubject.state, demoSubject.job);
    // The rows must be the same but for the hidden record numbers.
    auto shown = [](const orders::JobDisplay& d) {
        std::vector<QStringList> rows = d.positionRows;
        for (auto& r : rows)
            r.removeAt(7);
        return rows;
    };
    if (shown(first) != shown(small) || first.saleSum != small.saleSum ||
        first.positionCount != measuredPositions) {
        std::fprintf(stderr, "The measured job differs between the folders.\n");
        return 1;
    }
    const auto bigJobs = customers::jobsOfCustomer(*bigSubject.db, measuredCustomer);
    const auto demoJobs = customers::jobsOfCustomer(*demoSubject.db, measuredCustomer);
    std::printf("Job list rows: big %zu, demo %zu\n", bigJobs.size(), demoJobs.size());

    for (Subject* s : {&demoSubject, &bigSubject}) {
        const std::string name = s == &bigSubject ? "big" : "demo";
        benchmark::RegisterBenchmark(("JobDisplay/titled500/" + name).c_str(), [s](benchmark::State& st) {
            for (auto _ : st) {
                auto d = orders::displayJob(*s->db, s->prompter, s->state, s->job);
                benchmark::DoNotOptimize(d.positionRows.size());
            }
        })->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("CustomerJobList/100jobs/" + name).c_str(), [s](benchmark::State& st) {
            for (auto _ : st) {
                auto rows = customers::jobsOfCustomer(*s->db, measuredCustomer);
                benchmark::DoNotOptimize(rows.size());
            }
        })->Unit(benchmark::kMillisecond);
    }
    Collector reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    std::printf("\nRatio big folder / demo folder (target: within 5x)\n");
    for (const char* what : {"JobDisplay/titled500", "CustomerJobList/100jobs"}) {
        const double b = results[std::string(what) + "/big"];
        const double d = results[std::string(what) + "/demo"];
        if (d > 0) std::printf("  %-26s %8.3f ms / %8.3f ms = %5.2fx\n", what, b, d, b / d);
    }
    return 0;
}
