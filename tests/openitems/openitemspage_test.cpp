/*
 * Drives the open-items page and the customer items window through their widgets, found by object
 * name, as a user would. The prompter and the modal runner are replaced by scripted ones for the
 * span of each test: messages and questions are recorded, queued answers are given, and each modal
 * dialog is handed to the callback queued with then() instead of blocking. After each action the
 * checks compare the displayed unpaid total with invoicing::unpaidTotal and check which row
 * buttons are enabled. They also check where the shared op handle stands and whether it is
 * filtered.
 */
#include "fixture.h"
#include "invoicing/booking.h"
#include "openitems/openitemspage.h"
#include "openitems/openitemwindows.h"
#include "ui/datagrid.h"
#include "ui/modal.h"
#include "ui/numericedit.h"
#include "ui/prompter.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

using namespace openitems;

namespace {

// Records a failure naming the widget when the lookup fails, and returns whatever was found, null
// included.
template <class T = QWidget> T* child(QWidget& w, const char* name) {
    T* c = w.findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(c, nullptr) << name;
    return c;
}

// Clicks the grid row that shows this invoice number, as the user does.
void clickItem(ui::DataGrid* grid, qint64 number) {
    auto* model = grid->model();
    for (int r = 0; r < model->rowCount(); ++r) {
        // Column 0 holds the invoice number padded, hence the trim; the click goes to the middle
        // of column 2 of that row, on the viewport, as a mouse would.
        if (model->index(r, 0).data().toString().trimmed() == QString::number(number)) {
            QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(model->index(r, 2)).center());
            return;
        }
    }
    ADD_FAILURE() << "no row for " << number;
}

// Members are built in declaration order, so the scripted prompter and modal runner are installed
// before the page exists and removed only after it is destroyed. The page's unpaid figure is
// seeded from the bookings, because the tests compare it with the recomputed total.
struct Page {
    explicit Page(fixture::Folder& f) : page(f.db) {
        page.setUnpaid(invoicing::unpaidTotal(f.db));
        page.resize(900, 600);
        page.show();
        QApplication::setActiveWindow(&page);
    }
    // BitBtn31, BitBtn32 and BitBtn33, which pay, correct and delete below, must be enabled
    // together; the result tells whether a row counts as chosen.
    bool chosenButtons() {
        const bool pay = child<QPushButton>(page, "BitBtn31")->isEnabled();
        EXPECT_EQ(child<QPushButton>(page, "BitBtn32")->isEnabled(), pay);
        EXPECT_EQ(child<QPushButton>(page, "BitBtn33")->isEnabled(), pay);
        return pay;
    }
    store::ScriptedPrompter prompter;
    ui::ScopedPrompter scopedPrompter{prompter};
    ui::ScriptedModalRunner runner;
    ui::ScopedModalRunner scopedRunner{runner};
    OpenItemPage page;
};

} // namespace

TEST(OpenItemPage, PaymentFromTheListActsOnTheChosenRowOnly) {
    fixture::Folder f;
    Page p(f);
    auto* grid = child<ui::DataGrid>(p.page, "DBGrid1");
    EXPECT_FALSE(p.chosenButtons());
    EXPECT_TRUE(child<QPushButton>(p.page, "BitBtn34")->isEnabled());
    // The fresh folder's open amounts: 119, 238 less 38 paid, 59,50 and the unrounded 119,0119,
    // which counts as 119,01.
    EXPECT_NEAR(p.page.unpaid(), 119 + 200 + 59.5 + 119.01, 1e-9);

    clickItem(grid, 301);
    EXPECT_TRUE(p.chosenButtons());
    // A wrong amount is refused with a message and the window stays; the corrected one is booked.
    p.runner.then([](QDialog& d) {
        EXPECT_EQ(d.objectName(), "TForm15");
        auto* amount = d.findChild<ui::NumericEdit*>("FnpNumericEdit1");
        EXPECT_EQ(amount->text(), "119,00");
        EXPECT_EQ(d.findChild<QLineEdit*>("DBEdit1")->text(), "301");
        amount->setFocus();
        amount->selectAll();
        QTest::keyClicks(amount, "5,0,0");
        QTest::mouseClick(d.findChild<QPushButton*>("BitBtn1"), Qt::LeftButton);
        EXPECT_TRUE(d.isVisible());
        amount->selectAll();
        QTest::keyClicks(amount, "50");
        QTest::mouseClick(d.findChild<QPushButton*>("BitBtn1"), Qt::LeftButton);
    });
    QTest::mouseClick(child<QPushButton>(p.page, "BitBtn31"), Qt::LeftButton);
    EXPECT_EQ(p.prompter.texts(), QStringList{"'5,0,0' ist kein gültiger Betrag."});
    EXPECT_NEAR(p.page.unpaid(), 69 + 200 + 59.5 + 119.01, 1e-9);
    // After a booking the op handle stands on record 1 and no row is chosen, so each later step
    // clicks its row again.
    EXPECT_EQ(f.db.op().recNo(), 1);
    EXPECT_FALSE(p.chosenButtons()) << "the cursor moved: nothing is chosen any more";

    // Accepting the preset amount clears the item; Escape in the window books nothing.
    clickItem(grid, 315);
    // Escape closes the dialog without booking: the total is unchanged and 315 can be chosen
    // again.
    p.runner.then([](QDialog& d) { QTest::keyClick(&d, Qt::Key_Escape); });
    QTest::mouseClick(child<QPushButton>(p.page, "BitBtn31"), Qt::LeftButton);
    EXPECT_NEAR(p.page.unpaid(), 69 + 200 + 59.5 + 119.01, 1e-9);
    clickItem(grid, 315);
    // Accepting the preset open amount clears 315: no record carries its number any more, three
    // rows remain, and the displayed total equals the recomputed one exactly.
    p.runner.then([](QDialog& d) { QTest::mouseClick(d.findChild<QPushButton*>("BitBtn1"), Qt::LeftButton); });
    QTest::mouseClick(child<QPushButton>(p.page, "BitBtn31"), Qt::LeftButton);
    EXPECT_EQ(f.recordOf(315), 0);
    EXPECT_NEAR(p.page.unpaid(), 69 + 200 + 59.5, 1e-9);
    EXPECT_EQ(grid->model()->rowCount(), 3);
    EXPECT_EQ(p.page.unpaid(), invoicing::unpaidTotal(f.db));
}

