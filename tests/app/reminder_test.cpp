// A reminder as the user writes it: "&Mahnung" on the page "O P", the window "Mahnung schreiben",
// the preview, and the raised levels in the list afterwards.
#include "app/help.h"
#include "fixture.h"
#include "openitems/openitemspage.h"
#include "openitems/openitemwindows.h"
#include "report/preview.h"
#include "store/fieldnames.h"
#include "store/masterdata.h"
#include "store/sidehandle.h"
#include "text/clock.h"
#include "ui/datagrid.h"
#include "ui/datefield.h"
#include "ui/numericedit.h"
#include "ui/qstring_printer.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>

using apptest::Folder;
using apptest::Printing;
using apptest::Window;

namespace {

namespace op = store::openItems;

// O'BRIEN owes 315 (2 Feb), 318 (16 Feb, part paid) and 321 (2 Mar); MEIER owes 316. The first page
// shows MEIER's job.
void fillFolder(Folder& f) {
    // MEIER is added before O'BRIEN; the window's back button is expected below to step from
    // O'BRIEN to MEIER.
    for (const char* key : {"MEIER", "O'BRIEN"})
        f.add(store::handles::customers, [&](dbf::Table& t) {
            t.setText(store::customers::KUNDE, key);
            t.setText(store::customers::ANREDE, "Herrn");
            t.setText(store::customers::NAME1, QStringLiteral("Kunde %1").arg(key));
        });
    // Job 1 belongs to MEIER and is the first record; the test later checks that the jobs table
    // still stands on record 1.
    for (auto [number, key] : {std::pair{1, "MEIER"}, std::pair{2, "O'BRIEN"}})
        f.add(store::handles::jobs, [&](dbf::Table& t) {
            t.setInteger(store::jobs::NR, number);
            t.setText(store::jobs::KUNDE, key);
            t.setText(store::jobs::NAME, QStringLiteral("Auftraggeber %1").arg(key));
            t.setText(store::jobs::TITEL, "N");
        });
    const struct {
        qint64 number;
        const char* key;
        QDate date;
        double amount, paid;
    } items[] = {{315, "O'BRIEN", {2026, 2, 2}, 1190, 0},
                 {316, "MEIER", {2026, 2, 2}, 500, 0},
                 {318, "O'BRIEN", {2026, 2, 16}, 2975, 1000},
                 {321, "O'BRIEN", {2026, 3, 2}, 595, 0}};
    // ROFFEN is the amount less what was paid. For 318 that is 2975 − 1000 = 1975, so O'BRIEN owes
    // 1190 + 1975 + 595 = 3760, the total the reminder window shows.
    for (const auto& i : items)
        f.add(store::handles::openItems, [&](dbf::Table& t) {
            t.setInteger(op::RNR, i.number);
            t.setDate(op::RDAT, i.date);
            t.setText(op::KUNDE, i.key);
            t.setNumber(op::RBETRAG, i.amount);
            t.setNumber(op::RZAHL, i.paid);
            t.setNumber(op::ROFFEN, i.amount - i.paid);
        });
    // The master record is edited and posted in place; MAHN1 gives the first reminder level its
    // letter text.
    dbf::Table& m = store::MasterData(f.db).record();
    m.edit();
    m.setText(store::masterData::FIRMA, "Elektro Muster GmbH");
    m.setText(store::masterData::MAHN1, "Sehr geehrte Damen und Herren,\r\n\r\nbitte zahlen Sie.");
    m.post();
}

// Reads MS through its own SideHandle rather than f.db.op(), whose filter and record position the
// test checks afterwards. The number must exist in the table.
int storedLevel(Folder& f, qint64 number) {
    store::SideHandle t(f.db, store::handles::openItems);
    t->goTo(t.matching(op::RNR, number).front());
    return int(t->integer(op::MS));
}

} // namespace

