/*
 * Drives the job page (JobView) and its dialogs through real Qt widgets looked up by object name.
 * A scripted prompter answers the yes/no questions, and a scripted modal runner plays one queued
 * script per dialog it opens. The Office fixture seeds two customers, job 1 of MEIER with two
 * positions, job 2 under another customer key, and a counter of 10, so the next created job is 11.
 * Each test installs the prompter and the runner through scoped guards before it builds the view,
 * queues answers and dialog scripts, triggers one action, then checks JobState, signals, widgets
 * and the stored records.
 */
#include "customers/customerwindows.h"
#include "customers/fixture.h"
#include "orders/jobpage.h"
#include "orders/jobwindows.h"
#include "store/fieldnames.h"
#include "ui/modal.h"
#include "ui/numericedit.h"
#include "ui/prompter.h"
#include "ui/qstring_printer.h"
#include "ui/stringgrid.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

using namespace orders;
using fixture::Folder;

namespace {

// A missing name is recorded as a non-fatal failure naming the widget, and the pointer is still
// returned, so it may be null.
template <class T> T* child(QObject& w, const char* name) {
    T* c = w.findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(c, nullptr) << name;
    return c;
}

// ASSERT_TRUE returns from this void helper on failure, so a disabled button is reported and never
// clicked.
void click(QObject& w, const char* name) {
    auto* b = child<QPushButton>(w, name);
    ASSERT_TRUE(b->isEnabled()) << name;
    QTest::mouseClick(b, Qt::LeftButton);
}

// The counter of 10 is why every new job in these tests gets number 11. "OHNE NAME" has an empty
// name and drives the test of the unprepared page. Job 1 with positions 2 × 5 and 1 × 7 gives the
// displayed sum 17,00.
struct Office : Folder {
    Office() {
        customer("MEIER", "Hans Meier", "Lindenweg 4", "34117", "Kassel");
        customer("OHNE NAME", "", "Feldweg 2", "34000", "Dorf");
        job(1, "MEIER", {.object = "Altbau"});
        position(1, 0, 1, {.quantity = 2, .unitPrice = 5});
        position(1, 0, 2, {.quantity = 1, .unitPrice = 7});
        job(2, "ANDERER");
        setCounter(10);
    }
};

} // namespace

