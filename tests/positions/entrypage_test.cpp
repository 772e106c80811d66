// The position entry of the first page as the user works it: a JobView and a PositionEntry side by
// side on a small data folder, with scripted message boxes and scripted modal windows.

#include "customers/fixture.h"
#include "materials/materialwindows.h"
#include "orders/jobpage.h"
#include "positions/entrypage.h"
#include "positions/positionwindows.h"
#include "servicetexts/servicetextwindows.h"
#include "store/fieldnames.h"
#include "text/format.h"
#include "ui/dbfields.h"
#include "ui/modal.h"
#include "ui/numericedit.h"
#include "ui/prompter.h"
#include "ui/stringgrid.h"

#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using namespace positions;

namespace {

// Finds a widget by object name anywhere below w. A missing name is recorded with EXPECT, because
// gtest's ASSERT macros only work in functions that return void, so the null pointer still goes
// back to the caller.
template <class T> T* child(QWidget& w, const char* name) {
    T* c = w.findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(c, nullptr) << name;
    return c;
}

// A mouse click: the button takes the focus (the field left runs its exit handler), then acts.
void click(QWidget& w, const char* name) {
    auto* b = child<QPushButton>(w, name);
    // This ASSERT ends only the helper: a disabled button is reported and not clicked, and the
    // test goes on.
    ASSERT_TRUE(b->isEnabled()) << name;
    QApplication::setActiveWindow(b->window()); // back from a modal window
    b->setFocus();
    b->click();
}

// Types into a line edit as the user does (ASCII only), then leaves it.
void typeAndLeave(QWidget& w, const char* name, const QString& text) {
    auto* e = child<QLineEdit>(w, name);
    QApplication::setActiveWindow(e->window());
    e->setFocus();
    // Selecting all first makes the typed keys replace the field's text instead of adding to it.
    // For example, typing "3" over "1,00" leaves "3".
    e->selectAll();
    QTest::keyClicks(e, text);
    // Clearing the focus is the "leave" that runs the field's exit handler. The checks after each
    // call rely on that handler having run.
    e->clearFocus();
}

// Builds the first page on a fresh data folder. It writes master data with the rates that the
// expected prices come from, customers MEIER and SCHULZ, job 42 of MEIER, material M100 and
// service text L200. Then a JobView and a PositionEntry sharing one JobState go into a window that
// is shown and active. Members are built in declaration order, so each scoped member is set up
// after the scripted object it wraps and is destroyed before it.
struct Page {
    fixture::Folder f;
    // While the scoped members live, message boxes go to prompter and modal windows go to runner.
    // Tests queue answers and dialog scripts on them before the click that opens them.
    store::ScriptedPrompter prompter;
    ui::ScopedPrompter scopedPrompter{prompter};
    ui::ScriptedModalRunner runner;
    ui::ScopedModalRunner scopedRunner{runner};
    orders::JobState state;
    QWidget page;
    // view and entry have page as their Qt parent, so the pointers stay valid as long as page
    // lives.
    orders::JobView* view;
    PositionEntry* entry;

