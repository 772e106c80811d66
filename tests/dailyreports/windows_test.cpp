// The daily reports as the user reaches them: "Erfassen / Bearbeiten" and "Tages-Rapport drucken" on
// "Auswertungen", "Tages-Rapport (SOLL)" in the print program, and the take-over on the first page.
#include "app/fixture.h"
#include "dailyreports/entrywindow.h"
#include "dailyreports/evaluationboxes.h"
#include "dailyreports/targetsheetwindow.h"
#include "invoicing/printwindows.h"
#include "orders/jobpage.h"
#include "report/preview.h"
#include "text/clock.h"
#include "ui/datefield.h"
#include "ui/dbfields.h"
#include "ui/stringgrid.h"

#include <QComboBox>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>

using apptest::Folder;
using apptest::Printing;
using apptest::Window;

namespace {

// Job 7 of HUBER without titles: position 1 (1 × 50,00) and 2 (1 × 10,00); employee 2, machine 1,
// material 4711.
void fillFolder(Folder& f) {
    // The customer that job 7 names; only the key and the name are set, the rest stays empty.
    f.add("Dbf1", [](dbf::Table& t) {
        t.setText("KUNDE", "HUBER");
        t.setText("NAME1", "Anna Huber");
    });
    // Job 7 with TITEL "N", so positions carry title 0; its G_BETRAG of 60 is the sum of the two
    // positions below, 50 + 10, which the take-over later raises to 175.
    f.add("Dbf2", [](dbf::Table& t) {
        t.setInteger("NR", 7);
        t.setText("KUNDE", "HUBER");
        t.setText("TITEL", "N");
        t.setNumber("G_BETRAG", 60);
    });
    // Each position has quantity 1, so G_PREIS equals E_PREIS: position 1 is worth 50,00 and
    // position 2 is worth 10,00.
    for (auto [number, price] : {std::pair{1, 50.0}, std::pair{2, 10.0}})
        f.add("Dbf4", [&](dbf::Table& t) {
            t.setInteger("AUF_NR", 7);
            t.setInteger("TIT_NR", 0);
            t.setInteger("POSITION", number);
            t.setText("TEXT", QStringLiteral("Arbeit %1").arg(number));
            t.setNumber("MENGE", 1);
            t.setNumber("E_PREIS", price);
            t.setNumber("G_PREIS", price);
        });
    // Employee 2 with LOHN 30, which the grid shows as the line's price, and ZEIT 10, which the
    // tests below see grow by the hours saved on this employee.
    f.add("Dbf9d", [](dbf::Table& t) {
        t.setInteger("NR", 2);
        t.setText("NAME", "Bert Kran");
        t.setNumber("LOHN", 30);
        t.setNumber("ZEIT", 10);
    });
    // Machine 1, shown in the picker and in the lines as text plus KENNZEI; NUTZ_STD starts at
    // 100.
    f.add("Dbf9e", [](dbf::Table& t) {
        t.setInteger("NR", 1);
        t.setText("TEXT", "Bagger");
        t.setText("KENNZEI", "KS-B 1");
        t.setNumber("STD_EK", 45);
        t.setNumber("NUTZ_STD", 100);
    });
    // Material 4711; its EK_PREIS of 1.25 becomes the price column "1,25 €" of its line.
    f.add("Dbf3", [](dbf::Table& t) {
        t.setText("MAT_NR", "4711");
        t.setText("TEXT_S", "Kabel NYM");
        t.setText("TEXT_M", "Kabel NYM 3x1,5");
        t.setNumber("EK_PREIS", 1.25);
    });
}

// Uses EXPECT_NE because ASSERT_* cannot be used in a function that returns a value; a missing
// child is reported with its object name and the null pointer is still returned.
template <class T> T* child(QDialog& d, const char* name) {
    T* w = d.findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(w, nullptr) << name;
    return w;
}

// Types a value into a bound field of the entry row as the user would.
void type(QDialog& d, const char* field, const char* value) {
    // Selecting all first makes the keystrokes replace what the field holds instead of adding to
    // it.
    auto* e = child<ui::DbEdit>(d, field);
    e->selectAll();
    QTest::keyClicks(e, QString::fromLatin1(value));
}

// Reads from the first record only; every table that fillFolder fills holds just one record.
double field(store::Database& db, const QString& handle, const QString& name) {
    dbf::Table& t = db.openTable(handle);
    t.first();
    return t.number(name);
}

} // namespace

