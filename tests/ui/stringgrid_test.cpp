#include "qstring_printer.h"
#include "ui/enterkey.h"
#include "ui/modal.h"
#include "ui/stringgrid.h"
#include "ui/widgets.h"

#include <QApplication>
#include <QDialog>
#include <QHeaderView>
#include <QLineEdit>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {

// The positions grid of the first page: 9 columns, 100 rows, whole-row selection, the record number
// in the hidden column 7.
ui::StringGrid* positionsGrid(QWidget* parent) {
    auto* g = new ui::StringGrid(9, 100, parent);
    const struct {
        const char* heading;
        int width;
    } columns[] = {{"Tit", 40},
                   {"Pos", 40},
                   {"A", 20},
                   {"Einh", 80},
                   {"Text", 460},
                   {"          Menge", 100},
                   {"         E-Preis", 100},
                   {"", 0},
                   {"      Geliefert", 100}};
    for (int c = 0; c < 9; ++c)
        g->setColumn(c, QString::fromLatin1(columns[c].heading), columns[c].width);
    g->alignRight({5, 6, 8});
    g->setRowSelect(true);
    return g;
}

TEST(StringGrid, HeadingsInRowZeroDataFromRowOne) {
    QWidget w;
    ui::StringGrid* g = positionsGrid(&w);
    EXPECT_EQ(g->rowCount(), 100);
    EXPECT_EQ(g->columnCount(), 9);
    EXPECT_EQ(g->cell(5, 0), QStringLiteral("          Menge")); // leading blanks kept
    EXPECT_EQ(g->model()->headerData(5, Qt::Horizontal).toString(), QStringLiteral("          Menge"));
    g->setCell(4, 1, QStringLiteral("Mauerwerk"));
    g->setCell(5, 99, QStringLiteral("12,500"));
    EXPECT_EQ(g->cell(4, 1), QStringLiteral("Mauerwerk"));
    EXPECT_EQ(g->item(0, 4)->text(), QStringLiteral("Mauerwerk")); // first data row is the first view row
    EXPECT_EQ(g->cell(5, 99), QStringLiteral("12,500"));
    EXPECT_EQ(g->cell(3, 50), QString());
    EXPECT_EQ(g->cell(12, 3), QString()); // outside: empty, no crash
    EXPECT_EQ(g->rowCount(), 100);
    // Writing below the last row adds the row instead of losing the text.
    g->setCell(0, 100, QStringLiteral("1"));
    EXPECT_EQ(g->rowCount(), 101);
    EXPECT_EQ(g->cell(0, 100), QStringLiteral("1"));
}

TEST(StringGrid, HiddenColumnKeepsTheRecordNumber) {
    QWidget w;
    ui::StringGrid* g = positionsGrid(&w);
    w.show();
    g->setRowTexts(3, {"1", "2", "", "m2", "Putz", "3,000", "12,00", "417", "0,000"});
    EXPECT_EQ(g->cell(7, 3), QStringLiteral("417"));
    EXPECT_EQ(g->columnWidth(7), 0);
    EXPECT_TRUE(g->isColumnHidden(7));
    EXPECT_EQ(g->horizontalHeader()->sectionSize(7), 0);
    EXPECT_EQ(g->columnWidth(4), 460);
    EXPECT_EQ(g->horizontalHeader()->sectionSize(4), 460);
    // Widening it again shows it.
    g->setColumnWidth(7, 30);
    EXPECT_FALSE(g->isColumnHidden(7));
    EXPECT_EQ(g->cell(7, 3), QStringLiteral("417"));
}