    // titled and measured go straight into the record of job 42. The tests pass "N" or "J" and 0
    // or 1.
    explicit Page(const QString& titled = "N", int measured = 0) {
        dbf::Table& m = f.db.rechnNr();
        m.first();
        m.edit();
        // These rates drive the expected prices. M_KALK 25 % turns a material cost of 10,00 into a
        // sales price of 12,50. GKO_MA 10 % puts the same material at 11,00 with overhead. The
        // calculation window shows LOHN 48 as its field 2.
        m.setNumber(store::masterData::M_KALK, 25);
        m.setNumber(store::masterData::GKO_MA, 10);
        m.setNumber(store::masterData::LOHN, 48);
        m.setNumber(store::masterData::L_KALK, 50);
        m.setNumber(store::masterData::GKO_LO, 25);
        m.setNumber(store::masterData::GKO_VERW, 0);
        m.post();
        f.customer("MEIER", "Hans Meier", "Hauptstr. 1", "12345", "Musterstadt");
        f.customer("SCHULZ", "Eva Schulz", "Ringweg 2", "54321", "Nebenort");
        f.job(42, "MEIER", {.title = titled, .measured = measured});

        dbf::Table& mat = f.db.material();
        mat.append();
        mat.setText(store::materials::MAT_NR, "M100");
        mat.setText(store::materials::TEXT_S, "Kabel");
        mat.setText(store::materials::TEXT_M, "Kabel NYM 3x1,5");
        mat.setText(store::materials::ME, "m");
        mat.setNumber(store::materials::EK_PREIS, 10);
        mat.setNumber(store::materials::VK_PREIS, 0); // no sales price: priced with M_KALK
        mat.post();

        dbf::Table& t = f.db.text();
        t.append();
        t.setText(store::serviceTexts::TEXT_NR, "L200");
        t.setText(store::serviceTexts::ME, "Stk");
        t.setText(store::serviceTexts::SUCH_TEX1, "Steckdose");
        t.setText(store::serviceTexts::TEXT2, "Steckdose setzen");
        // L200 carries its own sales values, so entering it gives a unit price of 36,00 + 3,00 =
        // 39,00 without any master-data rate.
        t.setNumber(store::serviceTexts::LO_VOR, 30);
        t.setNumber(store::serviceTexts::LOHN_EK, 24);
        t.setNumber(store::serviceTexts::LOHN_VK, 36);
        t.setNumber(store::serviceTexts::MAT_EK, 2);
        t.setNumber(store::serviceTexts::MAT_VK, 3);
        t.post();

        auto* layout = new QVBoxLayout(&page);
        view = new orders::JobView(f.db, state, &page);
        entry = new PositionEntry(f.db, state, view, &page);
        layout->addWidget(view);
        layout->addWidget(entry);
        // The page is shown and made active so that focus changes, and with them the fields' exit
        // handlers, take effect during the tests.
        page.show();
        QApplication::setActiveWindow(&page);
    }

    ui::StringGrid& grid() { return *child<ui::StringGrid>(*view, "StringAlignGrid2"); }
    QString field(const char* name) { return child<QLineEdit>(*entry, name)->text(); }
    // Reads the view's yield field, which follows the job's total less its costs.
    double yield() { return child<ui::NumericEdit>(*view, "FnpNumericEdit5")->value(); }
    // Moves the job table's cursor to job 42 and returns the table, so callers read the stored
    // totals of that job. Any earlier cursor position on this table is lost.
    dbf::Table& job() {
        dbf::Table& a = f.db.auftrag();
        a.locate(store::jobs::NR, 42);
        return a;
    }
};

} // namespace

