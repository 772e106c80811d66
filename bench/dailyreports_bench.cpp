// The daily reports of one job with 5,000 report lines, on a copy of the big data folder (bigfolder.h)
// whose report file also holds 1,000,000 lines of other jobs, against the same job alone in the demo
// firm's folder: the entry window listing a day of the job (500 lines) and the report printout of the
// job's whole period (collected and laid out). Neither may walk the other jobs' lines, so the ratio
// big/alone stays small (target: within 3x).

#include "bigfolder.h"
#include "collector.h"
#include "dailyreports/entrywindow.h"
#include "dailyreports/printout.h"
#include "demo/demo.h"
#include "store/database.h"
#include "store/fieldnames.h"
#include "ui/stringgrid.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <memory>

namespace {

using benchsupport::Collector;
using benchsupport::results;

constexpr int jobLines = 5000;
constexpr int jobDays = 10; // 500 lines a day, as many as the entry window lists
constexpr int otherLines = 1000000;
const QDate firstDay(2026, 2, 2);

void reportLine(dbf::Table& r, qint64 job, const QDate& day, int i) {
    const int kind = 1 + i % 3;
    r.append();
    r.setInteger(store::dailyReports::AUF_NR, job);
    r.setDate(store::dailyReports::DATUM, day);
    r.setInteger(store::dailyReports::ART, kind);
    r.setText(store::dailyReports::ART2, kind == 2 ? QStringLiteral("A") : QString());
    r.setText(store::dailyReports::MA_NR, QString::number(1 + i % 40));
    r.setText(store::dailyReports::TEXT, QStringLiteral("Rapport-Zeile %1").arg(i));
    r.setNumber(store::dailyReports::MENGE, 1 + i % 8 * 0.5);
    r.setNumber(store::dailyReports::E_PREIS, 10 + i % 30);
    r.setInteger(store::dailyReports::TITEL, 1 + i % 5);
    r.setInteger(store::dailyReports::POSIT, 1 + i % 100);
    r.post();
}

// The measured job's lines, spread over jobDays days; in a big folder one of them after every
// 200 lines of other jobs, as a report file grown over years has them.
void addReportLines(store::Database& db, qint64 job, bool withOthers) {
    dbf::Table& r = db.rapport();
    int done = 0;
    const int stride = otherLines / jobLines;
    for (int i = 0; i < (withOthers ? otherLines : 0); ++i) {
        if (i % stride == stride / 2 && done < jobLines) {
            reportLine(r, job, firstDay.addDays(done % jobDays), done);
            ++done;
        }
        qint64 other = 1 + (i / 10) % 100000;
        if (other == job) ++other;
        reportLine(r, other, firstDay.addDays(i % 365 - 180), i);
    }
    for (; done < jobLines; ++done)
        reportLine(r, job, firstDay.addDays(done % jobDays), done);
}

struct Subject {
    std::unique_ptr<store::Database> db;
    qint64 job = 0;
};

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);

    using namespace benchfolder;
    // A big folder of its own: the other benchmarks' big folder keeps its report file as it is.
    const QString big = QDir(root()).filePath("big-reports");
    Subject bigSubject, aloneSubject;
    bigSubject.job = ensureBig(big);
    const QString stamp = QDir(big).filePath("reports-complete");
    if (!QFile::exists(stamp)) {
        std::printf("Adding %d report lines to %s ...\n", otherLines + jobLines, qPrintable(big));
        QElapsedTimer timer;
        timer.start();
        store::Database db(big);
        db.open();
        db.openAll();
        addReportLines(db, bigSubject.job, true);
        db.closeAll();
        QFile f(stamp);
        f.open(QIODevice::WriteOnly);
        std::printf("  added in %.1f s\n", timer.elapsed() / 1000.0);
    }
    const QString alone = QDir(root()).filePath("demo-reports");
    QDir(alone).removeRecursively();
    demo::writeDemo(alone);

    bigSubject.db = std::make_unique<store::Database>(big);
    bigSubject.db->open();
    bigSubject.db->openAll();
    aloneSubject.db = std::make_unique<store::Database>(alone);
    aloneSubject.db->open();
    aloneSubject.db->openAll();
    aloneSubject.job = addMeasuredWork(*aloneSubject.db, 900000);
    addReportLines(*aloneSubject.db, aloneSubject.job, false);

    for (Subject* s : {&aloneSubject, &bigSubject}) {
        const std::string name = s == &bigSubject ? "big" : "alone";
        benchmark::RegisterBenchmark(("DailyReports/entryList/" + name).c_str(), [s](benchmark::State& st) {
            int rows = 0;
            for (auto _ : st) {
                dailyreports::DailyReportWindow window(*s->db, firstDay.addDays(3));
                window.findChild<QLineEdit*>(QStringLiteral("Edit1"))->setText(QString::number(s->job));
                window.onJobLeft();
                rows = window.entry().state() == dailyreports::ReportEntry::State::Browsing
                           ? int(window.findChild<ui::StringGrid*>(QStringLiteral("StringAlignGrid1"))
                                     ->cell(8, 500)
                                     .size())
                           : 0;
                window.onEnd();
            }
            if (rows == 0) st.SkipWithError("the day was not listed");
        })->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("DailyReports/printout/" + name).c_str(), [s](benchmark::State& st) {
            size_t pages = 0;
            for (auto _ : st) {
                const auto print = dailyreports::collectReportPrint(*s->db, s->job, firstDay,
                                                                    firstDay.addDays(jobDays), true);
                if (!std::holds_alternative<dailyreports::ReportPrint>(print)) {
                    st.SkipWithError("nothing to print");
                    break;
                }
                const auto& p = std::get<dailyreports::ReportPrint>(print);
                if (p.lines.size() != size_t(jobLines)) {
                    st.SkipWithError("not the job's 5,000 lines");
                    break;
                }
                pages = dailyreports::layoutReportPrint(p, QDateTime(firstDay, QTime(8, 0))).pages.size();
            }
            benchmark::DoNotOptimize(pages);
        })->Unit(benchmark::kMillisecond);
    }
    Collector reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    std::printf("\nRatio big folder / job alone (target: within 3x)\n");
    for (const char* what : {"DailyReports/entryList", "DailyReports/printout"}) {
        const double b = results[std::string(what) + "/big"];
        const double a = results[std::string(what) + "/alone"];
        if (a > 0) std::printf("  %-24s %9.3f ms / %9.3f ms = %6.2fx\n", what, b, a, b / a);
    }
    return 0;
}