TEST(JobWindows, CreateAJobTitleItLoadBrowseAndSearchIt) {
    Office f;
    store::ScriptedPrompter prompter;
    ui::ScopedPrompter scopedPrompter(prompter);
    ui::ScriptedModalRunner runner;
    ui::ScopedModalRunner scopedRunner(runner);
    JobState state;
    JobView view(f.db, state);
    view.show();
    // With no job loaded yet, browsing (SpeedButton1) and the titles button (BitBtn7) start
    // disabled.
    EXPECT_FALSE(child<QPushButton>(view, "SpeedButton1")->isEnabled());
    EXPECT_FALSE(child<QPushButton>(view, "BitBtn7")->isEnabled());

    // "&Neuer Auftrag": find the customer in TForm4, take it, fill the job and take it over.
    prompter.answers({true, true});
    // The script runs inside TForm4. Lowercase "meier" reads back as "MEIER", so the search field
    // upper-cases its input. Return fills the grid, whose row 1, column 0 holds the key. CheckBox2
    // marks the job as titled, and BitBtn3 takes the job over.
    runner.then([](QDialog& d) {
        auto* search = child<QLineEdit>(d, "Edit1");
        QTest::keyClicks(search, "meier");
        EXPECT_EQ(search->text(), "MEIER");
        QTest::keyClick(search, Qt::Key_Return);
        EXPECT_EQ(child<ui::StringGrid>(d, "StringAlignGrid1")->cell(0, 1), "MEIER");
        QTest::keyClicks(child<QLineEdit>(d, "DBEdit1"), "Neubau");
        child<QCheckBox>(d, "CheckBox2")->setChecked(true);
        click(d, "BitBtn3");
    });
    // The spy must see exactly one newJobPrepared, emitted only when the page is prepared for the
    // new job.
    QSignalSpy prepared(&view, &JobView::newJobPrepared);
    click(view, "BitBtn2");
    EXPECT_EQ(runner.opened(), QStringList({"TForm4"}));
    EXPECT_EQ(prompter.questions(), QStringList({"Neuen Auftrag anlegen?", "Kunde MEIER übernehmen ?"}));
    ASSERT_EQ(prepared.size(), 1);
    // A titled new job starts at title 1 and position 1. The ticked CheckBox2 of the dialog shows
    // up as CheckBox3 on the page and as TITEL "J" in the record.
    EXPECT_EQ(state.jobNumber, 11);
    EXPECT_EQ(state.titleNumber, 1);
    EXPECT_EQ(state.nextPosition, 1);
    EXPECT_TRUE(state.titled());
    EXPECT_EQ(child<QLineEdit>(view, "FnpNumericEdit1")->text(), "11");
    // The customer block is name, street, then postcode and city joined on one line.
    EXPECT_EQ(view.customerLines(), QStringList({"Hans Meier", "Lindenweg 4", "34117 Kassel"}));
    EXPECT_TRUE(child<QCheckBox>(view, "CheckBox3")->isChecked());
    EXPECT_TRUE(child<QPushButton>(view, "BitBtn7")->isEnabled());
    // After the dialog closes, the job handle still stands on the new record, so its fields can be
    // read directly.
    dbf::Table& jobs = f.db.auftrag();
    EXPECT_EQ(jobs.integer(store::jobs::NR), 11);
    EXPECT_EQ(jobs.text(store::jobs::OBJEKT), "Neubau");
    EXPECT_EQ(jobs.text(store::jobs::TITEL), "J");

    // "&Titel": two titles in TForm8; the second is first saved without a number.
    prompter.clear();
    // TForm8 script: BitBtn1 starts a title, DBEdit4 takes the number, DBEdit5 the text, BitBtn3
    // saves and BitBtn5 closes. The second title is first saved without a number, which is
    // refused. It is saved again once "2" is typed. DBEdit1 shows the job number.
    runner.then([](QDialog& d) {
        click(d, "BitBtn1");
        QTest::keyClicks(child<QLineEdit>(d, "DBEdit4"), "1");
        QTest::keyClicks(child<QLineEdit>(d, "DBEdit5"), "Rohbau");
        click(d, "BitBtn3");
        click(d, "BitBtn1");
        QTest::keyClicks(child<QLineEdit>(d, "DBEdit5"), "Ausbau");
        click(d, "BitBtn3");
        QTest::keyClicks(child<QLineEdit>(d, "DBEdit4"), "2");
        click(d, "BitBtn3");
        auto* grid = child<ui::StringGrid>(d, "StringAlignGrid1");
        EXPECT_EQ(grid->rowTexts(1).mid(0, 2), QStringList({"1", "Rohbau"}));
        EXPECT_EQ(grid->rowTexts(2).mid(0, 2), QStringList({"2", "Ausbau"}));
        EXPECT_EQ(child<QLineEdit>(d, "DBEdit1")->text(), "11");
        click(d, "BitBtn5");
    });
    click(view, "BitBtn7");
    // The single notice is the refusal of the numberless save.
    EXPECT_EQ(prompter.notices().size(), 1);
    dbf::Table& titles = f.db.titel();
    QStringList stored;
    // Office has no other titles, so reading the whole table must give exactly job 11's two titles
    // in the order they were saved.
    for (titles.first(); !titles.eof(); titles.next())
        stored << QString("%1/%2/%3")
                      .arg(titles.integer(store::titles::AUF_NR))
                      .arg(titles.integer(store::titles::TIT_NR))
                      .arg(titles.text(store::titles::TIT_TEXT));
    EXPECT_EQ(stored, QStringList({"11/1/Rohbau", "11/2/Ausbau"}));

    // Load job 1 by number, then browse to the customer's next job (the new one) and back.
    auto* number = child<ui::NumericEdit>(view, "FnpNumericEdit1");
    // Selecting all first makes the typed "1" replace "11" instead of appending to it.
    number->selectAll();
    QTest::keyClicks(number, "1");
    QTest::keyClick(number, Qt::Key_Return);
    auto* positions = child<ui::StringGrid>(view, "StringAlignGrid2");
    // The grid has three rows: a header row and the two positions. nextPosition 3 is one past the
    // highest stored position, 2.
    EXPECT_EQ(positions->rowCount(), 3);
    EXPECT_EQ(positions->cell(4, 2), "Position 0/2");
    EXPECT_EQ(child<QLineEdit>(view, "Edit34")->text(), "Altbau");
    EXPECT_EQ(state.nextPosition, 3);
    // SpeedButton1 moves to the customer's next job, here from 1 to the new 11, whose grid holds
    // only the header row. SpeedButton2 moves back.
    click(view, "SpeedButton1");
    EXPECT_EQ(state.jobNumber, 11);
    EXPECT_EQ(positions->rowCount(), 1);
    click(view, "SpeedButton1");
    EXPECT_EQ(state.jobNumber, 11); // the last job of the customer stays
    click(view, "SpeedButton2");
    EXPECT_EQ(state.jobNumber, 1);

    // "Auftrag suchen": TForm2 lists the customer's jobs newest first; take job 11.
    runner.then([](QDialog& d) {
        auto* search = child<QLineEdit>(d, "Edit1");
        QTest::keyClicks(search, "MEIER");
        QTest::keyClick(search, Qt::Key_Return);
        auto* list = child<ui::StringGrid>(d, "StringAlignGrid1");
        EXPECT_EQ(list->rowCount(), 3);
        EXPECT_EQ(list->cell(0, 1), "11");
        EXPECT_EQ(list->cell(0, 2), "1");
        EXPECT_FALSE(child<QPushButton>(d, "BitBtn2")->isEnabled());
        list->setRow(2);
        emit list->rowChosen(2);
        EXPECT_EQ(child<ui::StringGrid>(d, "StringAlignGrid2")->cell(3, 2), "Position 0/2");
        list->setRow(1);
        emit list->rowChosen(1);
        click(d, "BitBtn2");
    });
    click(view, "BitBtn1");
    EXPECT_EQ(runner.opened().last(), "TForm2");
    EXPECT_EQ(state.jobNumber, 11);
    EXPECT_EQ(number->text(), "11");
    // Zero unscripted dialogs means that every dialog opened in this test had a queued script.
    EXPECT_EQ(runner.unscripted(), 0);

    // An unknown number: the message, the field back to 0 with the focus.
    prompter.clear();
    number->selectAll();
    QTest::keyClicks(number, "999");
    QTest::keyClick(number, Qt::Key_Return);
    EXPECT_EQ(prompter.entries().size(), 1u);
    EXPECT_DOUBLE_EQ(number->value(), 0);
    EXPECT_EQ(state.jobNumber, 11);
}