TEST(DailyReportWindows, EnterADayThenTakeTheQuantitiesIntoThePositions) {
    Folder f;
    fillFolder(f);
    Window w(f.db);
    Printing p;
    // The scripts run in the order the dialogs open: the entry window, then the machine picker
    // opened by its onSearch, then the material window opened by its second onSearch.
    p.runner.then([&](QDialog& d) {
        ASSERT_EQ(d.objectName(), "TForm43");
        auto& win = dynamic_cast<dailyreports::DailyReportWindow&>(d);
        EXPECT_EQ(d.windowTitle(), "Tagesrapport erfassen");
        EXPECT_EQ(child<ui::DateField>(d, "DateTimePicker1")->date(), text::today());
        auto* neu = child<QPushButton>(d, "BitBtn1");
        // "Neu" stays disabled until onJobLeft has found a job.
        EXPECT_FALSE(neu->isEnabled()); // no job yet
        child<QLineEdit>(d, "Edit1")->setText("7");
        win.onJobLeft();
        EXPECT_EQ(child<QLineEdit>(d, "Edit2")->text(), "HUBER");
        EXPECT_TRUE(neu->isEnabled());
        auto* kind = child<QComboBox>(d, "ComboBox1");
        auto* number = child<QLineEdit>(d, "Edit3");

        // An employee by number.
        win.onNew();
        EXPECT_FALSE(child<QLineEdit>(d, "Edit1")->isEnabled());  // the job is locked while entering
        EXPECT_TRUE(child<ui::DbEdit>(d, "DBEdit2")->isLocked()); // no line yet
        kind->setCurrentIndex(1);
        child<QComboBox>(d, "ComboBox2")->setCurrentIndex(1); // "R"
        number->setText("2");
        // Leaving the number looks up employee 2, fills the name and unlocks the quantity field.
        win.onNumberLeft();
        EXPECT_FALSE(child<ui::DbEdit>(d, "DBEdit2")->isLocked());
        EXPECT_EQ(child<ui::DbEdit>(d, "DBEdit1")->text(), "Bert Kran");
        // DBEdit2 takes the quantity and DBEdit5 the position number, the last column of the grid.
        type(d, "DBEdit2", "8");
        type(d, "DBEdit5", "1");
        win.onSave();

        // A machine from the picker.
        win.onNew();
        kind->setCurrentIndex(2);
        // Runs the TForm70 script, whose BitBtn1 takes the picker's first row, machine 1.
        win.onSearch();
        type(d, "DBEdit2", "3");
        win.onSave();

        // A material from the material window.
        win.onNew();
        kind->setCurrentIndex(0);
        // Runs the TForm44 script; after it, the number field holds 4711.
        win.onSearch();
        EXPECT_EQ(number->text(), "4711");
        type(d, "DBEdit2", "12,5");
        type(d, "DBEdit5", "2");
        win.onSave();

        auto* grid = child<ui::StringGrid>(d, "StringAlignGrid1");
        // Row 0 is the header; quantities show three decimals and prices carry a non-breaking
        // space before the euro sign.
        EXPECT_EQ(grid->rowTexts(1).mid(0, 8),
                  (QStringList{"2", "R", "2", "Bert Kran", "8,000", "30,00\u00a0€", "0", "1"}));
        EXPECT_EQ(grid->rowTexts(2).mid(2, 3), (QStringList{"1", "Bagger KS-B 1", "3,000"}));
        EXPECT_EQ(grid->rowTexts(3).mid(2, 6),
                  (QStringList{"4711", "Kabel NYM", "12,500", "1,25\u00a0€", "0", "2"}));

        // The employee's line changed to 6 hours, the machine's deleted.
        win.onRow(1);
        EXPECT_EQ(number->text(), "2");
        EXPECT_EQ(kind->currentIndex(), 1);
        // Saving 6 after the earlier 8 leaves ZEIT at 16, not 24, so an edit replaces the line's
        // hours rather than adding to them.
        win.onEdit();
        type(d, "DBEdit2", "6");
        win.onSave();
        win.onRow(2);
        // The answer is queued before onDelete so that its question is answered "Ja".
        w.prompter.answer(true);
        win.onDelete();
        // cell takes column, then row: after the deletion the material has moved up to row 2 and
        // row 3 is empty.
        EXPECT_EQ(grid->cell(2, 2), "4711");
        EXPECT_EQ(grid->cell(2, 3), "");
        win.onEnd();
    });
    p.runner.then([](QDialog& d) {
        ASSERT_EQ(d.objectName(), "TForm70");
        EXPECT_EQ(child<ui::StringGrid>(d, "StringAlignGrid1")->rowTexts(1).mid(0, 3),
                  (QStringList{"1", "KS-B 1", "Bagger"}));
        child<QPushButton>(d, "BitBtn1")->click();
    });
    p.runner.then([](QDialog& d) {
        ASSERT_EQ(d.objectName(), "TForm44");
        child<QLineEdit>(d, "Edit1")->setText("47");
        child<QPushButton>(d, "BitBtn3")->click();
        child<QPushButton>(d, "BitBtn1")->click();
    });
    // All three scripted dialogs open and close inside this one click.
    w.find<QPushButton>("BitBtn64")->click();
    EXPECT_EQ(p.runner.pendingScripts(), 0);
    // No dialog opened without a script, and none of the scripts was left over.
    EXPECT_EQ(p.runner.unscripted(), 0);
    EXPECT_FALSE(f.db.rapport().filtered());
    EXPECT_DOUBLE_EQ(field(f.db, "Dbf9d", "ZEIT"), 16);
    // The machine's 3-hour line was deleted, and NUTZ_STD is still 100.
    EXPECT_DOUBLE_EQ(field(f.db, "Dbf9e", "NUTZ_STD"), 100);

    // The printout of the day from "Tages-Rapport drucken".
    auto* box = w.window->findChild<dailyreports::ReportPrintBox*>();
    ASSERT_NE(box, nullptr);
    w.find<QLineEdit>("Edit20")->setText("7");
    // As with the entry window, leaving the job field fills the customer and enables printing.
    box->onJobLeft();
    EXPECT_EQ(w.find<QLineEdit>("Edit21")->text(), "HUBER");
    auto* print = w.find<QPushButton>("BitBtn66");
    ASSERT_TRUE(print->isEnabled());
    p.runner.then([](QDialog& d) {
        EXPECT_EQ(d.windowTitle(), "RAPPORT");
        EXPECT_EQ(dynamic_cast<report::PreviewWindow&>(d).pageCount(), 1);
    });
    print->click();
    // Once the report has been shown, the print button is disabled again.
    EXPECT_FALSE(print->isEnabled());

    // The take-over on the first page: the 6 hours on position 1 are no quantity, the 12,5 of
    // material on position 2 are; the question stands on "Nein".
    auto* view = w.window->findChild<orders::JobView*>();
    view->showJob(7, orders::JobEntry::ByNumber);
    // Clearing drops the delete question, so texts() holds only the take-over question.
    w.prompter.clear();
    w.prompter.answer(true);
    auto* takeOver = w.find<QPushButton>("BitBtnRapport");
    ASSERT_TRUE(takeOver->isEnabled());
    takeOver->click();
    EXPECT_EQ(w.prompter.texts(), QStringList{"Mengen aus Tages-Rapporten übernehmen?"});
    EXPECT_TRUE(w.prompter.entries().back().defaultNo);
    // 1 × 50,00 for position 1, whose only line is hours, plus 12,5 × 10,00 = 125,00 for position
    // 2 gives 175,00, shown on the page and stored in the job.
    EXPECT_EQ(w.find<QLineEdit>("DBEdit25")->text().toStdString(), "175,00");
    dbf::Table& jobs = f.db.auftrag();
    jobs.locate("NR", 7);
    EXPECT_DOUBLE_EQ(jobs.number("G_BETRAG"), 175);
}