// FixedClock pins the current time to apptest::today at 10:00, which is why the due date field is
// expected to start on apptest::today.
TEST(ReminderWindow, AReminderFromTheOpenItemsPage) {
    const text::FixedClock clock(QDateTime(apptest::today, QTime(10, 0)));
    Folder f;
    fillFolder(f);
    Window w(f.db);
    Printing p;
    // The open items page is tab 4; the assert stops the test early if the tab order changes.
    w.window->pageControl()->setCurrentIndex(4);
    ASSERT_EQ(w.window->pageControl()->tabText(4), "O P");
    // The jobs table is put on its first record so the test can check afterwards that the reminder
    // did not move it.
    dbf::Table& jobs = f.db.openTable(store::handles::jobs);
    jobs.first();
    auto* reminder = w.find<QPushButton>("BitBtn35");
    EXPECT_EQ(reminder->text(), "&Mahnung");
    ASSERT_TRUE(reminder->isEnabled());

    QStringList previews;
    int pages = 0;
    // The runner answers dialogs in the order they open: first the reminder window, then the
    // preview. Both steps run inside reminder->click().
    p.runner
        .then([&](QDialog& d) {
            EXPECT_EQ(d.objectName(), "TForm16");
            EXPECT_EQ(d.windowTitle(), "Mahnung schreiben");
            auto& window = dynamic_cast<openitems::ReminderWindow&>(d);
            auto* key = d.findChild<QLineEdit*>("Edit1");
            auto* print = d.findChild<QPushButton*>("BitBtn1");
            auto* due = d.findChild<ui::DateField*>("DateTimePicker1");
            auto* grid = d.findChild<ui::DataGrid*>("DBGrid1");
            // Until a customer is chosen, neither printing nor the due date is possible.
            EXPECT_FALSE(print->isEnabled());
            EXPECT_FALSE(due->isEnabled());
            EXPECT_EQ(due->date(), apptest::today);
            EXPECT_EQ(app::helpTopicOf(key), 62) << "F1 shows the reminder's own section";

            // Leaving the field wants the whole key: the beginning alone finds nobody.
            key->setText("o'b");
            window.onCustomerLeft();
            EXPECT_FALSE(print->isEnabled());
            // The search button takes the beginning as typed.
            key->setText("O'B");
            d.findChild<QPushButton*>("BitBtn3")->click();
            EXPECT_EQ(key->text(), "O'BRIEN");
            EXPECT_TRUE(print->isEnabled());
            EXPECT_TRUE(due->isEnabled());
            // The three rows are O'BRIEN's items 315, 318 and 321. The total is shown with a
            // decimal comma.
            EXPECT_EQ(grid->model()->rowCount(), 3);
            EXPECT_EQ(d.findChild<ui::NumericEdit*>("FnpNumericEdit1")->text(), "3760,00");
            // Level 1 is announced because every stored level is still 0.
            EXPECT_EQ(d.findChild<QLabel*>("Label5")->text(), "Gedruckt wird die 1. Mahnung.");
            // Browsing back to MEIER and forward again.
            d.findChild<QPushButton*>("BitBtn5")->click();
            EXPECT_EQ(key->text(), "MEIER");
            EXPECT_EQ(grid->model()->rowCount(), 1);
            d.findChild<QPushButton*>("BitBtn4")->click();
            EXPECT_EQ(key->text(), "O'BRIEN");

            // With 20 Feb as the due date, 315 (2 Feb) and 318 (16 Feb) are dated before it and
            // 321 (2 Mar) is not. Only the first two are raised, as checked after the click.
            due->setDate({2026, 2, 20});
            print->click();
            EXPECT_FALSE(d.isVisible()) << "the window closes after the preview";
        })
        .then([&](QDialog& preview) {
            previews << preview.windowTitle();
            pages = dynamic_cast<report::PreviewWindow&>(preview).pageCount();
            // The levels were raised before the preview shows: printing from it writes nothing.
            EXPECT_EQ(storedLevel(f, 315), 1);
        });
    reminder->click();

    // Exactly two dialogs opened, in this order.
    EXPECT_EQ(p.runner.opened(), (QStringList{"TForm16", "ReportPreview"}));
    EXPECT_EQ(previews, QStringList{"1. Mahnung O'BRIEN"});
    EXPECT_EQ(pages, 1);
    EXPECT_EQ(storedLevel(f, 315), 1);
    EXPECT_EQ(storedLevel(f, 318), 1);
    // 321 lies after the due date, and 316 belongs to MEIER, so both stay at level 0.
    EXPECT_EQ(storedLevel(f, 321), 0);
    EXPECT_EQ(storedLevel(f, 316), 0);
    // The list on the page shows the new levels; its handle is unfiltered on the first record, and
    // the first page's job has not moved.
    dbf::Table& items = f.db.op();
    EXPECT_FALSE(items.filtered());
    EXPECT_EQ(items.recNo(), 1);
    auto* list = w.window->findChild<openitems::OpenItemPage*>()->grid();
    // Column 6 of the first row, item 315, shows the level. The cell text is trimmed before
    // comparing.
    EXPECT_EQ(list->model()->index(0, 6).data().toString().trimmed(), "1");
    EXPECT_EQ(jobs.recNo(), 1);

    // Closed with "Abbrechen" after choosing a customer: nothing raised, the list unfiltered.
    p.runner.then([](QDialog& d) {
        d.findChild<QLineEdit*>("Edit1")->setText("O'BRIEN");
        dynamic_cast<openitems::ReminderWindow&>(d).onCustomerLeft();
        EXPECT_EQ(d.findChild<QLabel*>("Label5")->text(), "Gedruckt wird die 2. Mahnung.");
        d.findChild<QPushButton*>("BitBtn2")->click();
    });
    reminder->click();
    EXPECT_EQ(storedLevel(f, 315), 1);
    EXPECT_FALSE(f.db.op().filtered());
    EXPECT_EQ(f.db.op().recNo(), 1);
    // No dialog opened without a script step.
    EXPECT_EQ(p.runner.unscripted(), 0);
}
