/*
 * Exercises the main window built over a fresh folder of tables: frame and tab captions, grid
 * setup, start values read from the invoice register and open items, which tables stay open and
 * which display formats they get, the save questions raised by page changes and by focus leaving a
 * page, and how F1 maps controls and windows to help topics. Each test fills a Folder through
 * f.add before constructing Window, then drives the window with Qt signals, focus moves and key
 * clicks. The fixture's prompter records every question and notice and hands out scripted answers,
 * so tests compare exact prompt sequences. editEverything puts one record of each of six tables
 * into edit state, which the page-change tests build on.
 */
#include "../ui/qstring_printer.h"
#include "app/help.h"
#include "app/mainwindow.h"
#include "app/startup.h"
#include "dailyreports/entrywindow.h"
#include "dailyreports/evaluationboxes.h"
#include "dailyreports/targetsheetwindow.h"
#include "fixture.h"
#include "invoicing/blankformwindow.h"
#include "invoicing/supplementwindow.h"
#include "openitems/openitemwindows.h"
#include "ui/datefield.h"
#include "ui/displayformat.h"
#include "ui/numericedit.h"
#include "ui/stringgrid.h"

#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QWindow>
#include <gtest/gtest.h>

using apptest::Folder;
using apptest::Window;

namespace {

TEST(MainWindow, FrameCaptionsAndPages) {
    Folder f;
    // Tests that need an active window or real focus construct Window with the single-argument
    // form; this one only reads properties.
    Window w(f.db, false);
    EXPECT_EQ(w.window->objectName(), QStringLiteral("TForm1"));
    EXPECT_TRUE(w.window->windowTitle().contains(QStringLiteral("Vers. 18.1")));
    EXPECT_EQ(w.window->size(), QSize(1024, 768));
    auto* end = w.find<QPushButton>(QStringLiteral("BitBtnEnde"));
    EXPECT_EQ(end->text(), QStringLiteral("&Ende"));
    EXPECT_EQ(end->toolTip(), QStringLiteral("Programm beenden"));

    // Tab texts are collected in index order, so the list comparisons check count and order as
    // well as wording.
    QStringList captions, subCaptions;
    for (int i = 0; i < w.window->pageControl()->count(); ++i)
        captions << w.window->pageControl()->tabText(i);
    for (int i = 0; i < w.window->otherPageControl()->count(); ++i)
        subCaptions << w.window->otherPageControl()->tabText(i);
    // Index 5, "Sonstiges", hosts the second page control; other tests select its seven sub-pages
    // by their index in the second list.
    EXPECT_EQ(captions, (QStringList{"Angebote / Aufträge", "Kunden", "Material", "Leistungstexte", "O P",
                                     "Sonstiges"}));
    EXPECT_EQ(subCaptions, (QStringList{"Auswertungen", "Stammdaten", "Standard-Texte", "Texte Mahnung",
                                        "System", "Personal", "Maschinen"}));
}

// Table-driven: each case names a grid, its expected size and one column whose heading, width and
// right alignment are checked, so a grid can appear in several cases.
TEST(MainWindow, GridsAreSetUpWithHeadingsWidthsAndAlignment) {
    Folder f;
    Window w(f.db, false);
    struct Case {
        const char* name;
        int columns, rows;
        int column;
        const char* heading;
        int width;
        bool right;
    };
    const Case cases[] = {
        {"StringAlignGrid2", 9, 100, 5, "          Menge", 100, true},
        {"StringAlignGrid2", 9, 100, 7, "", 0, false},
        {"StringAlignGrid2", 9, 100, 8, "      Geliefert", 100, true},
        {"StringAlignGrid2", 9, 100, 4, "Text", 460, false},
        {"StringAlignGrid6", 3, 20, 2, "          Netto €", 90, true},
        {"StringAlignGrid7", 4, 20, 3, "Verr.", 30, true},
        {"StringAlignGrid1", 6, 50, 5, "", 0, false},
        {"StringAlignGrid3", 8, 12, 4, "              Betrag €", 120, true},
        {"StringAlignGrid3", 8, 12, 6, "Teil-Rechnung.€", 120, true},
        {"StringAlignGrid8", 8, 12, 3, "                  Netto €", 145, true},
        {"StringAlignGrid8", 8, 12, 6, "Art", 30, false},
        {"StringAlignGrid4", 6, 1000, 3, "VK-Preis", 70, true},
        {"StringAlignGrid4", 6, 1000, 5, "Suchwort", 105, false},
    };
    for (const auto& c : cases) {
        // Failures are labelled with grid and column because the same grid repeats across cases.
        SCOPED_TRACE(std::string(c.name) + " column " + std::to_string(c.column));
        auto* g = w.window->grid(QString::fromLatin1(c.name));
        // An unknown grid name ends the test here instead of dereferencing a null pointer below.
        ASSERT_NE(g, nullptr);
        EXPECT_EQ(g->columnCount(), c.columns);
        EXPECT_EQ(g->rowCount(), c.rows);
        // cell takes the column first and the row second; row 0 is the heading row, and the
        // leading spaces of a heading are part of the exact comparison.
        EXPECT_EQ(g->cell(c.column, 0), QString::fromUtf8(c.heading));
        // A width of 0 goes with an empty heading, as in column 7 of StringAlignGrid2.
        EXPECT_EQ(g->columnWidth(c.column), c.width);
        // Alignment is a flag set; masking with AlignRight ignores any vertical flags it also
        // carries.
        EXPECT_EQ(bool(g->columnAlignment(c.column) & Qt::AlignRight), c.right);
    }
    EXPECT_TRUE(w.window->grid(QStringLiteral("StringAlignGrid2"))->rowSelect());
}

// The start values: the invoice register list starts on the date of the register's first record
// (today for an empty register or an empty date), the open items are summed.
TEST(MainWindow, StartValuesFromInvoiceRegisterAndOpenItems) {
    // One case is a set of invoice register dates and open amounts to write, plus the start date
    // and sum the window must show.
    struct Case {
        std::vector<QDate> registerDates;
        std::vector<double> open;
        QDate expectedStart;
        double expectedSum;
    };
    // Case two sums 120.5 + 30.25 + 0 = 150.75 and starts on the first record's date although the
    // second is older; case three has a null date, so it starts today, and -10 + 10 shows that
    // negative amounts are summed too.
    const Case cases[] = {
        {{}, {}, apptest::today, 0},
        // The first record counts even when a later one is older.
        {{QDate(2025, 4, 2), QDate(2024, 1, 15)}, {120.5, 30.25, 0}, QDate(2025, 4, 2), 150.75},
        {{QDate()}, {-10, 10}, apptest::today, 0},
    };
    for (const auto& c : cases) {
        // A fresh Folder per case keeps records from one case out of the next.
        Folder f;
        for (const QDate& d : c.registerDates)
            f.add(QStringLiteral("Dbf9b"), [&](dbf::Table& t) {
                t.setInteger(QStringLiteral("RNR"), 1);
                t.setDate(QStringLiteral("DATUM"), d);
            });
        for (double v : c.open)
            f.add(QStringLiteral("Dbf7"), [&](dbf::Table& t) { t.setNumber(QStringLiteral("ROFFEN"), v); });
        // Every table is closed so the window starts from closed tables, as at program start.
        f.db.closeAll();
        Window w(f.db, false);
        EXPECT_EQ(w.window->startValues().registerStart, c.expectedStart);
        // Only the first picker follows the register; pickers 2 to 6 show today whatever the data.
        EXPECT_EQ(w.find<ui::DateField>(QStringLiteral("DateTimePicker1"))->date(), c.expectedStart);
        for (int i = 2; i <= 6; ++i)
            EXPECT_EQ(w.find<ui::DateField>(QStringLiteral("DateTimePicker%1").arg(i))->date(),
                      apptest::today)
                << i;
        // FnpNumericEdit4 carries the sum of ROFFEN over every open-item record.
        EXPECT_DOUBLE_EQ(w.find<ui::NumericEdit>(QStringLiteral("FnpNumericEdit4"))->value(), c.expectedSum);
        // The open items stand on their first record again.
        if (!c.open.empty()) {
            // Summing walks the open items, and the window must leave the cursor back on record 1
            // afterwards.
            EXPECT_EQ(f.db.op().recNo(), 1);
        }
        // Startup must not prompt; on failure every recorded text is printed, one per line.
        EXPECT_TRUE(w.prompter.texts().isEmpty()) << w.prompter.texts().join('\n').toStdString();
    }
}

TEST(MainWindow, TablesLeftOpenAfterCreationAndFormatsOnEveryOpening) {
    Folder f;
    Window w(f.db, false);
    // Each table opened at start must still be open unless it is listed as closed after start.
    for (const auto& h : app::tablesOpenedAtStart())
        EXPECT_EQ(f.db.table(h).isOpen(), !app::tablesClosedAfterStart().contains(h)) << h.toStdString();
    for (const char* h : {"Dbf1", "Dbf2", "Dbf3", "Dbf4", "Dbf6", "Dbf8", "Dbf9"})
        EXPECT_FALSE(f.db.table(QString::fromLatin1(h)).isOpen()) << h;
    // The index orders set on the start tables must survive the start.
    EXPECT_EQ(f.db.material().orderName(), QStringLiteral("MATNR"));
    EXPECT_EQ(f.db.position().orderName(), QStringLiteral("POSNR"));
    EXPECT_EQ(f.db.titel().orderName(), QStringLiteral("TITNR.NDX"));

    // A table opened later by a handler gets its formats on that opening, and again after a
    // close and a new opening.
    dbf::Table& position = f.db.openTable(QStringLiteral("Dbf4"));
    // Dbf4 gets its formats when a handler opens it: three decimals for quantities, two for the
    // unit price.
    EXPECT_EQ(ui::displayFormat(position, QStringLiteral("MENGE")).pattern, QStringLiteral("0.000"));
    EXPECT_EQ(ui::displayFormat(position, QStringLiteral("E_PREIS")).pattern, QStringLiteral("0.00"));
    position.close();
    // Formats are cleared while the table is closed, so the pattern seen after reopening can only
    // come from that new opening.
    ui::clearDisplayFormats(position);
    position.open();
    EXPECT_EQ(ui::displayFormat(position, QStringLiteral("LIEFERN")).pattern, QStringLiteral("0.000"));
    EXPECT_EQ(ui::displayFormat(f.db.kalkula(), QStringLiteral("GEWINN")).pattern, QStringLiteral("0.00 €"));
    EXPECT_EQ(ui::displayFormat(f.db.rechnNr(), QStringLiteral("F_KALK")).pattern, QStringLiteral("0.00"));
    // A field without a format yields an empty result rather than a default pattern.
    EXPECT_TRUE(ui::displayFormat(f.db.rechnNr(), QStringLiteral("AUFNR")).isEmpty());
}

// Every record of the six pages with their own records, in edit state.
void editEverything(Folder& f) {
    // The same six handles, in the order the page-change questions are asked.
    for (const char* h : {"Dbf4", "Dbf2", "Dbf1", "Dbf3", "Dbf6", "Dbf7"}) {
        const QString handle = QString::fromLatin1(h);
        // An empty table first gets one blank record, so first() lands on a record that can be put
        // into edit.
        if (f.db.table(handle).recordCount() == 0) f.add(handle, [](dbf::Table&) {});
        dbf::Table& t = f.db.openTable(handle);
        t.first();
        // Tests then compare each table's state against Browse to see whether it was posted or
        // cancelled.
        t.edit();
    }
}

TEST(MainWindow, PageChangeAsksPositionThenJobThenTheOtherRecordsInOrder) {
    Folder f;
    Window w(f.db, false);
    editEverything(f);
    // Marks the position and job records so the test can tell a posted change from a cancelled
    // one.
    f.db.position().setText(QStringLiteral("EINHEIT"), QStringLiteral("m²"));
    f.db.auftrag().setText(QStringLiteral("OBJEKT"), QStringLiteral("verworfen"));
    // Answers are used in question order: Position yes, Auftrag no, Kunde yes, Material no,
    // Material yes, OP no.
    w.prompter.answers({true, false, true, false, true, false});
    // "Sonstiges" shows no record of its own, so all six edited records are asked for, two of them
    // as "Material".
    w.window->pageControl()->setCurrentIndex(5); // "Sonstiges"
    EXPECT_EQ(
        w.prompter.questions(),
        (QStringList{"Änderungen Datensatz Position speichern?", "Änderungen Datensatz Auftrag speichern?",
                     "Änderungen Datensatz Kunde speichern?", "Änderungen Datensatz Material speichern?",
                     "Änderungen Datensatz Material speichern?", "Änderungen Datensatz OP speichern?"}));
    // Every table ends in Browse, whether its answer posted or cancelled it.
    for (const char* h : {"Dbf4", "Dbf2", "Dbf1", "Dbf3", "Dbf6", "Dbf7"})
        EXPECT_EQ(f.db.table(QString::fromLatin1(h)).state(), dbf::State::Browse) << h;
    EXPECT_EQ(f.db.position().text(QStringLiteral("EINHEIT")), QStringLiteral("m²")); // "Ja": posted
    EXPECT_EQ(f.db.auftrag().text(QStringLiteral("OBJEKT")), QString());              // "Nein": cancelled
    // All six scripted answers were used, one per question.
    EXPECT_EQ(w.prompter.unanswered(), 0);
}

TEST(MainWindow, PageChangeLeavesTheShownPagesRecordAlone) {
    struct Case {
        int index;
        QStringList expected;
    };
    // Showing page 1 skips the customer question and page 4 skips the OP question; the other
    // questions keep their order.
    const Case cases[] = {
        {1,
         {"Änderungen Datensatz Position speichern?", "Änderungen Datensatz Auftrag speichern?",
          "Änderungen Datensatz Material speichern?", "Änderungen Datensatz Material speichern?",
          "Änderungen Datensatz OP speichern?"}},
        {4,
         {"Änderungen Datensatz Position speichern?", "Änderungen Datensatz Auftrag speichern?",
          "Änderungen Datensatz Kunde speichern?", "Änderungen Datensatz Material speichern?",
          "Änderungen Datensatz Material speichern?"}},
    };
    for (const auto& c : cases) {
        Folder f;
        Window w(f.db, false);
        editEverything(f);
        w.window->pageControl()->setCurrentIndex(c.index);
        EXPECT_EQ(w.prompter.questions(), c.expected) << c.index;
        // Unanswered questions count as "Nein"; the shown page's record is still being edited.
        EXPECT_NE(f.db.table(c.index == 1 ? QStringLiteral("Dbf1") : QStringLiteral("Dbf7")).state(),
                  dbf::State::Browse);
    }
    // Back on the first page, only the other pages' records are asked for.
    Folder f;
    Window w(f.db, false);
    // The page is moved off 0 before records are edited, and the prompter is cleared, so only the
    // move back to 0 is recorded.
    w.window->pageControl()->setCurrentIndex(1);
    w.prompter.clear();
    editEverything(f);
    // Page 0's own records, position and job, are left out of the questions.
    w.window->pageControl()->setCurrentIndex(0);
    EXPECT_EQ(
        w.prompter.questions(),
        (QStringList{"Änderungen Datensatz Kunde speichern?", "Änderungen Datensatz Material speichern?",
                     "Änderungen Datensatz Material speichern?", "Änderungen Datensatz OP speichern?"}));
}

TEST(MainWindow, QuestionHooksReachThePages) {
    Folder f;
    Window w(f.db, false);
    QStringList calls;
    // Hooks are set on the live window before the page change, so every call lands in calls.
    auto& h = w.window->ruleHooks();
    h.positionsAsked = [&] { calls << "positions"; };
    h.customerAsked = [&] { calls << "customer"; };
    h.openItemAsked = [&] { calls << "op"; };
    h.materialAsked = [&] { calls << "material"; };
    editEverything(f);
    f.db.material().cancel(); // not being edited: no question, no hook
    w.window->pageControl()->setCurrentIndex(5);
    // One entry per hook in question order; no material entry, even though Dbf6 is still asked as
    // "Material".
    EXPECT_EQ(calls, (QStringList{"positions", "customer", "op"}));
}

TEST(MainWindow, LeavingAPageDiscardsWithoutAsking) {
    Folder f;
    // The single-argument form gives an active window, which the focus moves below need.
    Window w(f.db);
    ASSERT_TRUE(w.window->isActiveWindow());
    QStringList exited;
    w.window->ruleHooks().customerExited = [&] { exited << "customer"; };
    w.window->ruleHooks().materialExited = [&] { exited << "material"; };
    w.window->ruleHooks().openItemExited = [&] { exited << "op"; };
    // The end button only serves as a place to move focus to, which makes the focus leave the
    // page's control.
    auto* end = w.find<QPushButton>(QStringLiteral("BitBtnEnde"));

    struct Case {
        int page;
        const char* control;
        QStringList cancelled; // handles cancelled by the exit
        QStringList kept;      // handles still being edited
        QStringList hooks;
        QStringList asked; // what was typed for a customer is not thrown away unasked ("Nein" here)
    };
    const Case cases[] = {
        {0, "StringAlignGrid2", {"Dbf2"}, {"Dbf1", "Dbf7"}, {}, {}},
        {1,
         "StringAlignGrid1",
         {"Dbf1", "Dbf2"},
         {"Dbf3", "Dbf7"},
         {"customer"},
         {"Änderungen Datensatz Kunde speichern?"}},
        {2, "StringAlignGrid4", {"Dbf3"}, {"Dbf1", "Dbf2"}, {"material"}, {}},
        {4, "FnpNumericEdit4", {"Dbf7"}, {"Dbf1", "Dbf3"}, {"op"}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.control);
        exited.clear();
        // The page is shown before editEverything, so page-change questions cannot touch the fresh
        // edit states.
        w.window->pageControl()->setCurrentIndex(c.page);
        editEverything(f);
        // Clearing here means only questions raised by the exit are compared.
        w.prompter.clear();
        auto* control = w.find(QString::fromLatin1(c.control));
        // Focus is first put on the page's control, then moved to the end button; leaving the
        // control is what triggers the exit.
        apptest::focus(control);
        ASSERT_EQ(QApplication::focusWidget(), control);
        apptest::focus(end);
        for (const auto& h : c.cancelled)
            EXPECT_EQ(f.db.table(h).state(), dbf::State::Browse) << h.toStdString();
        for (const auto& h : c.kept)
            EXPECT_EQ(f.db.table(h).state(), dbf::State::Edit) << h.toStdString();
        EXPECT_EQ(exited, c.hooks);
        EXPECT_EQ(w.prompter.texts(), c.asked);
        // Every table is cancelled so the next case's states come only from its own exit.
        for (const char* h : {"Dbf4", "Dbf2", "Dbf1", "Dbf3", "Dbf6", "Dbf7"})
            f.db.table(QString::fromLatin1(h)).cancel();
    }
}

TEST(MainWindow, HelpTopicsOfPagesAndTheHelpKey) {
    Folder f;
    Window w(f.db);
    // Every topic the program's windows carry has a page of its own.
    for (int topic : {4, 5, 6, 7, 8, 18, 19, 23, 29, 32, 39, 44, 50, 51, 55, 56, 57})
        EXPECT_FALSE(app::helpPageUrl(topic).isEmpty()) << topic;
    struct Case {
        const char* control;
        // subPage -1 means the control sits on a main page and the second page control is left
        // alone.
        int subPage; // -1: a main page
        int page;
        int topic;
    };
    const Case cases[] = {
        {"StringAlignGrid2", -1, 0, 32}, {"StringAlignGrid1", -1, 1, 18}, {"StringAlignGrid4", -1, 2, 19},
        {"FnpNumericEdit4", -1, 4, 44},  {"DBEditFIRMA", 1, 5, 4},        {"DBMemoANG_ANF1", 2, 5, 5},
        {"DBMemoMAHN1", 3, 5, 6},        {"DBEdit53", 5, 5, 7},           {"DBEdit58", 6, 5, 8},
        {"DateTimePicker1", 0, 5, 57},   {"ProgressBar1", 4, 5, 57},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.control);
        w.window->pageControl()->setCurrentIndex(c.page);
        // Controls on "Sonstiges" need both their main page and their sub-page shown.
        if (c.subPage >= 0) w.window->otherPageControl()->setCurrentIndex(c.subPage);
        auto* control = w.find(QString::fromLatin1(c.control));
        EXPECT_EQ(app::helpTopicOf(control), c.topic);
        // Strong focus is forced so controls such as the progress bar can take focus and receive
        // F1.
        control->setFocusPolicy(Qt::StrongFocus);
        apptest::focus(control);
        // F1 on the focused control must show the help window at that control's topic.
        QTest::keyClick(control, Qt::Key_F1);
        EXPECT_TRUE(app::HelpWindow::instance().isVisible());
        EXPECT_EQ(app::HelpWindow::instance().currentTopic(), c.topic);
        // The main window is made active again so the next case's F1 starts from it, not from the
        // help.
        QApplication::setActiveWindow(w.window.get());
    }
    // The help button shows the contents.
    w.find<QToolButton>(QStringLiteral("BitBtnHilfe"))->click();
    // The help button opens the contents, topic 0, not the topic of the focused control.
    EXPECT_EQ(app::HelpWindow::instance().currentTopic(), 0);
    // The help window is a single instance; closing it keeps it hidden for later tests.
    app::HelpWindow::instance().close();
}

} // namespace