// "&Ende" (or closing the window) while a line is being entered asks whether to save it: "Nein" drops
// it, "Ja" saves it; without a line in hand nothing is asked.
TEST(DailyReportWindows, EndAsksBeforeALineBeingEnteredIsLost) {
    // Each round starts with a fresh folder, so the lines and ZEIT of one round cannot leak into
    // the next.
    for (bool save : {false, true}) {
        SCOPED_TRACE(save);
        Folder f;
        fillFolder(f);
        store::ScriptedPrompter prompter;
        ui::ScopedPrompter scoped{prompter};
        dailyreports::DailyReportWindow win(f.db, apptest::today);
        child<QLineEdit>(win, "Edit1")->setText("7");
        win.onJobLeft();
        win.onNew();
        child<QComboBox>(win, "ComboBox1")->setCurrentIndex(1);
        child<QLineEdit>(win, "Edit3")->setText("2");
        win.onNumberLeft();
        type(win, "DBEdit2", "8");
        // The answer is queued before onEnd asks its question.
        prompter.answer(save);
        win.onEnd();
        EXPECT_EQ(prompter.questions(), QStringList{"Änderungen Datensatz Rapport speichern?"});
        // The window closes as accepted whether the line is saved or dropped.
        EXPECT_EQ(win.result(), QDialog::Accepted);
        QStringList lines;
        dbf::Table& r = f.db.rapport();
        // Unfiltered so that every stored line is counted, not just those of a filter left by the
        // window.
        r.setFiltered(false);
        for (r.first(); !r.eof(); r.next())
            lines << r.text("TEXT") + "|" + r.text("MENGE");
        EXPECT_EQ(lines, save ? QStringList{"Bert Kran|8"} : QStringList{});
        // 10 + 8 = 18 when the line is saved; dropping it leaves ZEIT at 10.
        EXPECT_DOUBLE_EQ(field(f.db, "Dbf9d", "ZEIT"), save ? 18 : 10);
    }
    Folder f;
    fillFolder(f);
    store::ScriptedPrompter prompter;
    ui::ScopedPrompter scoped{prompter};
    // Without onNew no line is in hand, so onEnd closes without asking.
    dailyreports::DailyReportWindow win(f.db, apptest::today);
    win.onEnd();
    EXPECT_EQ(prompter.texts(), QStringList{});
}