TEST(PositionEntryWindow, EntersPositionsFromAMaterialAndFromServiceTexts) {
    Page s;
    s.view->showJob(42, orders::JobEntry::ByNumber);
    auto* save = child<QPushButton>(*s.entry, "BitBtnPositionSpeichern");
    // With the job shown but no entry started, saving is off and the number field is locked.
    EXPECT_FALSE(save->isEnabled());
    EXPECT_TRUE(child<ui::DbEdit>(*s.entry, "DBEdit9")->isLocked());

    // 1: a material through the search window: TForm53 "&Material", then TForm5 "&Übernahme".
    click(*s.entry, "BitBtnPositionNeu");
    EXPECT_TRUE(s.entry->entering());
    EXPECT_FALSE(s.grid().isEnabled());
    EXPECT_FALSE(child<ui::DbEdit>(*s.entry, "DBEdit9")->isLocked());
    EXPECT_TRUE(child<ui::DbEdit>(*s.entry, "DBEdit10")->isLocked()); // computed, stays locked
    EXPECT_EQ(s.field("DBEdit2"), "1");
    // The two scripts run in the order the windows open. The first presses BitBtn1 in TForm53. The
    // second drives the material search in TForm5 to row 1 and takes that row over.
    s.runner.then([](QDialog& d) { d.findChild<QPushButton*>("BitBtn1")->click(); }).then([](QDialog& d) {
        auto& w = dynamic_cast<materials::MaterialSearchWindow&>(d);
        d.findChild<QLineEdit*>("Edit1")->setText("M100");
        w.searchNumber(true);
        d.findChild<ui::StringGrid*>("StringAlignGrid1")->setRow(1);
        w.chooseRow(1);
        w.takeOverSelected();
    });
    click(*s.entry, "BitBtnSuchen");
    // opened() lists window class names in opening order, which shows that both scripts ran.
    EXPECT_EQ(s.runner.opened(), (QStringList{"TForm53", "TForm5"}));
    EXPECT_EQ(s.field("DBEdit9"), "M100");
    EXPECT_EQ(s.field("DBEdit5"), "m");
    EXPECT_EQ(child<ui::DbMemo>(*s.entry, "DBMemo1")->toPlainText(), "Kabel NYM 3x1,5");
    EXPECT_EQ(s.field("DBEdit7"), "12,50"); // 10,00 cost with 25 %
    EXPECT_EQ(s.field("DBEdit12"), "1,50"); // 12,50 - 11,00 with 10 % overhead
    // Quantity 3 and 30,00 labour. The unit price becomes 12,50 + 30,00 = 42,50.
    typeAndLeave(*s.entry, "DBEdit4", "3");
    typeAndLeave(*s.entry, "DBEdit8", "30");
    EXPECT_EQ(s.field("DBEdit10"), "42,50"); // leaving "+ Lohn" sets the unit price
    click(*s.entry, "BitBtnPositionSpeichern");
    EXPECT_FALSE(s.entry->entering());
    EXPECT_TRUE(s.grid().isEnabled());
    EXPECT_TRUE(child<ui::DbEdit>(*s.entry, "DBEdit9")->isLocked());
    // Row 1, columns 1 to 6: number, empty mark, unit, long text, quantity and unit price.
    EXPECT_EQ(s.grid().rowTexts(1).mid(1, 6),
              (QStringList{"1", "", "m", "Kabel NYM 3x1,5", "3,00", text::money(42.5)}));
    // 3 × 42,50 = 127,50, shown both in the entry and in the view's total.
    EXPECT_EQ(s.field("DBEdit11"), "127,50");
    EXPECT_EQ(child<QLineEdit>(*s.view, "DBEdit25")->text(), "127,50");
    // The yield is the total less the material cost: 127,50 − 3 × 10,00 = 97,50.
    EXPECT_DOUBLE_EQ(s.yield(), 127.5 - 3 * 10);

    // 2: a service text by its number; a wrong mark is refused and the entry goes on.
    click(*s.entry, "BitBtnPositionNeu");
    EXPECT_EQ(s.field("DBEdit2"), "2");
    // Lower-case "l200" still finds L200 and opens no window. The service text fills the unit, the
    // text and the 39,00 unit price, then moves the focus to the quantity.
    typeAndLeave(*s.entry, "DBEdit9", "l200");
    EXPECT_EQ(s.field("DBEdit5"), "Stk");
    EXPECT_EQ(child<ui::DbMemo>(*s.entry, "DBMemo1")->toPlainText(), "Steckdose setzen");
    EXPECT_EQ(s.field("DBEdit10"), "39,00");
    EXPECT_EQ(s.page.focusWidget(), child<QWidget>(*s.entry, "DBEdit4"));
    typeAndLeave(*s.entry, "DBEdit4", "2");
    // The mark is upper-cased on leaving. "X" is refused on save with one notice that names it;
    // the field is cleared and the entry stays open with save still enabled.
    typeAndLeave(*s.entry, "DBEdit3", "x");
    EXPECT_EQ(s.field("DBEdit3"), "X");
    click(*s.entry, "BitBtnPositionSpeichern");
    ASSERT_EQ(s.prompter.notices().size(), 1);
    EXPECT_TRUE(s.prompter.notices()[0].contains("[X]"));
    EXPECT_TRUE(s.entry->entering());
    EXPECT_TRUE(save->isEnabled());
    EXPECT_EQ(s.field("DBEdit3"), "");
    click(*s.entry, "BitBtnPositionSpeichern");
    EXPECT_FALSE(s.entry->entering());
    // Position 2 is in grid row 2. The job total becomes 127,50 + 2 × 39,00 = 205,50.
    EXPECT_EQ(s.grid().cell(1, 2), "2");
    EXPECT_EQ(s.grid().cell(5, 2), "2,00");
    EXPECT_DOUBLE_EQ(s.job().number(store::jobs::G_BETRAG), 127.5 + 78);

    // 3: a service text through TForm53 "&Leistungstext" and TForm56, as an alternative position.
    click(*s.entry, "BitBtnPositionNeu");
    // This time TForm53 gets BitBtn2. The pick window then searches by the prefix "L2" and takes
    // over what it found, L200.
    s.runner.then([](QDialog& d) { d.findChild<QPushButton*>("BitBtn2")->click(); }).then([](QDialog& d) {
        auto& w = dynamic_cast<servicetexts::ServiceTextPickWindow&>(d);
        d.findChild<QLineEdit*>("Edit1")->setText("L2");
        w.searchNumber();
        w.takeOver();
    });
    click(*s.entry, "BitBtnSuchen");
    EXPECT_EQ(s.field("DBEdit9"), "L200");
    EXPECT_EQ(s.page.focusWidget(), child<QWidget>(*s.entry, "DBEdit4"));
    typeAndLeave(*s.entry, "DBEdit4", "5");
    typeAndLeave(*s.entry, "DBEdit3", "A");
    click(*s.entry, "BitBtnPositionSpeichern");
    // Mark "A" is accepted. Row 3 shows a total of 0,00, and its 5 × 39,00 is left out of the job
    // total.
    EXPECT_EQ(s.grid().cell(2, 3), "A");
    EXPECT_EQ(s.grid().cell(5, 3), "0,00");
    EXPECT_DOUBLE_EQ(s.job().number(store::jobs::G_BETRAG), 205.5); // the alternative does not count
    // Every queued script and answer was used, and nothing opened a window or asked a question
    // without one.
    EXPECT_EQ(s.runner.unscripted(), 0);
    EXPECT_EQ(s.prompter.unanswered(), 0) << s.prompter.texts().join(" | ").toStdString();
}