TEST(JobWindows, ACustomerWithoutNameCreatesTheJobButLeavesThePageUnprepared) {
    Office f;
    store::ScriptedPrompter prompter;
    ui::ScopedPrompter scopedPrompter(prompter);
    ui::ScriptedModalRunner runner;
    ui::ScopedModalRunner scopedRunner(runner);
    JobState state;
    // The 42 is a marker: page preparation would overwrite it, so seeing it unchanged proves that
    // no preparation ran.
    state.nextPosition = 42;
    JobView view(f.db, state);
    view.show();
    prompter.answers({true, true});
    runner.then([](QDialog& d) {
        auto* search = child<QLineEdit>(d, "Edit1");
        QTest::keyClicks(search, "OHNE NAME");
        QTest::keyClick(search, Qt::Key_Return);
        // The search takes the nameless customer. BitBtn4 then closes TForm4 without taking the
        // job over.
        click(d, "BitBtn4"); // "Abbrechen" after taking the customer
    });
    QSignalSpy prepared(&view, &JobView::newJobPrepared);
    view.onNewJob();
    EXPECT_EQ(prepared.size(), 0);
    EXPECT_EQ(state.nextPosition, 42);
    // The counter was still advanced to 11, and the record is kept: it is saved on the table's
    // next move, here last().
    EXPECT_EQ(f.counter(), 11);
    f.db.auftrag().last(); // the table's next move saves the job that was taken
    EXPECT_EQ(f.db.auftrag().integer(store::jobs::NR), 11);
    EXPECT_EQ(f.db.auftrag().text(store::jobs::KUNDE), "OHNE NAME");
}