// An amount never shows cut off: a right-aligned column grows to it; text columns keep their width.
TEST(StringGrid, FiguresWidenTheirColumnTextsDoNot) {
    QWidget w;
    ui::StringGrid* g = positionsGrid(&w);
    g->setColumnWidth(6, 40);
    w.show();
    const QString amount = QStringLiteral("99.999,99\u00a0€");
    const QString text(200, QLatin1Char('W'));
    g->setRowTexts(1, {"1", "2", "", "m2", text, "3,000", amount, "417", "0,000"});
    EXPECT_GE(g->horizontalHeader()->sectionSize(6), g->fontMetrics().horizontalAdvance(amount));
    EXPECT_EQ(g->columnWidth(6), 40); // the width the window set
    EXPECT_EQ(g->horizontalHeader()->sectionSize(4), 460);
    EXPECT_EQ(g->horizontalHeader()->sectionSize(7), 0);
    // A date is a figure too, in a left-aligned column ("14.12.2…" is no date).
    ui::StringGrid* invoices = new ui::StringGrid(3, 3, &w);
    invoices->setColumn(1, QStringLiteral("Datum"), 40);
    invoices->setRowTexts(1, {"316", "14.12.2026", "1.234,00"});
    EXPECT_GE(invoices->horizontalHeader()->sectionSize(1),
              invoices->fontMetrics().horizontalAdvance("14.12.2026"));
    invoices->setRowTexts(2, {"317", "Anzahlung Bad", ""});
    EXPECT_LT(invoices->horizontalHeader()->sectionSize(1),
              invoices->fontMetrics().horizontalAdvance("Anzahlung Bad"));
}

// A window around a list shows every column: wider than the two thirds of the screen Qt gives a
// window by itself, never wider than the screen.
TEST(StringGrid, DialogsAroundAListShowEveryColumnWithinTheScreen) {
    const QRect room = QApplication::primaryScreen()->availableGeometry();
    for (int total : {room.width() * 3 / 4, room.width() * 2}) {
        SCOPED_TRACE(total);
        QDialog d;
        auto* layout = new QVBoxLayout(&d);
        auto* g = new ui::StringGrid(3, 5, &d);
        for (int c = 0; c < 3; ++c)
            g->setColumn(c, QStringLiteral("Spalte"), total / 3);
        layout->addWidget(g);
        ui::ScriptedModalRunner runner;
        ui::ScopedModalRunner scoped(runner);
        int width = 0;
        runner.then([&width](QDialog& shown) { width = shown.width(); });
        ui::runModal(d);
        EXPECT_LE(width, room.width());
        EXPECT_GE(width, std::min(total, room.width() - 40));
    }
}

TEST(StringGrid, AlignmentPerColumnHeadingsIncluded) {
    QWidget w;
    ui::StringGrid* g = positionsGrid(&w);
    g->setCell(5, 2, QStringLiteral("1,000"));
    g->setCell(4, 2, QStringLiteral("Text"));
    for (int c : {5, 6, 8}) {
        EXPECT_EQ(g->columnAlignment(c), Qt::AlignRight) << c;
        EXPECT_EQ(g->horizontalHeaderItem(c)->textAlignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight)
            << c;
    }
    EXPECT_EQ(g->item(1, 5)->textAlignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight);
    EXPECT_EQ(g->item(1, 4)->textAlignment() & Qt::AlignHorizontal_Mask, Qt::AlignLeft);
    EXPECT_EQ(g->horizontalHeaderItem(4)->textAlignment() & Qt::AlignHorizontal_Mask, Qt::AlignLeft);
    // Alignment set after the cells were filled applies to them as well.
    g->setColumnAlignment(4, Qt::AlignRight);
    EXPECT_EQ(g->item(1, 4)->textAlignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight);
}

TEST(StringGrid, ClearingEmptiesDataRowsAndKeepsHeadingsAndRowCount) {
    QWidget w;
    ui::StringGrid* g = positionsGrid(&w);
    for (int r = 1; r <= 5; ++r)
        g->setRowTexts(r, {QString::number(r), "x", "", "", "t", "", "", QString::number(r * 10)});
    g->clearRow(2);
    EXPECT_EQ(g->rowTexts(2).join(QString()), QString());
    EXPECT_EQ(g->cell(0, 3), QStringLiteral("3"));
    g->clearRows();
    for (int r = 1; r <= 5; ++r)
        EXPECT_EQ(g->rowTexts(r).join(QString()), QString()) << r;
    EXPECT_EQ(g->cell(0, 0), QStringLiteral("Tit"));
    EXPECT_EQ(g->cell(8, 0), QStringLiteral("      Geliefert"));
    EXPECT_EQ(g->rowCount(), 100);
}