TEST(PositionEntryWindow, CalculationWindowTakesOverItsWorkingValuesAndCancelWritesNothing) {
    Page s;
    s.view->showJob(42, orders::JobEntry::ByNumber);
    click(*s.entry, "BitBtnPositionNeu");
    typeAndLeave(*s.entry, "DBEdit9", "L200"); // AW 30, MAT_EK 2
    typeAndLeave(*s.entry, "DBEdit4", "2");

    // "&Abbrechen" after a change writes nothing.
    s.runner.then([](QDialog& d) {
        auto& w = dynamic_cast<CalculationWindow&>(d);
        w.field(9)->setText("99");
        w.field(9)->setModified(true);
        w.fieldLeft(9);
        d.findChild<QPushButton*>("BitBtnAbbrechen")->click();
    });
    click(*s.entry, "BitBtnKalkulation");
    // The entry keeps L200's material price of 3,00 and labour price of 36,00.
    EXPECT_EQ(s.field("DBEdit7"), "3,00");
    EXPECT_EQ(s.field("DBEdit8"), "36,00");

    // The opening values of the labour example, then a new material net and "&Übernehmen".
    QStringList opening;
    s.runner.then([&opening](QDialog& d) {
        auto& w = dynamic_cast<CalculationWindow&>(d);
        // The fields are read in this order; their expected texts are compared after the window
        // closes.
        for (int n : {1, 2, 3, 4, 6, 5, 33, 7, 9, 10, 12})
            opening << w.field(n)->text();
        // Field 8 is 6,00 as a percentage of 36,00, about 16,67.
        EXPECT_NEAR(w.field(8)->value(), 6.0 / 36 * 100, 0.005);
        // A material net of 4 gives 4 × 1,25 = 5,00 in field 12. Field 18 adds the 36,00 labour.
        w.field(9)->setText("4");
        w.field(9)->setModified(true);
        w.fieldLeft(9);
        EXPECT_EQ(w.field(12)->text(), "5,00");
        EXPECT_EQ(w.field(18)->text(), "41,00"); // 36 + 5
        d.findChild<QPushButton*>("BitBtnUebernehmen")->click();
    });
    click(*s.entry, "BitBtnKalkulation");
    EXPECT_EQ(opening, (QStringList{"30,00", "48,00", "24,00", "0,50", "36,00", "30,00", "30,00", "6,00",
                                    "2,00", "0,25", "2,50"}));
    auto* save = child<QPushButton>(*s.entry, "BitBtnPositionSpeichern");
    EXPECT_TRUE(save->isEnabled());
    // After "&Übernehmen" the focus sits on the save button, so the next step is saving.
    EXPECT_EQ(s.page.focusWidget(), save);
    EXPECT_EQ(s.field("DBEdit7"), "5,00");
    EXPECT_EQ(s.field("DBEdit8"), "36,00");
    EXPECT_EQ(s.field("DBEdit10"), "41,00");
    // 2 × 41,00 = 82,00.
    EXPECT_EQ(s.field("DBEdit11"), "82,00");
    dbf::Table& p = s.f.db.position();
    // The position record holds the working cost values: material 4 and labour 24.
    EXPECT_DOUBLE_EQ(p.number(store::positions::MAT_EK), 4);
    EXPECT_DOUBLE_EQ(p.number(store::positions::LOHN_EK), 24);
    // labour 6,00 + material 5,00 - 4,40 (10 % overhead)
    EXPECT_NEAR(p.number(store::positions::G_MARGE), 6.6, 1e-9);

    click(*s.entry, "BitBtnPositionSpeichern");
    EXPECT_DOUBLE_EQ(s.job().number(store::jobs::G_BETRAG), 82);
    // 82 − 2 × (4 + 24) = 26.
    EXPECT_DOUBLE_EQ(s.yield(), 82 - 2 * (4 + 24));
    // The calculation window is TForm7 both times. The cancelled run counts as opened too.
    EXPECT_EQ(s.runner.opened(), (QStringList{"TForm7", "TForm7"}));
}

