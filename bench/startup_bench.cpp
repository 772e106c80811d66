// Start-up of the program up to the first shown main window: opening the data folder, creating
// the main window (grids, tables, start orders, start values) and showing it. Measured on a folder
// with 1,000,000 materials, 200,000 positions and 50,000 customers against the demo folder; the
// ratio is printed at the end. The large folder is generated once and kept under /tmp.
#include "app/mainwindow.h"
#include "dbf/table.h"
#include "store/database.h"
#include "demo/demo.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <benchmark/benchmark.h>
#include <cstdio>

namespace {

const QString bigFolder = QStringLiteral("/tmp/orbantis-bench-startup-big");
const QString demoFolder = QStringLiteral("/tmp/orbantis-bench-startup-demo");
const char* const doneMarker = "generated.ok";

void fill(store::Database& db, const QString& handle, int count,
          const std::function<void(dbf::Table&, int)>& set) {
    dbf::Table& t = db.openTable(handle);
    store::Transaction tx(db);
    for (int i = 1; i <= count; ++i) {
        t.append();
        set(t, i);
        t.post();
    }
    tx.commit();
    t.close();
}

void generateBig() {
    if (QFile::exists(bigFolder + QLatin1Char('/') + QLatin1String(doneMarker))) return;
    QDir(bigFolder).removeRecursively();
    QDir().mkpath(bigFolder);
    std::fprintf(stderr, "Erzeuge %s ...\n", qPrintable(bigFolder));
    store::Database db(bigFolder);
    db.open();
    fill(db, QStringLiteral("Dbf1"), 50000, [](dbf::Table& t, int i) {
        t.setText(QStringLiteral("KUNDE"), QStringLiteral("KUNDE%1").arg(i, 6, 10, QLatin1Char('0')));
        t.setText(QStringLiteral("NAME1"), QStringLiteral("Kunde Nummer %1").arg(i));
        t.setText(QStringLiteral("ORT"), QStringLiteral("Musterstadt"));
    });
    fill(db, QStringLiteral("Dbf3"), 1000000, [](dbf::Table& t, int i) {
        // Article numbers in a scrambled order, so the order MATNR has work to do.
        const int n = int((qint64(i) * 7919) % 1000003);
        t.setText(QStringLiteral("MAT_NR"), QStringLiteral("A%1").arg(n, 9, 10, QLatin1Char('0')));
        t.setText(QStringLiteral("TEXT_S"), QStringLiteral("Artikel %1").arg(n));
        t.setText(QStringLiteral("SUCHWORT"), QStringLiteral("SW%1").arg(n % 5000));
        t.setNumber(QStringLiteral("VK_PREIS"), (n % 10000) / 7.0);
        t.setNumber(QStringLiteral("EK_PREIS"), (n % 10000) / 9.0);
    });
    fill(db, QStringLiteral("Dbf4"), 200000, [](dbf::Table& t, int i) {
        t.setInteger(QStringLiteral("AUF_NR"), 1 + i / 40);
        t.setInteger(QStringLiteral("POSITION"), 1 + (i * 37) % 40);
        t.setText(QStringLiteral("TEXT"), QStringLiteral("Position %1").arg(i));
        t.setNumber(QStringLiteral("MENGE"), i % 17);
    });
    db.closeAll();
    QFile marker(bigFolder + QLatin1Char('/') + QLatin1String(doneMarker));
    marker.open(QIODevice::WriteOnly);
}

void generateDemo() {
    if (QFile::exists(demoFolder + QLatin1String("/RECHN_NR.DBF"))) return;
    QDir(demoFolder).removeRecursively();
    demo::writeDemo(demoFolder);
}

double meanSeconds[2] = {0, 0};

void startUp(benchmark::State& state, const QString& folder, int slot) {
    double total = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        store::Database db(folder);
        db.open();
        app::MainWindow window(db);
        window.show();
        QApplication::processEvents();
        benchmark::DoNotOptimize(window.startValues().unpaidTotal);
        const double s = timer.nsecsElapsed() / 1e9;
        state.SetIterationTime(s);
        total += s;
        window.hide();
    }
    meanSeconds[slot] = total / double(state.iterations());
}

void BM_StartupDemo(benchmark::State& state) {
    startUp(state, demoFolder, 0);
}
void BM_StartupLarge(benchmark::State& state) {
    startUp(state, bigFolder, 1);
}
BENCHMARK(BM_StartupDemo)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_StartupLarge)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    generateDemo();
    generateBig();
    {
        // One start-up before measuring, so fonts, style and plugins loaded once per process do
        // not count against whichever folder comes first.
        store::Database db(demoFolder);
        db.open();
        app::MainWindow window(db);
        window.show();
        QApplication::processEvents();
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (meanSeconds[0] > 0 && meanSeconds[1] > 0)
        std::printf("Start-up large folder / demo folder: %.2f (%.1f ms / %.1f ms; target within 3)\n",
                    meanSeconds[1] / meanSeconds[0], meanSeconds[1] * 1000, meanSeconds[0] * 1000);
    return 0;
}