TEST(DailyReportWindows, TargetSheetFromThePrintProgram) {
    Folder f;
    fillFolder(f);
    Window w(f.db);
    Printing p;
    w.window->findChild<orders::JobView*>()->showJob(7, orders::JobEntry::ByNumber);
    p.runner.then([](QDialog& d) {
        ASSERT_EQ(d.objectName(), "TForm13");
        auto* list = child<QComboBox>(d, "ComboBox1");
        list->setCurrentIndex(list->findText("Tages-Rapport (SOLL)"));
        // onPrint with "Tages-Rapport (SOLL)" selected opens the target sheet window for the job
        // shown, 7.
        dynamic_cast<invoicing::PrintProgramWindow&>(d).onPrint();
    });
    p.runner.then([](QDialog& d) {
        ASSERT_EQ(d.objectName(), "TForm58");
        auto& sheet = dynamic_cast<dailyreports::TargetSheetWindow&>(d);
        EXPECT_EQ(child<QLineEdit>(d, "Edit1")->text(), "7");
        // Enter in "Datum" moves into the personnel list and the arrow keys move through it: no
        // mark changes; the space bar marks the current employee.
        auto* people = child<ui::StringGrid>(d, "StringAlignGrid1");
        auto* materials = child<ui::StringGrid>(d, "StringAlignGrid3");
        // The dialog must be shown and active for the key clicks to move focus and reach the
        // grids.
        d.show();
        QApplication::setActiveWindow(&d);
        auto* date = child<ui::DateField>(d, "DateTimePicker1");
        date->setFocus();
        QTest::keyClick(date, Qt::Key_Return);
        ASSERT_EQ(QApplication::focusWidget(), people);
        QTest::keyClick(people, Qt::Key_Down);
        QTest::keyClick(people, Qt::Key_Up);
        // Column 2 holds the mark; moving down and up again has left row 1 unmarked.
        EXPECT_EQ(people->cell(2, 1), "");
        QTest::keyClick(people, Qt::Key_Space);
        EXPECT_EQ(people->cell(2, 1), "Ja");
        QTest::keyClick(people, Qt::Key_Space);
        EXPECT_EQ(people->cell(2, 1), "");
        materials->setFocus();
        QTest::keyClick(materials, Qt::Key_Down);
        QTest::keyClick(materials, Qt::Key_Return);
        // Down and Return in the material grid leave row 1's quantity column empty.
        EXPECT_EQ(materials->cell(4, 1), "");
        EXPECT_EQ(materials->cell(4, 2), "");
        sheet.onPerson(1);
        EXPECT_EQ(people->cell(2, 1), "Ja");
        // Opens the quantity editor for row 2, position "Arbeit 2"; onQuantityLeft writes the
        // typed 4 as "4,00".
        sheet.onMaterial(2);
        auto* quantity = child<QLineEdit>(d, "FnpNumericEdit1");
        EXPECT_TRUE(quantity->isVisible());
        QTest::keyClicks(quantity, "4");
        sheet.onQuantityLeft();
        EXPECT_EQ(child<ui::StringGrid>(d, "StringAlignGrid3")->cell(4, 2), "4,00");
        // onPrint writes the marks into the day's lines and prints the sheet, recorded in p.kinds.
        sheet.onPrint();
    });
    w.find<QPushButton>("BitBtn9")->click();
    EXPECT_EQ(p.runner.unscripted(), 0);
    EXPECT_EQ(p.kinds, QStringList{"Tages-Rapport"});
    dbf::Table& r = f.db.rapport();
    QStringList lines;
    for (r.first(); !r.eof(); r.next())
        lines << QStringLiteral("%1|%2|%3|%4|%5")
                     .arg(r.text("AUF_NR"), r.text("DATUM"), r.text("ART"), r.text("TEXT"), r.text("MENGE"));
    // Only what the sheet marked is stored: the employee with quantity 0 (ART 2) and position 2
    // with its 4 (ART 1).
    EXPECT_EQ(lines, (QStringList{"7|05.03.2026|2|Bert Kran|0", "7|05.03.2026|1|Arbeit 2|4"}));
}

