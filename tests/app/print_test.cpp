// The print program as the user reaches it: "&Drucken" on the first page, the window
// "Druckprogramm", the question for the time of service and the booking question.
#include "fixture.h"
#include "invoicing/printwindows.h"
#include "orders/jobpage.h"
#include "positions/entrypage.h"
#include "report/render.h"
#include "store/masterdata.h"
#include "ui/modal.h"
#include "ui/numericedit.h"
#include "ui/stringgrid.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTextStream>
#include <QToolButton>

using apptest::Folder;
using apptest::Printing;
using apptest::Window;

namespace {

// A customer with a job of two positions (3 × 42,50 and 2 × 10,00), no time of service yet, an open
// item of 100,00 from before, and the invoice counter at 17.
void fillFolder(Folder& f) {
    f.add("Dbf1", [](dbf::Table& t) {
        t.setText("KUNDE", "HUBER");
        t.setText("NAME1", "Anna Huber");
    });
    f.add("Dbf2", [](dbf::Table& t) {
        t.setInteger("NR", 5);
        t.setText("KUNDE", "HUBER");
        t.setText("L_NAME", "Anna Huber");
        t.setText("L_STRASSE", "Gartenweg 2");
        t.setText("L_PLZ", "34117");
        t.setText("L_ORT", "Kassel");
        t.setText("TITEL", "N");
        t.setText("ART", "2");
    });
    for (auto [number, quantity, price] : {std::tuple{1, 3.0, 42.5}, std::tuple{2, 2.0, 10.0}})
        f.add("Dbf4", [&](dbf::Table& t) {
            t.setInteger("AUF_NR", 5);
            t.setInteger("POSITION", number);
            t.setText("TEXT", QStringLiteral("Arbeit %1").arg(number));
            t.setText("EINHEIT", "Std");
            t.setNumber("MENGE", quantity);
            t.setNumber("E_PREIS", price);
            t.setNumber("G_PREIS", quantity * price);
            t.setNumber("REST", quantity);
        });
    f.add("Dbf7", [](dbf::Table& t) {
        t.setInteger("RNR", 3);
        t.setNumber("RBETRAG", 100);
        t.setNumber("ROFFEN", 100);
    });
    dbf::Table& m = store::MasterData(f.db).record();
    m.edit();
    m.setInteger("RECHNR", 17);
    m.setNumber("MWSTSATZ", 19);
    m.post();
}

// Runs a final invoice through the whole chain: the print button on the first page, the print
// program, the time-of-service question and the booking question. It then checks the open items,
// the delivered quantities in the positions grid, the job record and the invoice counter.
TEST(PrintProgramWindow, FinalInvoiceFromTheFirstPageToTheOpenItems) {
    Folder f;
    fillFolder(f);
    Window w(f.db);
    Printing p;
    // BitBtn9 is the first page's "&Drucken" button; it stays disabled until a job is shown.
    auto* print = w.find<QPushButton>("BitBtn9");
    EXPECT_EQ(print->text(), "&Drucken");
    EXPECT_FALSE(print->isEnabled()); // no job shown yet

    auto* view = w.window->findChild<orders::JobView*>();
    // Loading job 5 by its number is what enables the print button.
    view->showJob(5, orders::JobEntry::ByNumber);
    EXPECT_TRUE(print->isEnabled());
    // Not while a position is being entered.
    w.find<QPushButton>("BitBtnPositionNeu")->click();
    EXPECT_FALSE(print->isEnabled());
    // Leaving the position entry ends the new position, so the print button is enabled again; the
    // prompter is cleared next so the only question checked later is the booking question.
    w.window->findChild<positions::PositionEntry*>()->leavePage();
    EXPECT_TRUE(print->isEnabled());
    w.prompter.clear();

    QStringList seen;
    // The first script handles the print program TForm13, where "End-Rechnung" is chosen from the
    // list. The second handles the window that opens after it. Its name is recorded in seen, which
    // must equal {"TForm65"}.
    p.runner
        .then([&](QDialog& d) {
            EXPECT_EQ(d.objectName(), "TForm13");
            EXPECT_EQ(d.findChild<QLineEdit*>("DBEdit1")->text(), "5");
            EXPECT_EQ(d.findChild<QLineEdit*>("DBEdit2")->text(), "HUBER");
            auto* list = d.findChild<QComboBox*>("ComboBox1");
            EXPECT_EQ(list->currentText(), "Angebot");
            list->setCurrentIndex(list->findText("End-Rechnung"));
            d.findChild<QPushButton*>("BitBtn1")->click();
            EXPECT_FALSE(d.isVisible()); // the window closes after "Drucken"
        })
        .then([&](QDialog& d) {
            seen << d.objectName();
            // reject() is called on purpose: the window must stay visible, so the text can only be
            // left by pressing BitBtn1.
            d.reject(); // Escape does not leave the question
            EXPECT_TRUE(d.isVisible());
            // The line break in the memo comes back from AUSFUEHR as a single space between the
            // two lines.
            d.findChild<QPlainTextEdit*>("DBMemo1")->setPlainText("vom 01.03.\n- 04.03.2026");
            d.findChild<QPushButton*>("BitBtn1")->click();
        });
    // The single answer is used by "Rechnung verbuchen ?": true books the invoice, which moves the
    // open items and the counter checked below.
    w.prompter.answer(true);
    print->click();

    EXPECT_EQ(seen, QStringList{"TForm65"});
    EXPECT_EQ(w.prompter.questions(), QStringList{"Rechnung verbuchen ?"});
    ASSERT_EQ(p.printed.size(), 1u);
    // 127,50 + 20,00 = 147,50 net, 28,03 VAT, 175,53 gross; the open items grow by the gross.
    EXPECT_DOUBLE_EQ(w.find<ui::NumericEdit>("FnpNumericEdit4")->value(), 275.53);
    // The booking writes the test's fixed today into DBEdit28 in day.month.year form.
    EXPECT_EQ(w.find<QLineEdit>("DBEdit28")->text(), apptest::today.toString("dd.MM.yyyy"));
    // The positions grid shows what was delivered with the invoice.
    auto* grid = view->positionGrid();
    // The last column of row 1 reads 3,000, the full ordered quantity of position 1.
    EXPECT_EQ(grid->rowTexts(1).last(), "3,000"); // "Geliefert"
    dbf::Table& jobs = f.db.openTable("Dbf2");
    ASSERT_TRUE(jobs.locate("NR", 5));
    EXPECT_EQ(jobs.text("AUSFUEHR"), "vom 01.03. - 04.03.2026");
    // Booking the final invoice changes the job's ART from the "2" written in fillFolder to "4".
    EXPECT_EQ(jobs.text("ART"), "4");
    // The master record's RECHNR went in at 17; one booked invoice moves it to 18.
    EXPECT_EQ(store::MasterData(f.db).invoiceNumber(), 18);
}

// Two attempts that must leave every store untouched. The first leaves TForm13 with BitBtn2. The
// second chooses "Tages-Rapport (SOLL)" and then leaves the TForm58 it opens with BitBtn2.
TEST(PrintProgramWindow, ClosingOrCancellingAnEntrysWindowChangesNothing) {
    Folder f;
    fillFolder(f);
    Window w(f.db);
    Printing p;
    w.window->findChild<orders::JobView*>()->showJob(5, orders::JobEntry::ByNumber);
    p.runner.then([](QDialog& d) { d.findChild<QPushButton*>("BitBtn2")->click(); });
    w.find<QPushButton>("BitBtn9")->click();
    p.runner.then([](QDialog& d) {
        auto* list = d.findChild<QComboBox*>("ComboBox1");
        list->setCurrentIndex(list->findText("Tages-Rapport (SOLL)"));
        d.findChild<QPushButton*>("BitBtn1")->click();
    });
    // The target sheet opens and is left with "Abbrechen".
    p.runner.then([](QDialog& d) {
        EXPECT_EQ(d.objectName(), "TForm58");
        d.findChild<QPushButton*>("BitBtn2")->click();
    });
    w.find<QPushButton>("BitBtn9")->click();
    // All three scripts must have been used, so each window named above really opened.
    EXPECT_EQ(p.runner.pendingScripts(), 0);
    EXPECT_TRUE(p.printed.empty());
    EXPECT_EQ(w.prompter.questions(), QStringList{});
    EXPECT_TRUE(w.prompter.notices().isEmpty());
    // No record is added to the rapport table, and the open items stay at the 100,00 from
    // fillFolder.
    EXPECT_EQ(f.db.rapport().recordCount(), 0);
    EXPECT_DOUBLE_EQ(w.find<ui::NumericEdit>("FnpNumericEdit4")->value(), 100);
}

// An advance invoice of 333,33 net from the print program, then a second attempt with the amount
// left at 0.
TEST(PrintProgramWindow, AdvanceInvoiceFromThePrintProgram) {
    Folder f;
    fillFolder(f);
    Window w(f.db);
    Printing p;
    auto* view = w.window->findChild<orders::JobView*>();
    view->showJob(5, orders::JobEntry::ByNumber);
    p.runner
        .then([](QDialog& d) {
            auto* list = d.findChild<QComboBox*>("ComboBox1");
            list->setCurrentIndex(list->findText("Abschlags-Rechnung"));
            d.findChild<QPushButton*>("BitBtn1")->click();
        })
        .then([](QDialog& d) {
            EXPECT_EQ(d.objectName(), "TForm18");
            EXPECT_EQ(d.findChild<QLineEdit*>("Edit1")->text(), "HUBER");
            auto* amount = d.findChild<ui::NumericEdit*>("FnpNumericEdit2");
            // The amount is typed as keys into a selected field rather than set from outside, so
            // the field's own input handling takes it.
            amount->setFocus();
            amount->selectAll();
            QTest::keyClicks(amount, "333,33");
            d.findChild<QPushButton*>("BitBtn1")->click();
        });
    w.prompter.answer(true);
    w.find<QPushButton>("BitBtn9")->click();
    // On failure, the prompter's texts are printed to show why nothing was printed.
    EXPECT_EQ(p.kinds, QStringList{"1. Abschlags-Rechnung"}) << w.prompter.texts().join("\n").toStdString();
    EXPECT_EQ(w.prompter.questions(), QStringList{"Rechnung verbuchen ?"});
    // 333,33 + 63,33 VAT: the open item is the printed gross.
    EXPECT_DOUBLE_EQ(w.find<ui::NumericEdit>("FnpNumericEdit4")->value(), 100 + 396.66);
    // The first page lists the advance.
    auto* advances = w.find<ui::StringGrid>("StringAlignGrid7");
    // The advance took invoice number 17, the counter's value from fillFolder.
    EXPECT_EQ(advances->cell(0, 1), "17");

    // An amount of 0 prints and books nothing.
    p.runner
        .then([](QDialog& d) {
            auto* list = d.findChild<QComboBox*>("ComboBox1");
            list->setCurrentIndex(list->findText("Abschlags-Rechnung"));
            d.findChild<QPushButton*>("BitBtn1")->click();
        })
        .then([](QDialog& d) { d.findChild<QPushButton*>("BitBtn1")->click(); });
    w.find<QPushButton>("BitBtn9")->click();
    // Still one printed document and a counter of 18, so the zero amount neither printed nor used
    // an invoice number.
    EXPECT_EQ(p.printed.size(), 1u);
    EXPECT_EQ(store::MasterData(f.db).invoiceNumber(), 18);
}

TEST(PrintProgramWindow, SupplementaryQuoteAndBlankFormFromThePrintProgram) {
    Folder f;
    fillFolder(f);
    Window w(f.db);
    Printing p;
    w.window->findChild<orders::JobView*>()->showJob(5, orders::JobEntry::ByNumber);
    // Builds a script that picks an entry in ComboBox1 and presses BitBtn1. entry is captured by
    // value because the returned lambda runs after choose has returned.
    auto choose = [](const QString& entry) {
        return [entry](QDialog& d) {
            auto* list = d.findChild<QComboBox*>("ComboBox1");
            list->setCurrentIndex(list->findText(entry));
            d.findChild<QPushButton*>("BitBtn1")->click();
        };
    };
    p.runner.then(choose("Nachtrags-Angebot")).then([](QDialog& d) {
        EXPECT_EQ(d.objectName(), "TForm47");
        auto* grid = d.findChild<ui::StringGrid*>("StringAlignGrid1");
        // ">" moves the fields and the list's highlight together.
        emit grid->rowChosen(1);
        d.findChild<QToolButton*>("next")->click();
        EXPECT_EQ(grid->row(), 2);
        EXPECT_EQ(d.findChild<QLineEdit*>("Edit4")->text(), "Arbeit 2");
        d.findChild<QToolButton*>("prior")->click();
        EXPECT_EQ(grid->row(), 1);
        emit grid->rowChosen(2); // "Arbeit 2", 2 × 10,00
        auto* entry = d.findChild<ui::NumericEdit*>("FnpNumericEdit1");
        // Choosing row 2 proposes that position's quantity of 2; the typed 2,5 replaces it.
        EXPECT_DOUBLE_EQ(entry->value(), 2); // the ordered quantity is proposed
        entry->setFocus();
        entry->selectAll();
        QTest::keyClicks(entry, "2,5");
        d.findChild<QPushButton*>("BitBtn3")->click();
        // Pressing BitBtn3 writes the new quantity into column 5 of row 2 with three decimals.
        EXPECT_EQ(grid->cell(5, 2), "2,500");
        // The sum follows the entered quantity: 2,5 × 10,00 = 25.
        EXPECT_DOUBLE_EQ(d.findChild<ui::NumericEdit*>("FnpNumericEdit2")->value(), 25);
        d.findChild<QPushButton*>("BitBtn1")->click();
    });
    w.find<QPushButton>("BitBtn9")->click();
    EXPECT_EQ(p.kinds, QStringList{"Nachtrags-Angebot"});

    // A blank form with the choice switched on but nothing chosen says so and stays open.
    p.runner.then(choose("Blankett")).then([](QDialog& d) {
        EXPECT_EQ(d.objectName(), "TForm21");
        d.findChild<QCheckBox*>("CheckBox1")->setChecked(true);
        d.findChild<QPushButton*>("BitBtn1")->click();
        EXPECT_TRUE(d.isVisible());
        // Enter from the address into the list and the arrow keys through it mark nothing; the
        // space bar marks the current position and takes the mark back.
        auto* grid = d.findChild<ui::StringGrid*>("StringAlignGrid1");
        // The dialog is made the active window so the key clicks and focus moves below reach its
        // widgets.
        QApplication::setActiveWindow(&d);
        auto* town = d.findChild<QLineEdit*>("Edit4");
        town->setFocus();
        // Return moves the focus from field to field. The loop stops as soon as the grid has the
        // focus, and at most after four presses, so it cannot run on.
        for (int i = 0; i < 4 && QApplication::focusWidget() != grid; ++i)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        ASSERT_EQ(QApplication::focusWidget(), grid);
        QTest::keyClick(grid, Qt::Key_Down);
        QTest::keyClick(grid, Qt::Key_Up);
        // Neither column 1 nor column 5 of row 5 holds text, so moving with the arrow keys marked
        // nothing.
        EXPECT_EQ(grid->cell(5, 1) + grid->cell(5, 2), "");
        QTest::keyClick(grid, Qt::Key_Down);
        // The first Space marks the current row with "1"; the second takes the mark back.
        QTest::keyClick(grid, Qt::Key_Space);
        EXPECT_EQ(grid->cell(5, 2).trimmed(), "1");
        QTest::keyClick(grid, Qt::Key_Space);
        EXPECT_EQ(grid->cell(5, 2), "");
        QTest::keyClick(grid, Qt::Key_Return);
        EXPECT_EQ(grid->cell(5, 1) + grid->cell(5, 2), "");
        // Marking row 1 through the signal gives the check a chosen position, so this press closes
        // the window.
        emit grid->rowToggled(1);
        d.findChild<QPushButton*>("BitBtn1")->click();
        EXPECT_FALSE(d.isVisible());
    });
    w.find<QPushButton>("BitBtn9")->click();
    EXPECT_EQ(p.kinds, (QStringList{"Nachtrags-Angebot", "Blankett"}));
    // Only the first, refused press in TForm21 gives a notice; neither kind asks a question.
    EXPECT_EQ(
        w.prompter.notices(),
        QStringList{"Sie haben die Option einzelne Positionen gewählt, aber keine Positionen ausgewählt!"});
    EXPECT_TRUE(w.prompter.questions().isEmpty());
}

// Extracts the text of a PDF with pdftotext, keeping the layout and writing to standard output,
// and waits up to 30 seconds. Each time of the form dd.MM.yyyy hh:mm becomes ZEIT so two runs
// compare equal.
QString pdfText(const QString& pdf) {
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    EXPECT_TRUE(p.waitForFinished(30000));
    // The time of printing differs between the two runs.
    return QString::fromUtf8(p.readAllStandardOutput())
        .replace(QRegularExpression(QStringLiteral("\\d\\d\\.\\d\\d\\.\\d{4} \\d\\d:\\d\\d")),
                 QStringLiteral("ZEIT"));
}

// The sub-command prints the pages the window prints.
TEST(PrintProgramWindow, CommandLinePrintsTheSamePagesAsTheWindow) {
    // The temporary directory holds the data folder and both PDFs.
    testsupport::TempDir dir;
    const QString folder = dir.file(QStringLiteral("firma"));
    QProcess demo;
    // The executable's "demo" command fills the new folder with the data that job 242 below is
    // taken from; it must end with exit code 0.
    demo.start(QStringLiteral(ORBANTIS_EXE), {QStringLiteral("demo"), folder});
    ASSERT_TRUE(demo.waitForFinished(60000));
    ASSERT_EQ(demo.exitCode(), 0);
    const QString cli = dir.file(QStringLiteral("cli.pdf"));
    QProcess command;
    // The "print" command writes invoice 242 from the same folder as a PDF. On failure its
    // standard error is shown.
    command.start(QStringLiteral(ORBANTIS_EXE),
                  {QStringLiteral("print"), QStringLiteral("--data"), folder, QStringLiteral("rechnung"),
                   QStringLiteral("242"), QStringLiteral("--pdf"), cli, QStringLiteral("--lohn")});
    ASSERT_TRUE(command.waitForFinished(60000));
    ASSERT_EQ(command.exitCode(), 0) << command.readAllStandardError().toStdString();

    // The same folder is opened in-process only after the command has finished.
    store::Database db(folder);
    db.open();
    Window w(db);
    Printing p;
    w.window->findChild<orders::JobView*>()->showJob(242, orders::JobEntry::ByNumber);
    p.runner
        .then([](QDialog& d) {
            auto* list = d.findChild<QComboBox*>("ComboBox1");
            // The window run chooses "End-Rechnung" with CheckBox1 switched on, so that its output
            // matches the command's pages.
            list->setCurrentIndex(list->findText("End-Rechnung"));
            d.findChild<QCheckBox*>("CheckBox1")->setChecked(true);
            d.findChild<QPushButton*>("BitBtn1")->click();
        })
        .then([](QDialog& d) { d.findChild<QPushButton*>("BitBtn1")->click(); }); // time of service
    // "Nein" to the booking question leaves the invoice unbooked, like the command's.
    w.prompter.answer(false);
    w.find<QPushButton>("BitBtn9")->click();
    ASSERT_EQ(p.printed.size(), 1u);
    const QString window = dir.file(QStringLiteral("window.pdf"));
    // The command prints an invoice that is not booked: its pages carry the draft mark, as the
    // window's do where they stay unbooked.
    ASSERT_TRUE(report::writePdf(report::markedAsDraft(p.printed[0]), window));
    const QString fromWindow = pdfText(window);
    EXPECT_TRUE(fromWindow.contains(QStringLiteral("End-Rechnung"))) << fromWindow.toStdString();
    // The whole extracted text must match, not only the title found above.
    EXPECT_EQ(fromWindow, pdfText(cli));
}

} // namespace