TEST(JobWindows, CustomerPickerOfTheSearchWindowFillsTheKeyByName) {
    Office f;
    // Two customers now share the name "Hans Meier". Writing MEIER2 into the target shows that the
    // key is looked up by the name in the chosen row, and that the later key wins.
    f.customer("MEIER2", "Hans Meier"); // same name, later key: the picker takes this one
    store::ScriptedPrompter prompter;
    ui::ScopedPrompter scopedPrompter(prompter);
    QLineEdit target;
    CustomerSearchWindow w(f.db, &target);
    auto* search = child<QLineEdit>(w, "Edit1");
    QTest::keyClicks(search, "ME");
    QTest::keyClick(search, Qt::Key_Return);
    auto* grid = child<ui::StringGrid>(w, "StringAlignGrid1");
    // Grid columns are name, postcode, city and street. Row 0 is the header.
    EXPECT_EQ(grid->rowTexts(1).mid(0, 4), QStringList({"Hans Meier", "34117", "Kassel", "Lindenweg 4"}));
    grid->setRow(1);
    click(w, "BitBtn1");
    EXPECT_EQ(target.text(), "MEIER2");
}

TEST(JobWindows, NewCustomerFromTheCreationWindowGetsTheJobWithItsAddressOnly) {
    Office f;
    store::ScriptedPrompter prompter;
    ui::ScopedPrompter scopedPrompter(prompter);
    ui::ScriptedModalRunner runner;
    ui::ScopedModalRunner scopedRunner(runner);
    JobState state;
    JobView view(f.db, state);
    view.show();
    // Three yes answers: new job, new customer, take that customer over.
    prompter.answers({true, true, true});
    // Chained scripts play in opening order: the first clicks BitBtn2 in TForm4, which opens
    // TForm33, and the second fills that window.
    runner.then([](QDialog& d) { click(d, "BitBtn2"); }).then([](QDialog& d) {
        EXPECT_EQ(d.objectName(), "TForm33");
        // "neu" is stored as the key "NEU", as the KUNDE check below shows.
        QTest::keyClicks(child<QLineEdit>(d, "DBEdit1"), "neu");
        QTest::keyClicks(child<QLineEdit>(d, "DBEdit3"), "Nina Neu");
        QTest::keyClicks(child<QLineEdit>(d, "DBEdit7"), "Neue Str. 1");
        click(d, "BitBtn1");
        EXPECT_EQ(static_cast<customers::NewCustomerWindow&>(d).answer(), "J");
    });
    view.onNewJob(); // the runner closes TForm4 after its script, as "Abbrechen" would
    EXPECT_EQ(runner.opened(), QStringList({"TForm4", "TForm33"}));
    EXPECT_EQ(prompter.questions(),
              QStringList({"Neuen Auftrag anlegen?", "Neuen Kunden anlegen ?", "Kunde NEU übernehmen ?"}));
    EXPECT_EQ(state.jobNumber, 11);
    // No postcode or city was typed, so the third customer line is empty.
    EXPECT_EQ(view.customerLines(), QStringList({"Nina Neu", "Neue Str. 1", ""}));
    dbf::Table& a = f.db.auftrag();
    a.last(); // the window was closed without "Übernehmen": the next move saves the job
    EXPECT_EQ(a.integer(store::jobs::NR), 11);
    EXPECT_EQ(a.text(store::jobs::KUNDE), "NEU");
    // The new customer's data lands only in the address fields L_NAME and L_STRASSE, while the
    // job's NAME stays empty.
    EXPECT_EQ(a.text(store::jobs::NAME), "");
    EXPECT_EQ(a.text(store::jobs::L_NAME), "Nina Neu");
    EXPECT_EQ(a.text(store::jobs::L_STRASSE), "Neue Str. 1");
}

