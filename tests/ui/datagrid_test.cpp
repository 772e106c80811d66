/*
 * Tests `ui::DataGrid` and its model, `ui::Navigator` and `store::walkToRecord` over a
 * `dbf::Table` handle. The grid shows the handle's current order and filter, and it picks up
 * posted records without calls on the grid. A click moves the handle, while moving the handle
 * moves the current row. Large tables are fetched only as far as needed. The fixture installs a
 * scripted prompter, so tests can check that no message was shown.
 */
#include "dbf/table.h"
#include "qstring_printer.h"
#include "support/tempdir.h"
#include "store/sidehandle.h"
#include "ui/datagrid.h"
#include "ui/displayformat.h"
#include "ui/navigator.h"
#include "ui/prompter.h"
#include "ui/stringgrid.h"

#include <QApplication>
#include <QHeaderView>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

// Personnel records entered out of name order: NR, NAME, LOHN.
class GridOverHandle : public ::testing::Test {
protected:
    // Builds a fresh dBase III file whose record order is Zander, Albers, Maier, Berger. The NAME
    // order is defined but not selected, so rows first appear in record order. The "0.00" display
    // format makes LOHN read "18,50".
    void SetUp() override {
        path = dir.file(QStringLiteral("PERSONAL.dbf"));
        dbf::Table::create(path,
                           {dbf::numField("NR", 4), dbf::charField("NAME", 30), dbf::numField("LOHN", 12, 6)},
                           dbf::TableLevel::DBase3);
        table.setPath(path);
        table.open();
        const struct {
            int nr;
            const char* name;
            double lohn;
        } people[] = {{1, "Zander", 18.5}, {2, "Albers", 21.0}, {3, "Maier", 19.75}, {4, "Berger", 17.0}};
        for (const auto& p : people) {
            table.append();
            table.setInteger("NR", p.nr);
            table.setText("NAME", QString::fromLatin1(p.name));
            table.setNumber("LOHN", p.lohn);
            table.post();
        }
        table.defineOrder("NAME", "NAME");
        table.first();
        ui::setDisplayFormat(table, "LOHN", "0.00");
    }

    // Reads the display texts of the rows the model holds now, so with lazy fetching it sees only
    // rows fetched so far.
    static QStringList column(const ui::DataGrid& grid, int c) {
        QStringList texts;
        for (int r = 0; r < grid.model()->rowCount(); ++r)
            texts << grid.model()->index(r, c).data().toString();
        return texts;
    }

    testsupport::TempDir dir;
    QString path;
    dbf::Table table;
    // `installPrompter` is declared after `prompter`, so the prompter exists when it is installed
    // and outlives the installation, since members are destroyed in reverse order.
    store::ScriptedPrompter prompter;
    ui::ScopedPrompter installPrompter{prompter};
};