TEST(OpenItemPage, DeleteAsksAndCorrectionMovesTheTotal) {
    fixture::Folder f;
    Page p(f);
    auto* grid = child<ui::DataGrid>(p.page, "DBGrid1");
    clickItem(grid, 315);
    // Answers are used in order: the first delete is answered No and keeps the item and the chosen
    // row; the second is answered Yes and removes 315.
    p.prompter.answers({false, true});
    QTest::mouseClick(child<QPushButton>(p.page, "BitBtn33"), Qt::LeftButton);
    EXPECT_EQ(p.prompter.questions(), QStringList{"Rechnung 315 löschen ?"});
    EXPECT_NE(f.recordOf(315), 0);
    EXPECT_TRUE(p.chosenButtons()) << "\"Nein\" keeps the row chosen";
    QTest::mouseClick(child<QPushButton>(p.page, "BitBtn33"), Qt::LeftButton);
    EXPECT_EQ(f.recordOf(315), 0);
    EXPECT_FALSE(p.chosenButtons());
    EXPECT_EQ(p.page.unpaid(), invoicing::unpaidTotal(f.db));

    clickItem(grid, 302);
    auto* open = child<QLineEdit>(p.page, "DBEdit6");
    EXPECT_FALSE(open->isEnabled());
    // The correct button enables the open-amount field and BitBtn47, which saves; 302 then goes
    // from 200 to 150,25, and the total becomes 119 + 150,25 + 59,50, since 315 is already
    // deleted.
    QTest::mouseClick(child<QPushButton>(p.page, "BitBtn32"), Qt::LeftButton);
    EXPECT_TRUE(open->isEnabled());
    EXPECT_TRUE(child<QPushButton>(p.page, "BitBtn47")->isEnabled());
    open->setFocus();
    open->selectAll();
    QTest::keyClicks(open, "150,25");
    QTest::mouseClick(child<QPushButton>(p.page, "BitBtn47"), Qt::LeftButton);
    EXPECT_FALSE(open->isEnabled());
    EXPECT_NEAR(p.page.unpaid(), 119 + 150.25 + 59.5, 1e-9);
    EXPECT_EQ(p.page.unpaid(), invoicing::unpaidTotal(f.db));

    // Leaving the page discards a correction.
    clickItem(grid, 302);
    QTest::mouseClick(child<QPushButton>(p.page, "BitBtn32"), Qt::LeftButton);
    open->setFocus();
    open->selectAll();
    QTest::keyClicks(open, "1");
    // leavePage ends the pending edit without saving: the typed 1 is lost and the total still
    // matches the file.
    p.page.leavePage();
    EXPECT_FALSE(f.db.op().editing());
    EXPECT_EQ(p.page.unpaid(), invoicing::unpaidTotal(f.db));
    EXPECT_NEAR(p.page.unpaid(), 119 + 150.25 + 59.5, 1e-9);
}

