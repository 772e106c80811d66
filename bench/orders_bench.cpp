// The job display and the customer's job list on the big data folder (bigfolder.h) against the same
// work on the demo firm's folder. Both folders hold the same measured job (titled, 500 positions in 5
// titles) and the same customer with 100 jobs, so the ratio shows what the size of the tables costs
// (target: within 5x).

#include "collector.h"
#include "bigfolder.h"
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

struct Subject {
    std::unique_ptr<store::Database> db;
    qint64 job = 0;
    orders::JobState state;
    store::ScriptedPrompter prompter;
};

using benchsupport::Collector;
using benchsupport::results;

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);

    using namespace benchfolder;
    const QString big = QDir(root()).filePath("big");
    const QString demo = QDir(root()).filePath("demo-orders");
    const qint64 bigJob = ensureBig(big);
    QElapsedTimer timer;
    // The demo folder is written afresh each run (it is small) with the same measured work added.
    QDir(demo).removeRecursively();
    demo::writeDemo(demo);

    Subject bigSubject, demoSubject;
    bigSubject.db = std::make_unique<store::Database>(big);
    bigSubject.db->open();
    bigSubject.job = bigJob;
    demoSubject.db = std::make_unique<store::Database>(demo);
    demoSubject.db->open();
    demoSubject.db->openAll();
    demoSubject.job = addMeasuredWork(*demoSubject.db, 100000);

    // The first display on the big folder also opens the tables and builds the look-up indexes.
    timer.start();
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