// A column entry gives field, title, optional width and alignment; a width of -1 is passed for
// NAME.
TEST_F(GridOverHandle, ShowsTheListedColumnsInTheHandlesOrderAndFilter) {
    ui::DataGrid grid;
    grid.setColumns(
        {{"NR", "Nr.", 28, Qt::AlignRight}, {"NAME", "Name", -1}, {"LOHN", "Std.Lohn", 65, Qt::AlignRight}});
    grid.setTable(&table);
    grid.resize(400, 300);
    grid.show();
    ASSERT_EQ(grid.model()->columnCount(), 3);
    EXPECT_EQ(grid.model()->headerData(2, Qt::Horizontal).toString(), QStringLiteral("Std.Lohn"));
    // Only the horizontal bits are compared, since the model may add vertical alignment flags.
    EXPECT_EQ(grid.model()->headerData(2, Qt::Horizontal, Qt::TextAlignmentRole).value<Qt::Alignment>() &
                  Qt::AlignHorizontal_Mask,
              Qt::AlignRight);
    EXPECT_EQ(grid.columnWidth(0), 28);
    EXPECT_EQ(grid.columnWidth(2), 65);
    EXPECT_EQ(column(grid, 1), QStringList({"Zander", "Albers", "Maier", "Berger"}));
    EXPECT_EQ(column(grid, 2), QStringList({"18,50", "21,00", "19,75", "17,00"}));
    EXPECT_EQ(grid.model()->index(0, 2).data(Qt::TextAlignmentRole).value<Qt::Alignment>() &
                  Qt::AlignHorizontal_Mask,
              Qt::AlignRight);

    table.selectOrder("NAME");
    table.first();
    EXPECT_EQ(column(grid, 1), QStringList({"Albers", "Berger", "Maier", "Zander"}));
    // Berger, at 17,00, is the only one left out by "LOHN > 18".
    table.setFilter("LOHN > 18");
    table.setFiltered(true);
    table.first();
    EXPECT_EQ(column(grid, 1), QStringList({"Albers", "Maier", "Zander"}));
    table.setFiltered(false);
    table.first();
    // With the filter off, the rows stay in NAME order: Albers 2, Berger 4, Maier 3, Zander 1.
    EXPECT_EQ(column(grid, 0), QStringList({"2", "4", "3", "1"}));

    // A posted change and a new record appear.
    table.append();
    table.setInteger("NR", 5);
    table.setText("NAME", "Carstens");
    table.post();
    // The posted record appears in its place in the selected order.
    EXPECT_EQ(column(grid, 1), QStringList({"Albers", "Berger", "Carstens", "Maier", "Zander"}));
}

// Checks that a filter built with `Filter::equals` on a value containing a quote still matches.
// The empty prompter log shows that no message was raised on the way.
TEST_F(GridOverHandle, FollowsATypedFilterOnAValueWithAQuote) {
    table.append();
    table.setInteger("NR", 5);
    table.setText("NAME", "O'Neil");
    table.post();
    ui::DataGrid grid;
    grid.setColumns({{"NAME", "Name", 120}});
    grid.setTable(&table);
    table.setFilter(dbf::Filter::equals("NAME", QStringLiteral("O'Neil")));
    table.setFiltered(true);
    table.first();
    EXPECT_EQ(column(grid, 0), QStringList{QStringLiteral("O'Neil")});
    EXPECT_TRUE(prompter.entries().empty());
}

// Without `setColumns`, headers are the field names, and closing the handle leaves no rows.
TEST_F(GridOverHandle, NoColumnsListedShowsEveryFieldInTableOrder) {
    ui::DataGrid grid;
    grid.setTable(&table);
    ASSERT_EQ(grid.model()->columnCount(), 3);
    EXPECT_EQ(grid.model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("NR"));
    EXPECT_EQ(grid.model()->headerData(2, Qt::Horizontal).toString(), QStringLiteral("LOHN"));
    table.close();
    EXPECT_EQ(grid.model()->rowCount(), 0);
}

// Expects exactly one `recordChosen` for the click on the third row (Maier), with the handle left
// in Browse state.
TEST_F(GridOverHandle, ClickingARowMovesTheHandleAndTheHandleMovesTheRow) {
    ui::DataGrid grid;
    grid.setRowSelect(true);
    grid.setColumns({{"NR", "Nr.", 40}, {"NAME", "Name", 120}});
    grid.setTable(&table);
    grid.resize(300, 300);
    grid.show();
    QApplication::setActiveWindow(&grid);
    QSignalSpy chosen(&grid, &ui::DataGrid::recordChosen);
    EXPECT_EQ(grid.currentIndex().row(), 0);
    const QRect third = grid.visualRect(grid.model()->index(2, 1));
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, third.center());
    EXPECT_EQ(chosen.count(), 1);
    EXPECT_EQ(table.text("NAME"), QStringLiteral("Maier"));
    EXPECT_EQ(table.state(), dbf::State::Browse);
    // Moving the handle moves the current row, and that is no choice of the user.
    table.last();
    EXPECT_EQ(grid.currentIndex().row(), 3);
    EXPECT_EQ(grid.selectionModel()->selectedRows().size(), 1);
    EXPECT_EQ(chosen.count(), 1);
    // The handle keeps working: the next record after the clicked one follows the order.
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {},
                      grid.visualRect(grid.model()->index(1, 0)).center());
    // Row 1 is Albers. With no order selected, next goes to record 3, Maier.
    table.next();
    EXPECT_EQ(table.text("NAME"), QStringLiteral("Maier"));
}