namespace {

// An open item of 100,00 for the payment window.
void openItem(Folder& f) {
    // RNR 3 with amount and open balance both 100.
    f.add("Dbf7", [](dbf::Table& t) {
        t.setInteger("RNR", 3);
        t.setNumber("RBETRAG", 100);
        t.setNumber("ROFFEN", 100);
    });
}

} // namespace

// Every window built on the pages opens its own section of the help with F1.
TEST(Help, EachWindowHasItsOwnSection) {
    Folder f;
    openItem(f);
    // Customer number 5 matches the number passed to the supplement, blank-form and target-sheet
    // windows.
    f.add("Dbf2", [](dbf::Table& t) {
        t.setInteger("NR", 5);
        t.setText("KUNDE", "HUBER");
        t.setText("TITEL", "N");
    });
    Window w(f.db);
    // Each window is paired with the help topic it must carry and is destroyed when the vector
    // goes out of scope.
    std::vector<std::pair<std::unique_ptr<QWidget>, int>> windows;
    windows.emplace_back(std::make_unique<openitems::PaymentWindow>(f.db, 1), 60);
    windows.emplace_back(std::make_unique<openitems::CustomerItemsWindow>(f.db), 61);
    windows.emplace_back(std::make_unique<openitems::ReminderWindow>(f.db), 62);
    windows.emplace_back(std::make_unique<invoicing::SupplementWindow>(
                             f.db, 5, "Nachtrags-Angebot", invoicing::FinalOptions{}, apptest::today),
                         63);
    windows.emplace_back(std::make_unique<invoicing::BlankFormWindow>(f.db, 5, apptest::today), 64);
    windows.emplace_back(std::make_unique<dailyreports::DailyReportWindow>(f.db, apptest::today), 65);
    windows.emplace_back(std::make_unique<dailyreports::TargetSheetWindow>(f.db, 5, apptest::today), 66);
    for (const auto& [window, topic] : windows) {
        SCOPED_TRACE(window->objectName().toStdString());
        EXPECT_EQ(app::helpTopicOf(window.get()), topic);
        EXPECT_FALSE(app::helpPageUrl(topic).isEmpty());
    }
    // The report printout's box, the duplicate and the e-invoice settings are looked at where they live.
    EXPECT_EQ(app::helpTopicOf(w.window->findChild<dailyreports::ReportPrintBox*>()), 67);
    EXPECT_EQ(app::helpTopicOf(w.find(QStringLiteral("EditEMail"))), 69);
    // Topic 68 is only checked for having a page, not tied to a control here.
    for (int topic : {67, 68, 69})
        EXPECT_FALSE(app::helpPageUrl(topic).isEmpty()) << topic;
}