TEST(StringGrid, ClickingChoosesTheWholeRow) {
    QWidget w;
    w.resize(1100, 400);
    ui::StringGrid* g = positionsGrid(&w);
    g->resize(1100, 400);
    g->setRowTexts(2, {"1", "3", "", "m", "Zaun", "", "", "99", ""});
    w.show();
    QApplication::setActiveWindow(&w);
    QSignalSpy chosen(g, &ui::StringGrid::rowChosen);
    QSignalSpy clicked(g, &ui::StringGrid::gridCellClicked);
    const QRect cellRect = g->visualRect(g->model()->index(1, 4));
    QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, cellRect.center());
    ASSERT_EQ(chosen.count(), 1);
    EXPECT_EQ(chosen.at(0).at(0).toInt(), 2);
    ASSERT_EQ(clicked.count(), 1);
    EXPECT_EQ(clicked.at(0).at(0).toInt(), 4);
    EXPECT_EQ(clicked.at(0).at(1).toInt(), 2);
    EXPECT_EQ(g->row(), 2);
    EXPECT_TRUE(g->selectionModel()->isRowSelected(1, {})); // the whole row
    EXPECT_EQ(g->cell(7, g->row()), QStringLiteral("99"));
    // The keyboard chooses too; the program's setRow does not.
    QTest::keyClick(g, Qt::Key_Down);
    EXPECT_EQ(g->row(), 3);
    EXPECT_EQ(chosen.count(), 2);
    g->setRow(5);
    EXPECT_EQ(g->row(), 5);
    EXPECT_EQ(chosen.count(), 2);
    g->setRow(0);
    EXPECT_EQ(g->row(), 0);
}

// A list with marks (the blank form's positions, the target sheet's employees): coming into it and
// moving through it never switches a mark, a click or the space bar does. The keyboard chooses a
// row only by moving to it, never by the focus coming in.
TEST(StringGrid, MovingThroughAListLeavesItsMarksAloneSpaceAndClickSwitchThem) {
    ui::EnterKeyFilter::install();
    QWidget w;
    auto* layout = new QVBoxLayout(&w);
    auto* address = new QLineEdit(&w);
    ui::StringGrid* g = ui::makeListGrid(&w, QStringLiteral("StringAlignGrid1"), 3, 6);
    auto* after = new QLineEdit(&w);
    layout->addWidget(address);
    layout->addWidget(g);
    layout->addWidget(after);
    for (int r = 1; r <= 5; ++r)
        g->setRowTexts(r, {QString::number(r), QStringLiteral("Position %1").arg(r), QString()});
    w.resize(500, 400);
    w.show();
    QApplication::setActiveWindow(&w);
    QSignalSpy toggled(g, &ui::StringGrid::rowToggled);
    QSignalSpy chosen(g, &ui::StringGrid::rowChosen);

    address->setFocus();
    QTest::keyClick(address, Qt::Key_Return); // Enter moves into the list
    ASSERT_EQ(QApplication::focusWidget(), g);
    for (Qt::Key key : {Qt::Key_Down, Qt::Key_Down, Qt::Key_Up, Qt::Key_PageDown})
        QTest::keyClick(g, key);
    QTest::keyClick(g, Qt::Key_Home, Qt::ControlModifier);
    QTest::keyClick(g, Qt::Key_Down);
    EXPECT_EQ(toggled.count(), 0);
    EXPECT_EQ(chosen.count(), 6); // each move chose its row, the focus coming in none
    QTest::keyClick(g, Qt::Key_Space);
    ASSERT_EQ(toggled.count(), 1);
    EXPECT_EQ(toggled.at(0).at(0).toInt(), 2);
    QTest::keyClick(g, Qt::Key_Return); // Enter moves on and marks nothing
    EXPECT_EQ(QApplication::focusWidget(), after);
    EXPECT_EQ(toggled.count(), 1);
    QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, g->visualRect(g->model()->index(3, 1)).center());
    ASSERT_EQ(toggled.count(), 2);
    EXPECT_EQ(toggled.at(1).at(0).toInt(), 4);
    QTest::keyClick(address, Qt::Key_Tab, Qt::ShiftModifier);
    EXPECT_EQ(toggled.count(), 2);
}

} // namespace
