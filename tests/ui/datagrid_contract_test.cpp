#include "dbf/table.h"
#include "gridmodelchecker.h"
#include "qstring_printer.h"
#include "store/prompter.h"
#include "support/tempdir.h"
#include "ui/datagrid.h"
#include "ui/displayformat.h"
#include "ui/prompter.h"

#include <QApplication>
#include <functional>
#include <gtest/gtest.h>

namespace {

// More records than one fetch brings (256), so that the rows come in several batches. The test
// states its own file: the grid knows handles, not the firm's tables.
constexpr int recordCount = 700;

class GridModelContract : public ::testing::Test {
protected:
    void SetUp() override {
        path = dir.file(QStringLiteral("LISTE.DBF"));
        dbf::Table::create(path,
                           {dbf::numField("NR", 6), dbf::charField("NAME", 30), dbf::numField("LOHN", 12, 6),
                            dbf::charField("GRUPPE", 2), dbf::memoField("NOTIZ")},
                           dbf::TableLevel::DBase3);
        table.setPath(path);
        table.open();
        for (int i = 1; i <= recordCount; ++i) {
            table.append();
            table.setInteger("NR", i);
            // Names out of record order, so that an order moves the rows.
            table.setText("NAME", QStringLiteral("Name %1").arg((i * 37) % recordCount, 4, 10, QChar('0')));
            table.setNumber("LOHN", 15 + (i % 9) * 0.25);
            table.setText("GRUPPE", QString::number(i % 3));
            // A memo of two lines: the grid shows the first.
            table.setText("NOTIZ", QStringLiteral("Zeile eins von %1\r\nZeile zwei").arg(i));
            table.post();
        }
        table.defineOrder("NAME", "NAME");
        table.first();
        ui::setDisplayFormat(table, "LOHN", "0.00");
    }

    // Asks for rows as a view scrolling to the end does, until the model has no more.
    static void fetchAll(ui::DataGridModel& model) {
        for (int guard = 0; model.canFetchMore(QModelIndex()) && guard < recordCount; ++guard)
            model.fetchMore(QModelIndex());
    }

    testsupport::TempDir dir;
    QString path;
    dbf::Table table;
    store::ScriptedPrompter prompter;
    ui::ScopedPrompter installPrompter{prompter};
};

// The model on its own, as a view without a window uses it: empty after the reset, then batch by
// batch, each announced as appended rows, until every record is a row.
TEST_F(GridModelContract, RowsComeInAnnouncedBatchesUntilEveryRecordIsARow) {
    ui::DataGridModel model;
    testsupport::GridModelChecker checker(&model);
    model.setColumns({{"NR", "Nr."}, {"NAME", "Name"}, {"LOHN", "Lohn"}, {"NOTIZ", "Notiz"}});
    model.setTable(&table);
    EXPECT_EQ(model.rowCount(), 0);
    EXPECT_TRUE(model.canFetchMore(QModelIndex()));
    int batches = 0;
    while (model.canFetchMore(QModelIndex()) && batches < recordCount) {
        const int before = model.rowCount();
        model.fetchMore(QModelIndex());
        if (model.rowCount() > before) ++batches;
    }
    EXPECT_GT(batches, 1);
    EXPECT_EQ(model.rowCount(), recordCount);
    checker.checkNow();
    EXPECT_EQ(checker.problems(), QStringList());
}

// Every change the program makes while a grid shows a handle: new filter or order, a record
// appended, edited or deleted through the handle, the grid scrolled to the end. After each the
// rows must be the records the handle shows, announced as the view expects.
TEST_F(GridModelContract, RowsFollowTheHandleThroughEveryChangeTheProgramMakes) {
    const struct {
        const char* name;
        std::function<void(dbf::Table&)> change;
    } cases[] = {
        {"nothing changed", [](dbf::Table&) {}},
        {"filter set",
         [](dbf::Table& t) {
             t.setFilter(dbf::Filter::equals("GRUPPE", QStringLiteral("1")));
             t.setFiltered(true);
             t.first();
         }},
        {"filter set and switched off again",
         [](dbf::Table& t) {
             t.setFilter(dbf::Filter::equals("GRUPPE", QStringLiteral("2")));
             t.setFiltered(true);
             t.first();
             t.setFiltered(false);
             t.first();
         }},
        {"order selected",
         [](dbf::Table& t) {
             t.selectOrder("NAME");
             t.first();
         }},
        {"order given up",
         [](dbf::Table& t) {
             t.selectOrder("NAME");
             t.first();
             t.selectOrder(QString());
             t.first();
         }},
        {"record appended",
         [](dbf::Table& t) {
             t.append();
             t.setInteger("NR", recordCount + 1);
             t.setText("NAME", QStringLiteral("Aaron"));
             t.post();
         }},
        {"record edited",
         [](dbf::Table& t) {
             t.goTo(5);
             t.edit();
             t.setText("NAME", QStringLiteral("Geändert"));
             t.setNumber("LOHN", 99.5);
             t.post();
         }},
        {"record deleted",
         [](dbf::Table& t) {
             t.goTo(3);
             t.deleteRecord();
         }},
        {"record deleted in an order and a filter",
         [](dbf::Table& t) {
             t.selectOrder("NAME");
             t.setFilter(dbf::Filter::equals("GRUPPE", QStringLiteral("0")));
             t.setFiltered(true);
             t.first();
             t.next();
             t.deleteRecord();
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        table.close();
        SetUp(); // a fresh file and handle for each case
        {
            ui::DataGrid grid;
            grid.setColumns({{"NR", "Nr.", 40}, {"NAME", "Name"}, {"LOHN", "Lohn", 60}, {"NOTIZ", "Notiz"}});
            testsupport::GridModelChecker checker(grid.gridModel());
            grid.setTable(&table);
            grid.resize(500, 300);
            grid.show();
            QApplication::processEvents();
            c.change(table);
            QApplication::processEvents();
            checker.checkNow();
            // Then the user scrolls to the end.
            fetchAll(*grid.gridModel());
            grid.scrollToBottom();
            QApplication::processEvents();
            checker.checkNow();
            EXPECT_EQ(checker.problems().mid(0, 5), QStringList())
                << checker.problems().size() << " problems";
        }
    }
}

} // namespace