// F1 in a modal window: the help opens at the window's section beside it, as a window of the dialog,
// so that it can be used while the dialog waits; Escape or "Schließen" in the help close the help
// alone, and the dialog stays.
TEST(Help, BesideAModalWindowTheHelpCanBeUsedAndClosedAlone) {
    Folder f;
    openItem(f);
    Window w(f.db);
    // The main window is the dialog's parent.
    openitems::PaymentWindow dialog(f.db, 1, w.window.get());
    dialog.adjustSize();
    // Top-left placement leaves room on the right, so the help can sit beside the dialog without
    // overlapping it.
    dialog.move(dialog.screen()->availableGeometry().topLeft()); // room beside it on the right
    bool ran = false;
    // A zero-delay timer runs once exec's event loop is running, while the dialog is modal; ASSERT
    // failures inside return only from the lambda.
    QTimer::singleShot(0, &dialog, [&] {
        ran = true;
        ASSERT_EQ(QApplication::activeModalWidget(), &dialog);
        QApplication::setActiveWindow(&dialog);
        // Falls back to the dialog itself when nothing inside it has focus.
        QWidget* field = dialog.focusWidget() ? dialog.focusWidget() : &dialog;
        // The same F1 is pressed twice, and the help is closed a different way each time.
        for (const char* closeBy : {"Escape", "Schließen"}) {
            SCOPED_TRACE(closeBy);
            QTest::keyClick(field, Qt::Key_F1);
            app::HelpWindow& help = app::HelpWindow::instance();
            ASSERT_TRUE(help.isVisible());
            EXPECT_EQ(help.currentTopic(), 60);
            EXPECT_TRUE(help.isWindow());
            // A window of the dialog: the modal dialog blocks every window but its own.
            EXPECT_EQ(help.parentWidget(), &dialog);
            ASSERT_NE(help.windowHandle(), nullptr);
            // The native window's transient parent must be the dialog's, so the window system
            // treats the help as belonging to it.
            EXPECT_EQ(help.windowHandle()->transientParent(), dialog.windowHandle());
            // Beside it, not over it.
            EXPECT_FALSE(help.frameGeometry().intersects(dialog.frameGeometry()))
                << help.frameGeometry().x() << "," << help.frameGeometry().width() << " / "
                << dialog.frameGeometry().x() << "," << dialog.frameGeometry().width();
            if (QString::fromUtf8(closeBy) == "Escape")
                QTest::keyClick(help.findChild<QWidget*>("HelpBrowser"), Qt::Key_Escape);
            else
                QTest::mouseClick(help.findChild<QPushButton*>("BitBtnSchliessen"), Qt::LeftButton);
            EXPECT_FALSE(help.isVisible());
            EXPECT_TRUE(dialog.isVisible());
            // Closing the help must not accept the dialog; it stays open and unanswered.
            EXPECT_EQ(dialog.result(), QDialog::Rejected);
        }
        // Ends exec, since nothing else in the test closes the dialog.
        dialog.done(QDialog::Rejected);
    });
    dialog.exec();
    // Confirms the timer body ran; otherwise none of its checks would have happened.
    EXPECT_TRUE(ran);
    // F1 on the main window afterwards: the help is a window of its own again.
    QApplication::setActiveWindow(w.window.get());
    auto* number = w.find(QStringLiteral("FnpNumericEdit1"));
    apptest::focus(number);
    QTest::keyClick(number, Qt::Key_F1);
    // After F1 from the main window, the help is no longer parented to the dialog.
    EXPECT_EQ(app::HelpWindow::instance().parentWidget(), nullptr);
    app::HelpWindow::instance().close();
}