// The sub-command's two kinds of daily-report printout.
TEST(DailyReportCommand, PrintsTheReportAndTheDaySheet) {
    Folder f;
    fillFolder(f);
    // One line of 8 hours at 30 for employee 2 on job 7, the only line the command can find.
    f.add("Dbf9f", [](dbf::Table& t) {
        t.setInteger("AUF_NR", 7);
        t.setDate("DATUM", apptest::today);
        t.setInteger("ART", 2);
        t.setText("MA_NR", "2");
        t.setText("TEXT", "Bert Kran");
        t.setNumber("MENGE", 8);
        t.setNumber("E_PREIS", 30);
    });
    // Every table is closed before the separate process opens the same folder.
    f.db.closeAll();
    auto run = [&](const QStringList& args) {
        QProcess proc;
        proc.start(QStringLiteral(ORBANTIS_EXE), QStringList{"print", "--data", f.dir.path()} + args);
        // Waits up to 60 seconds; standard output and error are joined so that a failure's message
        // can be checked and shown.
        proc.waitForFinished(60000);
        return std::pair{proc.exitCode(),
                         QString::fromUtf8(proc.readAllStandardOutput() + proc.readAllStandardError())};
    };
    const QString pdf = f.dir.file("r.pdf");
    // This range holds the line's day, so the PDF is written; the second range holds no line, so
    // the command fails with its message.
    auto [code, out] = run({"rapport", "7", "--von", "01.03.2026", "--bis", "31.03.2026", "--pdf", pdf});
    EXPECT_EQ(code, 0) << out.toStdString();
    EXPECT_TRUE(QFile::exists(pdf));
    std::tie(code, out) =
        run({"rapport", "7", "--von", "01.04.2026", "--bis", "30.04.2026", "--ohne-preis", "--pdf", pdf});
    EXPECT_NE(code, 0);
    EXPECT_TRUE(out.contains("Für diesen Auftrag konnten keine Rapporte gefunden werden..."))
        << out.toStdString();
    // "tagesrapport" prints the sheet of one day, given by --datum, into its own PDF.
    std::tie(code, out) = run({"tagesrapport", "7", "--datum", "05.03.2026", "--pdf", f.dir.file("t.pdf")});
    EXPECT_EQ(code, 0) << out.toStdString();
    EXPECT_TRUE(QFile::exists(f.dir.file("t.pdf")));
}
