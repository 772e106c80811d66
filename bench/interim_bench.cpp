// Opening the interim-invoice window (its logic: the job's LIEFERN cleared, register and positions
// read) and printing and booking an interim invoice, for a job of 2,000 positions with two
// advance-payment invoices to settle, on the big data folder (bigfolder.h) against a folder that
// holds only that job. Nothing of it may read a whole table, so the ratio big/alone stays small
// (target: within 3x).
//
// The big folder is shared with the other benchmarks and is not changed here: the job is added to a
// copy of it ("big-interim", made once and kept beside it), where the positions of the measured job
// follow the million others at the end of the file.

#include "collector.h"
#include "bigfolder.h"
#include "invoicing/interim.h"
#include "store/database.h"
#include "store/prompter.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <map>
#include <memory>

namespace {

constexpr int interimPositions = 2000;
constexpr qint64 interimJob = 500000; // above every job number of the big folder
const QDate today(2026, 12, 14);

// The job: untitled, 2,000 positions, two unsettled advance-payment invoices.
void addInterimJob(store::Database& db) {
    dbf::Table& k = db.kunden();
    k.append();
    k.setText("KUNDE", "TEILKUNDE");
    k.post();
    dbf::Table& a = db.auftrag();
    a.append();
    a.setInteger("NR", interimJob);
    a.setText("KUNDE", "TEILKUNDE");
    a.setText("TITEL", "N");
    a.post();
    dbf::Table& p = db.position();
    for (int i = 0; i < interimPositions; ++i) {
        p.append();
        p.setInteger("AUF_NR", interimJob);
        p.setInteger("POSITION", i + 1);
        p.setText("EINHEIT", "m");
        p.setText("TEXT", QString("Kabel verlegen, Abschnitt %1").arg(i));
        p.setNumber("MENGE", 1000000);
        p.setNumber("E_PREIS", 3 + i % 17);
        p.setNumber("LOHN_VK", 1 + i % 3);
        p.post();
    }
    dbf::Table& r = db.rechnung();
    for (int n : {1, 2}) {
        r.append();
        r.setInteger("RNR", 990000 + n);
        r.setInteger("AUFTRAG", interimJob);
        r.setText("KUNDE", "TEILKUNDE");
        r.setText("ABSCHLAG", "J");
        r.setNumber("NETTO", 500);
        r.setDate("DATUM", QDate(2026, 6, n));
        r.post();
    }
}

// A folder with the job, made once: a copy of the big folder, or a folder of that job alone.
QString prepared(const QString& folder, const QString& copyOf) {
    if (QFile::exists(QDir(folder).filePath("complete"))) return folder;
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
    if (!copyOf.isEmpty())
        for (const QString& name : QDir(copyOf).entryList(QDir::Files | QDir::Hidden))
            if (name != QLatin1String("complete") && name != QLatin1String("orbantis.lock"))
                QFile::copy(QDir(copyOf).filePath(name), QDir(folder).filePath(name));
    {
        store::Database db(folder);
        db.open();
        db.openAll();
        addInterimJob(db);
        db.closeAll();
    }
    QFile stamp(QDir(folder).filePath("complete"));
    stamp.open(QIODevice::WriteOnly);
    return folder;
}

struct Subject {
    std::unique_ptr<store::Database> db;
    store::ScriptedPrompter prompter;
};

// Every position of the job gets a thousandth to deliver (the window's "Speichern" for each row).
void enterQuantities(Subject& s, invoicing::InterimEntry& entry) {
    store::Transaction tx(*s.db);
    for (size_t i = 0; i < entry.positions().size(); ++i) {
        const invoicing::InterimPosition& p = entry.positions()[i];
        entry.save(i, 0.001, p.delivered, p.rest);
    }
    tx.commit();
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
    ensureBig(big);
    QElapsedTimer timer;
    timer.start();
    const QString bigInterim = prepared(QDir(root()).filePath("big-interim"), big);
    const QString alone = prepared(QDir(root()).filePath("interim-alone"), {});
    std::printf("Folders ready: %.0f ms\n", double(timer.nsecsElapsed()) / 1e6);

    Subject bigSubject, aloneSubject;
    for (auto [s, folder] : {std::pair{&bigSubject, bigInterim}, std::pair{&aloneSubject, alone}}) {
        s->db = std::make_unique<store::Database>(folder);
        s->db->open();
    }
    timer.restart();
    invoicing::InterimEntry first(*bigSubject.db, bigSubject.prompter, interimJob);
    std::printf("First opening on the big folder (tables, look-up indexes): %.0f ms\n",
                double(timer.nsecsElapsed()) / 1e6);
    if (first.positions().size() != size_t(interimPositions) ||
        invoicing::InterimEntry(*aloneSubject.db, aloneSubject.prompter, interimJob).positions().size() !=
            size_t(interimPositions)) {
        std::fprintf(stderr, "The measured job differs between the folders.\n");
        return 1;
    }

    for (Subject* s : {&aloneSubject, &bigSubject}) {
        const std::string name = s == &bigSubject ? "big" : "alone";
        benchmark::RegisterBenchmark(("Interim/open2000/" + name).c_str(), [s](benchmark::State& st) {
            for (auto _ : st) {
                invoicing::InterimEntry entry(*s->db, s->prompter, interimJob);
                benchmark::DoNotOptimize(entry.positions().size());
            }
        })->Unit(benchmark::kMillisecond);
        // Printing (collecting and laying out the document) and booking what was entered. The
        // bookings stay in the folders: they append, and the job stays as deliverable as before.
        benchmark::RegisterBenchmark(("Interim/printAndBook2000/" + name).c_str(), [s](benchmark::State& st) {
            for (auto _ : st) {
                st.PauseTiming();
                invoicing::InterimEntry entry(*s->db, s->prompter, interimJob);
                enterQuantities(*s, entry);
                st.ResumeTiming();
                invoicing::InterimOptions options;
                options.settle = true;
                const invoicing::InterimDocument d = invoicing::collectInterimDocument(*s->db, interimJob, options);
                const report::PageModel model = invoicing::layoutInterimDocument(*s->db, d, QDateTime());
                const invoicing::Booked b = invoicing::bookInterim(*s->db, d, today);
                benchmark::DoNotOptimize(b.number + qint64(model.pages.size()));
            }
        })->Unit(benchmark::kMillisecond)->Iterations(3);
    }
    Collector reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    std::printf("\nRatio big folder / folder of the job alone (target: within 3x)\n");
    for (const char* what : {"Interim/open2000", "Interim/printAndBook2000"}) {
        const double b = results[std::string(what) + "/big/iterations:3"] > 0
                             ? results[std::string(what) + "/big/iterations:3"]
                             : results[std::string(what) + "/big"];
        const double d = results[std::string(what) + "/alone/iterations:3"] > 0
                             ? results[std::string(what) + "/alone/iterations:3"]
                             : results[std::string(what) + "/alone"];
        if (d > 0) std::printf("  %-26s %9.3f ms / %9.3f ms = %6.2fx\n", what, b, d, b / d);
    }
    return 0;
}