TEST(PositionEntryWindow, MeasurementSheetQuantitiesGoIntoThePositions) {
    Page s("N", 1);
    // Two positions of job 42, each with quantity 1, priced at 10 and 4.
    s.f.position(42, 0, 1, {.quantity = 1, .unitPrice = 10});
    s.f.position(42, 0, 2, {.quantity = 1, .unitPrice = 4});
    s.f.position(43, 0, 1, {.quantity = 7, .unitPrice = 1}); // another job: untouched
    dbf::Table& a = s.f.db.aufmass();
    // Appends a measurement line for job 42 at position pos. Sign "+" adds the amount and "-"
    // subtracts it.
    auto line = [&](int pos, double m, const char* sign) {
        a.append();
        a.setInteger(store::measureLines::AUF_NR, 42);
        a.setInteger(store::measureLines::POSITION, pos);
        a.setText(store::measureLines::KZ, "R");
        a.setText(store::measureLines::AUFMASS, QString::number(m));
        a.setNumber(store::measureLines::MENGE, m);
        a.setText(store::measureLines::ME, "m²");
        a.setText(store::measureLines::POS_NEG, sign);
        a.post();
    };
    line(1, 12, "+");
    line(1, 3, "-");
    line(2, 5, "+");
    s.view->showJob(42, orders::JobEntry::ByNumber);
    // Before the sheet is used, position 1 still shows its stored quantity 1,00.
    EXPECT_EQ(s.grid().cell(5, 1), "1,00");

    // "Summe" and "Ertrag" of the page follow the carried quantities while the sheet is still open.
    double yieldInTheSheet = -1;
    // Presses BitBtn6 in the sheet and reads the page's yield while the sheet is still open. That
    // yield is compared afterwards with the stored MARGE.
    s.runner.then([&](QDialog& d) {
        d.findChild<QPushButton*>("BitBtn6")->click();
        yieldInTheSheet = s.yield();
    });
    click(*s.entry, "BitBtnAufmass");
    EXPECT_EQ(s.runner.opened(), QStringList{"TForm9"});
    EXPECT_DOUBLE_EQ(yieldInTheSheet, s.job().number(store::jobs::MARGE));
    // Position 1 gets 12 − 3 = 9 and position 2 gets 5, so the total is 9 × 10 + 5 × 4 = 110.
    EXPECT_DOUBLE_EQ(s.job().number(store::jobs::G_BETRAG), 9 * 10 + 5 * 4);
    // The page shows the measured quantities ("-" lines subtract, as in the printout).
    EXPECT_EQ(s.grid().cell(5, 1), "9,00");
    EXPECT_EQ(s.grid().cell(5, 2), "5,00");

    // The prices follow with the position's save.
    emit s.grid().rowChosen(1);
    click(*s.entry, "BitBtnPositionBearbeiten");
    EXPECT_EQ(s.page.focusWidget(), child<QWidget>(*s.entry, "DBEdit5"));
    // Price 10 at the measured quantity 9 gives 90,00 once the position is saved.
    typeAndLeave(*s.entry, "DBEdit7", "10");
    click(*s.entry, "BitBtnPositionSpeichern");
    EXPECT_EQ(s.field("DBEdit11"), "90,00");
    // A second table on the same file reads job 43 without moving the page's position table. Its
    // quantity 7 shows that the carry-over stayed within job 42.
    dbf::Table other(s.f.db.position().path());
    other.open();
    other.locate(store::positions::AUF_NR, 43);
    EXPECT_DOUBLE_EQ(other.number(store::positions::MENGE), 7);
}

