// Saving a position in a titled job of 2,000 positions and copying a job of 2,000 positions with
// 10,000 measurement lines, against the same on a job of 20 positions (100 lines). The ratio of the
// big to the small case should stay at or below the ratio of their sizes (100): the cost must grow
// no worse than linearly with the job.
#include "orders/jobdisplay.h"
#include "positions/entry.h"
#include "positions/jobedit.h"
#include "store/database.h"
#include "ui/prompter.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <map>

namespace {

// A data folder with job 1 (titled, titles 1 to 4, `positions` positions, five measurement lines each).
void build(const QString& folder, int positions) {
    // Opens every table of the folder so the job, its four titles, its positions and their
    // measurement lines can be appended to an empty folder.
    store::Database db(folder);
    db.open();
    db.openAll();
    dbf::Table& a = db.auftrag();
    a.append();
    a.setInteger("NR", 1);
    a.setText("KUNDE", "MEIER");
    a.setText("TITEL", "J");
    a.setInteger("AUFMASS", 1);
    a.post();
    for (int t = 1; t <= 4; ++t) {
        db.titel().append();
        db.titel().setInteger("AUF_NR", 1);
        db.titel().setInteger("TIT_NR", t);
        db.titel().setText("TIT_TEXT", QString("Titel %1").arg(t));
        db.titel().post();
    }
    // All positions and measurement lines are appended inside one transaction that is committed
    // once after the loop.
    store::Transaction tx(db);
    dbf::Table& p = db.position();
    dbf::Table& m = db.aufmass();
    for (int i = 0; i < positions; ++i) {
        // Positions go round-robin over titles 1 to 4 and are numbered within their title: i =
        // 0..3 gives titles 1..4 with number 1, i = 4 gives title 1 with number 2, so 2,000
        // positions make 500 per title.
        const int title = 1 + i % 4, number = 1 + i / 4;
        p.append();
        p.setInteger("AUF_NR", 1);
        p.setInteger("TIT_NR", title);
        p.setInteger("POSITION", number);
        p.setText("TEXT", QString("Position %1 mit einem Text").arg(i));
        p.setText("EINHEIT", "m²");
        p.setNumber("MENGE", 3);
        p.setNumber("MAT_VK", 12.5);
        p.setNumber("E_PREIS", 12.5);
        p.setNumber("G_PREIS", 37.5);
        p.post();
        // Five measurement lines per position, keyed by job, title and position number: 20
        // positions give 100 lines, 2,000 give 10,000.
        for (int l = 0; l < 5; ++l) {
            m.append();
            m.setInteger("AUF_NR", 1);
            m.setInteger("TITEL", title);
            m.setInteger("POSITION", number);
            m.setText("KZ", "B");
            m.setText("AUFMASS", "2,5*4");
            m.setNumber("MENGE", 10);
            m.setText("POS_NEG", "+");
            m.post();
        }
    }
    tx.commit();
}

// Builds each size's folder once per process inside one temporary directory, however many
// benchmarks and repetitions ask for it. The returned reference stays valid because std::map never
// moves its elements on insertion.
struct Folders {
    QTemporaryDir root;
    std::map<int, QString> byCount;
    const QString& folder(int positions) {
        auto it = byCount.find(positions);
        if (it != byCount.end()) return it->second;
        const QString f = root.filePath(QString("pos%1").arg(positions));
        QDir().mkpath(f);
        build(f, positions);
        return byCount[positions] = f;
    }
};
// A function-local static: built on first use and removed with its temporary directory when the
// program ends.
Folders& folders() {
    static Folders f;
    return f;
}

// Copies only the plain files at the top level of the folder, which is all that build writes.
void copyFolder(const QString& from, const QString& to) {
    QDir().mkpath(to);
    for (const QString& name : QDir(from).entryList(QDir::Files))
        QFile::copy(from + "/" + name, to + "/" + name);
}

void BM_SavePosition(benchmark::State& state) {
    const int n = int(state.range(0));
    store::Database db(folders().folder(n));
    db.open();
    store::ScriptedPrompter prompter;
    orders::JobState js;
    // After displaying job 1, the record the position table stands on is the one saved in every
    // iteration.
    orders::displayJob(db, prompter, js, 1);
    positions::PositionEntryLogic entry(db, prompter, js);
    const int record = db.position().recNo();
    for (auto _ : state) {
        entry.select(record);
        entry.editPosition();
        // Sets the quantity to the same value each time, so repeated saves leave the job the same
        // size.
        db.position().setNumber("MENGE", 4);
        auto r = entry.save(1);
        benchmark::DoNotOptimize(r.rows.size());
    }
}

void BM_CopyJob(benchmark::State& state) {
    const int n = int(state.range(0));
    const QString source = folders().folder(n);
    int round = 0;
    for (auto _ : state) {
        // Copying the folder and opening the database are paused, so only copyJob is timed. round
        // gives each iteration its own folder name.
        state.PauseTiming();
        const QString work = folders().root.filePath(QString("copy%1-%2").arg(n).arg(round++));
        copyFolder(source, work);
        {
            store::Database db(work);
            db.open();
            store::ScriptedPrompter prompter;
            // Answers yes to the question the copy asks.
            prompter.answer(true);
            orders::JobState js;
            state.ResumeTiming();
            benchmark::DoNotOptimize(positions::copyJob(db, prompter, js, 1));
            state.PauseTiming();
        }
        QDir(work).removeRecursively();
        state.ResumeTiming();
    }
}

BENCHMARK(BM_SavePosition)->Arg(20)->Arg(2000)->Unit(benchmark::kMillisecond);
// Each iteration of BM_CopyJob copies a whole folder, so the count is fixed at 3.
BENCHMARK(BM_CopyJob)->Arg(20)->Arg(2000)->Unit(benchmark::kMillisecond)->Iterations(3);

// Prints the ratios big / small of each benchmark after the run.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    // Keeps each run's real time (in the benchmark's unit, milliseconds here) by name for
    // Finalize.
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs)
            times_[r.benchmark_name()] = r.GetAdjustedRealTime();
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        for (const char* name : {"BM_SavePosition", "BM_CopyJob"}) {
            const std::string small = std::string(name) + "/20", big = std::string(name) + "/2000";
            double s = 0, b = 0;
            for (const auto& [k, v] : times_) {
                // Run names can carry an iteration suffix. For example,
                // "BM_CopyJob/20/iterations:3" is cut to "BM_CopyJob/20". Without the suffix, find
                // returns npos and the whole name is kept.
                const std::string base = k.substr(0, k.find("/iterations"));
                if (base == small) s = v;
                if (base == big) b = v;
            }
            // Skipped when the small run is missing, for example when it was filtered out.
            if (s > 0)
                std::printf("%s: 2,000 positions / 20 positions = %.1f (size ratio 100)\n", name, b / s);
        }
    }

private:
    std::map<std::string, double> times_;
};

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
