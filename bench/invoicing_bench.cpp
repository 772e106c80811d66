// Printing and booking the final invoice of the measured job (titled, 500 positions in 5 titles, an
// advance-payment and a settled advance-payment invoice to deduct) on the big data folder
// (bigfolder.h) against the same on the demo firm's folder. Nothing in a booking may read a whole
// table, so the ratio big/demo stays small (target: within 3x). The sum of the open items, which the
// main window keeps up to date from each booking, is measured for comparison: it is read once at
// start.

#include "collector.h"
#include "bigfolder.h"
#include "demo/demo.h"
#include "invoicing/booking.h"
#include "invoicing/jobdocument.h"
#include "store/database.h"

#include <QGuiApplication>
#include <QDir>
#include <QElapsedTimer>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <map>
#include <memory>

namespace {

struct Subject {
    std::unique_ptr<store::Database> db;
    qint64 job = 0;
};

invoicing::JobDocument finalInvoice(Subject& s) {
    invoicing::DocumentOptions o;
    o.heading = QStringLiteral("End-Rechnung");
    o.additions.retention = true;
    o.additions.labour = true;
    return invoicing::collectJobDocument(*s.db, s.job, o);
}

using benchsupport::Collector;
using benchsupport::results;

} // namespace

int main(int argc, char** argv) {
    // The documents measure their texts with the fonts, which need a GUI application (no display).
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);

    using namespace benchfolder;
    const QString big = QDir(root()).filePath("big");
    const qint64 bigJob = ensureBig(big);
    // The bookings of this benchmark stay in the big folder: they only append, and the measured job
    // stays as printable as before, so later runs measure the same work.
    const QString demo = QDir(root()).filePath("demo-invoicing");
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

    // The first print on the big folder opens the tables and builds the look-up indexes.
    QElapsedTimer timer;
    timer.start();
    const invoicing::JobDocument first = finalInvoice(bigSubject);
    std::printf("First final invoice on the big folder (opening, look-up indexes): %.0f ms\n",
                double(timer.nsecsElapsed()) / 1e6);
    const invoicing::JobDocument small = finalInvoice(demoSubject);
    if (!(first.totals() == small.totals()) || first.invoice.invoice.lines.size() != size_t(measuredPositions) ||
        first.invoice.deductions.size() != 2) {
        std::fprintf(stderr, "The measured job differs between the folders.\n");
        return 1;
    }

    for (Subject* s : {&demoSubject, &bigSubject}) {
        const std::string name = s == &bigSubject ? "big" : "demo";
        benchmark::RegisterBenchmark(("FinalInvoice/print500/" + name).c_str(), [s](benchmark::State& st) {
            for (auto _ : st) {
                const invoicing::JobDocument d = finalInvoice(*s);
                const report::PageModel model = invoicing::layoutJobDocument(*s->db, d, QDateTime());
                benchmark::DoNotOptimize(model.pages.size());
            }
        })->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("FinalInvoice/book500/" + name).c_str(), [s](benchmark::State& st) {
            const invoicing::JobDocument d = finalInvoice(*s);
            for (auto _ : st) {
                const invoicing::Booked b = invoicing::bookFinalInvoice(*s->db, d.invoice, QDate(2026, 12, 14));
                benchmark::DoNotOptimize(b.number);
            }
        })->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("UnpaidTotal/atStart/" + name).c_str(), [s](benchmark::State& st) {
            for (auto _ : st)
                benchmark::DoNotOptimize(invoicing::unpaidTotal(*s->db));
        })->Unit(benchmark::kMillisecond);
    }
    Collector reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    std::printf("\nRatio big folder / demo folder (target for printing and booking: within 3x)\n");
    for (const char* what : {"FinalInvoice/print500", "FinalInvoice/book500", "UnpaidTotal/atStart"}) {
        const double b = results[std::string(what) + "/big"];
        const double d = results[std::string(what) + "/demo"];
        if (d > 0) std::printf("  %-24s %9.3f ms / %9.3f ms = %6.2fx\n", what, b, d, b / d);
    }
    return 0;
}