TEST(PositionEntryWindow, InsertingPositionThreeThroughTForm55) {
    Page s;
    // Positions 1 to 3 of job 42, each shown with unit "Stk".
    for (int n = 1; n <= 3; ++n)
        s.f.position(42, 0, n);
    s.view->showJob(42, orders::JobEntry::ByNumber);
    click(*s.entry, "BitBtnPositionNeu");
    // A number of 0 is refused in TForm55 first, then 2 is taken.
    s.runner.then([](QDialog& d) {
        auto& w = dynamic_cast<InsertPositionWindow&>(d);
        auto* n = d.findChild<QLineEdit*>("DBEditPOSITION");
        w.onOk();
        EXPECT_EQ(d.result(), 0);
        n->selectAll();
        QTest::keyClicks(n, "2");
        w.onOk();
    });
    // Answers "Position zwischenfügen ?", which is asked when 0 is typed as the number.
    s.prompter.answer(true);
    typeAndLeave(*s.entry, "DBEdit2", "0");
    EXPECT_EQ(s.prompter.texts(), (QStringList{"Position zwischenfügen ?",
                                               "Sie haben keine neue Positions-Nummer eingegeben..."}));
    EXPECT_TRUE(s.entry->entering());
    EXPECT_EQ(s.field("DBEdit2"), "2");
    typeAndLeave(*s.entry, "DBEdit5", "Std");
    click(*s.entry, "BitBtnPositionSpeichern");
    QStringList numbers;
    for (int r = 1; r <= 4; ++r)
        numbers << s.grid().cell(1, r) + ":" + s.grid().cell(3, r);
    // The new position takes number 2, and the former 2 and 3 move up to 3 and 4.
    EXPECT_EQ(numbers, (QStringList{"1:Stk", "2:Std", "3:Stk", "4:Stk"})); // at its number
}