TEST(CustomerItemsWindow, FindsBrowsesAndAlwaysLeavesTheItemsUnfiltered) {
    fixture::Folder f;
    store::ScriptedPrompter prompter;
    ui::ScopedPrompter scopedPrompter{prompter};
    // The op handle is parked on its last record before each round. Finding it on record 1 after
    // the window closes shows that each way of closing (button, Escape or close box) resets the
    // handle as well as its filter.
    f.db.op().last();
    for (const char* how : {"Abbruch", "Escape", "close box"}) {
        SCOPED_TRACE(how);
        prompter.clear();
        auto window = std::make_unique<CustomerItemsWindow>(f.db);
        window->show();
        auto* key = window->findChild<QLineEdit*>("Edit1");
        auto* sum = window->findChild<ui::NumericEdit*>("FnpNumericEdit1");
        auto* print = window->findChild<QPushButton*>("BitBtn2");
        auto* grid = window->findChild<ui::DataGrid*>("DBGrid1");
        EXPECT_FALSE(print->isEnabled());
        EXPECT_FALSE(window->findChild<QPushButton*>("BitBtn4")->isEnabled());

        key->setText("o'neil");
        window->onCustomerLeft();
        // The typed key is upper-cased before the lookup; O'NEIL's one item shows its open 200,00
        // and enables printing.
        EXPECT_EQ(key->text(), "O'NEIL");
        EXPECT_EQ(sum->text(), "200,00");
        EXPECT_EQ(grid->model()->rowCount(), 1);
        EXPECT_TRUE(print->isEnabled());

        // Stepping runs in key order MEIER, O'NEIL, SCHULZ; past SCHULZ a notice is shown and the
        // window stays on SCHULZ.
        window->onNext();
        EXPECT_EQ(key->text(), "SCHULZ");
        EXPECT_EQ(sum->text(), "0,00");
        EXPECT_EQ(grid->model()->rowCount(), 0);
        window->onNext();
        EXPECT_EQ(prompter.notices(), QStringList{"Datei-Ende erreicht..."});
        EXPECT_EQ(key->text(), "SCHULZ");

        key->setText("meier");
        window->onCustomerLeft();
        EXPECT_EQ(key->text(), "MEIER");
        EXPECT_EQ(grid->model()->rowCount(), 3);
        // 119 + 59,50 + 119,01 = 297,51; MEIER is the first key, so stepping back only gives the
        // notice.
        EXPECT_EQ(sum->text(), "297,51");
        window->onPrevious();
        EXPECT_EQ(prompter.notices().last(), "Datei-Anfang erreicht...");
        EXPECT_EQ(grid->model()->rowCount(), 3);

        // A key nobody has leaves the list as it is.
        key->setText("NIEMAND");
        window->onCustomerLeft();
        EXPECT_EQ(grid->model()->rowCount(), 3);

        if (QLatin1String(how) == QLatin1String("Abbruch"))
            QTest::mouseClick(window->findChild<QPushButton*>("BitBtn3"), Qt::LeftButton);
        else if (QLatin1String(how) == QLatin1String("Escape"))
            QTest::keyClick(window.get(), Qt::Key_Escape);
        else
            window->close();
        EXPECT_FALSE(window->isVisible());
        dbf::Table& op = f.db.op();
        EXPECT_TRUE(op.isOpen());
        EXPECT_FALSE(op.filtered());
        EXPECT_EQ(op.recNo(), 1);
        op.last();
    }
}

TEST(CustomerItemsWindow, PrintShowsTheListInThePreview) {
    fixture::Folder f;
    store::ScriptedPrompter prompter;
    ui::ScopedPrompter scopedPrompter{prompter};
    ui::ScriptedModalRunner runner;
    ui::ScopedModalRunner scopedRunner{runner};
    CustomerItemsWindow window(f.db);
    window.findChild<QLineEdit*>("Edit1")->setText("MEI");
    // Searches by the prefix MEI. Printing must then open exactly one modal, the preview titled
    // with the list; after it the window ends Accepted and the items are unfiltered.
    window.onSearch();
    runner.then([](QDialog& preview) {
        EXPECT_NE(preview.windowTitle().indexOf("Offene-Posten-Liste"), -1);
    });
    window.onPrint();
    EXPECT_EQ(runner.opened().size(), 1u);
    EXPECT_EQ(window.result(), QDialog::Accepted);
    EXPECT_FALSE(f.db.op().filtered());
}

// "Drucken" for a customer without open items says so, prints nothing and keeps the window for
// another customer.
TEST(CustomerItemsWindow, PrintForACustomerWithoutItemsSaysSoAndStays) {
    fixture::Folder f;
    store::ScriptedPrompter prompter;
    ui::ScopedPrompter scopedPrompter{prompter};
    ui::ScriptedModalRunner runner;
    ui::ScopedModalRunner scopedRunner{runner};
    CustomerItemsWindow window(f.db);
    window.show();
    window.findChild<QLineEdit*>("Edit1")->setText("SCHULZ");
    window.onSearch();
    window.onPrint();
    EXPECT_TRUE(runner.opened().empty());
    EXPECT_EQ(prompter.texts(),
              QStringList{"Der Kunde SCHULZ hat keine offenen Rechnungen; es gibt nichts zu drucken."});
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(window.result(), QDialog::Rejected);
}