// Brings the table to 3004 records, so that showing the grid must not fetch every row.
TEST_F(GridOverHandle, LargeTableOpensWithoutReadingEveryRecord) {
    for (int i = 0; i < 3000; ++i) {
        table.append();
        table.setInteger("NR", 100 + i);
        table.setText("NAME", QStringLiteral("N%1").arg(i, 5, 10, QLatin1Char('0')));
        table.post();
    }
    table.first();
    ui::DataGrid grid;
    grid.setTable(&table);
    grid.resize(300, 200);
    grid.show();
    QApplication::processEvents();
    EXPECT_LT(grid.model()->rowCount(), 3004);
    // Going to the last record fetches as far as needed to show it.
    table.last();
    // `recordAt` maps the current row to a record number, which must equal the handle's.
    EXPECT_EQ(grid.gridModel()->recordAt(grid.currentIndex().row()), table.recNo());
    EXPECT_EQ(grid.model()->rowCount(), 3004);
}

// The buttons are found by object name. Expects four `moved` emissions (next, last, prior, first),
// the last carrying `Button::First`.
TEST_F(GridOverHandle, NavigatorMovesAndDisablesWhatCannotMove) {
    ui::Navigator nav;
    nav.setTable(&table);
    QSignalSpy moved(&nav, &ui::Navigator::moved);
    auto* first = nav.findChild<QToolButton*>("first");
    auto* prior = nav.findChild<QToolButton*>("prior");
    auto* next = nav.findChild<QToolButton*>("next");
    auto* last = nav.findChild<QToolButton*>("last");
    ASSERT_TRUE(first && prior && next && last);
    table.first();
    EXPECT_FALSE(first->isEnabled());
    EXPECT_FALSE(prior->isEnabled());
    EXPECT_TRUE(next->isEnabled());
    next->click();
    EXPECT_EQ(table.text("NAME"), QStringLiteral("Albers"));
    EXPECT_TRUE(prior->isEnabled());
    last->click();
    EXPECT_EQ(table.text("NAME"), QStringLiteral("Berger"));
    EXPECT_FALSE(next->isEnabled());
    EXPECT_FALSE(last->isEnabled());
    EXPECT_EQ(table.text("NAME"), QStringLiteral("Berger"));
    // A record being changed is posted by the move.
    table.edit();
    table.setText("NAME", "Bergmann");
    // Expects the move to post the edit, since Bergmann is later found at the last record.
    prior->click();
    EXPECT_EQ(table.state(), dbf::State::Browse);
    EXPECT_EQ(table.text("NAME"), QStringLiteral("Maier"));
    first->click();
    EXPECT_EQ(table.text("NAME"), QStringLiteral("Zander"));
    EXPECT_EQ(moved.count(), 4);
    EXPECT_EQ(moved.last().at(0).value<ui::Navigator::Button>(), ui::Navigator::Button::First);
    table.last();
    EXPECT_EQ(table.text("NAME"), QStringLiteral("Bergmann"));
    table.close();
    // A closed table disables the buttons.
    EXPECT_FALSE(first->isEnabled());
    EXPECT_FALSE(last->isEnabled());
}

// `walkToRecord` steps through the filtered NAME order. Record 3 is reached. Record 4 lies outside
// the filter, so the walk ends false with the table at eof.
TEST_F(GridOverHandle, WalkToRecordFindsAGridRowsRecordWithinTheFilter) {
    table.selectOrder("NAME");
    table.setFilter("LOHN > 18");
    table.setFiltered(true);
    EXPECT_TRUE(store::walkToRecord(table, 3));
    EXPECT_EQ(table.text("NAME"), QStringLiteral("Maier"));
    EXPECT_FALSE(store::walkToRecord(table, 4)); // Berger is outside the filter
    EXPECT_TRUE(table.eof());
}

} // namespace
