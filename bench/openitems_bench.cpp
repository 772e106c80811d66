// The page "O P" on the big data folder (200,000 open items, bigfolder.h) against the demo firm's
// folder: opening the page (the list over every item), a payment booked from it with the list read
// again, and "Offene Rechnungen Kunde" finding the customer with 1,000 items among them, filtering
// and summing them. None of this may walk every item, so the ratio big/demo stays small (target:
// within 3x). The sum over all items, read once at start, is measured for comparison.

#include "collector.h"
#include "bigfolder.h"
#include "demo/demo.h"
#include "invoicing/booking.h"
#include "openitems/openitemfile.h"
#include "openitems/openitemspage.h"
#include "openitems/openitemwindows.h"
#include "store/database.h"
#include "ui/datagrid.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QLineEdit>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <map>
#include <memory>

namespace {

struct Subject {
    std::unique_ptr<store::Database> db;
    int paidRecord = 0; // an item of the customer with 1,000 items
};

using benchsupport::Collector;
using benchsupport::results;

int lastItemOf(store::Database& db, const QString& key) {
    dbf::Table& op = db.op();
    int found = 0;
    for (op.first(); !op.eof(); op.next())
        if (op.text("KUNDE") == key && op.number("ROFFEN") > 1) found = op.recNo();
    op.first();
    return found;
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);

    using namespace benchfolder;
    const QString big = QDir(root()).filePath("big");
    ensureBig(big);
    const QString demo = QDir(root()).filePath("demo-openitems");
    QDir(demo).removeRecursively();
    demo::writeDemo(demo);

    Subject bigSubject, demoSubject;
    bigSubject.db = std::make_unique<store::Database>(big);
    bigSubject.db->open();
    bigSubject.db->openAll();
    demoSubject.db = std::make_unique<store::Database>(demo);
    demoSubject.db->open();
    demoSubject.db->openAll();
    addOpenItemsCustomer(*demoSubject.db, 100000, 100000);
    for (Subject* s : {&bigSubject, &demoSubject}) {
        s->paidRecord = lastItemOf(*s->db, openItemsCustomer);
        if (s->paidRecord == 0) {
            std::fprintf(stderr, "The customer with open items is missing.\n");
            return 1;
        }
    }

    for (Subject* s : {&demoSubject, &bigSubject}) {
        const std::string name = s == &bigSubject ? "big" : "demo";
        benchmark::RegisterBenchmark(("OpenItems/openPage/" + name).c_str(), [s](benchmark::State& st) {
            for (auto _ : st) {
                openitems::OpenItemPage page(*s->db);
                page.resize(1000, 700);
                page.show();
                QApplication::processEvents();
                benchmark::DoNotOptimize(page.grid()->model()->rowCount());
            }
        })->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("OpenItems/payment/" + name).c_str(), [s](benchmark::State& st) {
            openitems::OpenItemPage page(*s->db);
            page.resize(1000, 700);
            page.show();
            QApplication::processEvents();
            double amount = 1;
            for (auto _ : st) {
                // One euro paid and taken back by turns, so the item stays open.
                const openitems::Change c = openitems::bookPayment(*s->db, s->paidRecord, amount);
                page.addUnpaid(c.unpaidDelta);
                page.grid()->gridModel()->reload();
                QApplication::processEvents();
                amount = -amount;
            }
        })->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("OpenItems/customer1000/" + name).c_str(), [s](benchmark::State& st) {
            for (auto _ : st) {
                openitems::CustomerItemsWindow window(*s->db);
                window.show();
                window.findChild<QLineEdit*>(QStringLiteral("Edit1"))->setText(QStringLiteral("o'posten"));
                window.onCustomerLeft();
                QApplication::processEvents();
                window.reject();
                benchmark::DoNotOptimize(window.customer().has_value());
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

    std::printf("\nRatio big folder / demo folder (target for the page, the payment and the customer: within 3x)\n");
    for (const char* what :
         {"OpenItems/openPage", "OpenItems/payment", "OpenItems/customer1000", "UnpaidTotal/atStart"}) {
        const double b = results[std::string(what) + "/big"];
        const double d = results[std::string(what) + "/demo"];
        if (d > 0) std::printf("  %-24s %9.3f ms / %9.3f ms = %6.2fx\n", what, b, d, b / d);
    }
    return 0;
}