// The fields bound to the job handle show the job of "Auftrags-Nr", or nothing: the handle is
// moved by creation, deletion and lists behind the page's back.
TEST(JobWindows, BoundFieldsShowTheJobOfTheNumberFieldOrNothing) {
    Office f;
    // A title of job 2 lets the title handle stand on a foreign job's record later.
    f.title(2, 1, "Fremder Titel");
    store::ScriptedPrompter prompter;
    ui::ScopedPrompter scopedPrompter(prompter);
    ui::ScriptedModalRunner runner;
    ui::ScopedModalRunner scopedRunner(runner);
    JobState state;
    JobView view(f.db, state);
    view.show();
    view.showJob(1, JobEntry::ByNumber);
    auto* sum = child<QLineEdit>(view, "DBEdit25");
    // 17,00 is 2 × 5 + 1 × 7, job 1's two positions.
    EXPECT_EQ(sum->text(), "17,00");
    EXPECT_EQ(child<QLineEdit>(view, "Edit34")->text(), "Altbau");

    // "&Neuer Auftrag": TForm4 shows nothing of job 1 before a customer is taken.
    prompter.answers({true, true});
    QStringList before;
    // The bound fields of TForm4 are read before any customer is taken, while the job handle still
    // stands on job 1. All three must be empty.
    runner.then([&before](QDialog& d) {
        for (const char* name : {"DBEdit1", "DBEdit5", "DBEdit6"})
            before << child<QLineEdit>(d, name)->text();
        auto* search = child<QLineEdit>(d, "Edit1");
        QTest::keyClicks(search, "MEIER");
        QTest::keyClick(search, Qt::Key_Return);
        QTest::keyClicks(child<QLineEdit>(d, "DBEdit1"), "Neubau");
        // The "23" typed into DBEdit4 must appear on the page as Edit35.
        QTest::keyClicks(child<QLineEdit>(d, "DBEdit4"), "23");
        click(d, "BitBtn3");
    });
    click(view, "BitBtn2");
    EXPECT_EQ(before, QStringList({"", "", ""}));
    EXPECT_EQ(state.jobNumber, 11);
    EXPECT_EQ(child<QLineEdit>(view, "Edit34")->text(), "Neubau");
    EXPECT_EQ(child<QLineEdit>(view, "Edit35")->text(), "23");
    // The new job has no positions, so the numeric sum is 0 and the bound sum no longer shows job
    // 1's 17,00.
    EXPECT_DOUBLE_EQ(child<ui::NumericEdit>(view, "FnpNumericEdit5")->value(), 0);
    EXPECT_NE(sum->text(), "17,00");

    // TForm8 of job 11 while the title handle stands on job 2's title.
    f.db.titel().first();
    // TForm8 opened for job 11 shows 11 and empty number and text fields, even though the title
    // handle stands on job 2's title.
    QStringList titleFields;
    runner.then([&titleFields](QDialog& d) {
        for (const char* name : {"DBEdit1", "DBEdit4", "DBEdit5"})
            titleFields << child<QLineEdit>(d, name)->text();
        click(d, "BitBtn5");
    });
    view.onTitles();
    EXPECT_EQ(titleFields, QStringList({"11", "", ""}));

    // After a deletion the handle stands on some other job; the emptied page shows no sum.
    view.showJob(1, JobEntry::ByNumber);
    EXPECT_EQ(sum->text(), "17,00");
    f.db.auftrag().first();
    // clearJob empties the bound fields even while the job handle stands on a job record.
    view.clearJob();
    EXPECT_EQ(sum->text(), "");
    EXPECT_EQ(child<QLineEdit>(view, "Edit35")->text(), "");
}