TEST(PositionEntryWindow, JobButtonsRepriceCopyAndDeleteTheShownJob) {
    Page s("J", 1);
    // Job 42 has title 1 with one position in it: 2 × 12,34.
    s.f.title(42, 1, "Rohbau");
    s.f.position(42, 1, 1, {.quantity = 2, .unitPrice = 12.34});
    s.view->showJob(42, orders::JobEntry::ByNumber);

    // TForm12: 10 % markup, the grid follows; "Übernehmen" writes the marks.
    s.runner.then([](QDialog& d) {
        auto& w = dynamic_cast<JobEditWindow&>(d);
        auto* markup = d.findChild<ui::NumericEdit*>("FnpNumericEditAufschlag");
        markup->setText("10");
        markup->setModified(true);
        w.onRepriceByPercent();
        d.findChild<QCheckBox*>("CheckBoxMwst")->setChecked(true);
        d.findChild<QPushButton*>("BitBtnUebernehmen")->click();
    });
    click(*s.entry, "BitBtnAuftragAendern");
    EXPECT_EQ(s.grid().cell(6, 1), text::money(13.57));
    // The tick is stored as "J" in MWST and shown by the view's CheckBox2.
    EXPECT_EQ(s.job().text(store::jobs::MWST), "J");
    EXPECT_TRUE(child<QCheckBox>(*s.view, "CheckBox2")->isChecked());

    // TForm35: the copy gets customer SCHULZ; the page then shows it.
    s.prompter.answers({true, true}); // "Auftrag 42 kopieren ?", "Kunde SCHULZ übernehmen ?"
    // Typing "schulz" in the customer search shows as "SCHULZ". Leaving the field raises the
    // second queued question, and BitBtn3 finishes the copy.
    s.runner.then([](QDialog& d) {
        QApplication::setActiveWindow(&d);
        auto* search = d.findChild<QLineEdit*>("Edit1");
        search->setFocus();
        QTest::keyClicks(search, "schulz");
        EXPECT_EQ(search->text(), "SCHULZ");
        search->clearFocus(); // leaving the field offers the customer
        d.findChild<QPushButton*>("BitBtn3")->click();
    });
    click(*s.entry, "BitBtnAuftragKopieren");
    // The copy's number is read from the view, which now shows the copy instead of job 42.
    const qint64 copy = qint64(child<ui::NumericEdit>(*s.view, "FnpNumericEdit1")->value());
    EXPECT_NE(copy, 42);
    EXPECT_EQ(s.view->customerLines()[0], "Eva Schulz");
    // The quantity, with three decimals, and the repriced 13,57 come over with the copy.
    EXPECT_EQ(s.grid().cell(5, 1), "2,000");
    EXPECT_EQ(s.grid().cell(6, 1), text::money(13.57));
    dbf::Table& jobs = s.f.db.auftrag();
    ASSERT_TRUE(jobs.locate(store::jobs::NR, copy));
    EXPECT_EQ(jobs.text(store::jobs::KUNDE), "SCHULZ");
    EXPECT_EQ(jobs.text(store::jobs::TITEL), "J");

    // Deleting the copy empties the page and leaves the source.
    s.prompter.answer(true);
    // Deletes the job on show, which is the copy; job 42 remains.
    click(*s.entry, "BitBtnAuftragLoeschen");
    EXPECT_EQ(s.prompter.questions().last(), QString("Auftrag %1 löschen ?").arg(copy));
    EXPECT_EQ(child<ui::NumericEdit>(*s.view, "FnpNumericEdit1")->value(), 0);
    EXPECT_EQ(s.grid().cell(1, 1), "");
    // With no job shown, the delete button turns off.
    EXPECT_FALSE(child<QPushButton>(*s.entry, "BitBtnAuftragLoeschen")->isEnabled());
    EXPECT_FALSE(s.f.db.auftrag().locate(store::jobs::NR, copy));
    EXPECT_TRUE(s.f.db.auftrag().locate(store::jobs::NR, 42));
    EXPECT_EQ(s.runner.opened(), (QStringList{"TForm12", "TForm35"}));
    EXPECT_EQ(s.prompter.unanswered(), 0) << s.prompter.texts().join(" | ").toStdString();
}
