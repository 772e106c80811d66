/*
 * Exercises the sub-pages of "Sonstiges": the master-data, text and reminder pages with their
 * Bearbeiten/Speichern buttons and locked fields, Enter moving focus, the info window and its
 * memory parsing, the reorganisation and table-check buttons on "System", and the archive check on
 * "Stammdaten". showSubPage selects main page 5 and then a sub-page, and processes pending events
 * so the page-change handling has run before a test reaches into the controls. The edit buttons
 * put the rechnNr table into Edit and the save buttons return it to Browse, which the tests read
 * back. Notices and questions are checked through the fixture's prompter.
 */
#include "../ui/qstring_printer.h"
#include "app/infowindow.h"
#include "app/mainwindow.h"
#include "fixture.h"
#include "store/auditlog.h"
#include "store/fieldnames.h"
#include "store/masterdata.h"
#include "ui/dbfields.h"
#include "ui/modal.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <gtest/gtest.h>

using apptest::Folder;
using apptest::Window;

namespace {

// Shows the sub-page of "Sonstiges" with this index.
void showSubPage(Window& w, int index) {
    w.window->pageControl()->setCurrentIndex(5);
    w.window->otherPageControl()->setCurrentIndex(index);
    // Lets work queued by the two index changes run before the caller looks at the sub-page.
    QApplication::processEvents();
}

TEST(MasterDataPages, BearbeitenAndSpeichernStatesAndFocus) {
    struct Case {
        int subPage;
        const char* edit;
        const char* save;
        const char* first;          // focused by "Bearbeiten"
        QStringList locked;         // read-only at rest
        QStringList alwaysEditable; // editable at rest
    };
    // Sub-pages 1, 2 and 3 each have an edit and a save button, a control that gets focus on edit,
    // fields locked at rest, and fields editable at rest.
    const Case cases[] = {
        {1,
         "BitBtnStammdatenBearbeiten",
         "BitBtnStammdatenSpeichern",
         "DBEditFIRMA",
         {"DBEditFIRMA", "DBEditAUFNR", "DBEditRECHNR", "DBEditGKO_VERW", "DBEditSTEUER_ID", "DBCheckBoxBB"},
         {"DBEditF_KALK", "DBEditLOGO"}},
        {2,
         "BitBtnTexteBearbeiten",
         "BitBtnTexteSpeichern",
         "DBMemoANG_ANF1",
         {"DBMemoANG_ANF1", "DBEditZAHLUNG", "DBMemoABSCH_T1", "DBEditTEILZAH"},
         {"DBMemoNT_ANG_ANF", "DBMemoNT_ANG_END", "DBMemoNT_AUF_ANF", "DBMemoNT_AUF_END"}},
        {3,
         "BitBtnMahnungBearbeiten",
         "BitBtnMahnungSpeichern",
         "DBMemoMAHN1",
         {"DBMemoMAHN1", "DBMemoMAHN2", "DBMemoMAHN3"},
         {}},
    };
    // Asks whichever bound control type the widget is for its lock; any other widget counts as a
    // test failure.
    auto lockedState = [](QWidget* w) {
        if (auto* e = qobject_cast<ui::DbEdit*>(w)) return e->isLocked();
        if (auto* m = qobject_cast<ui::DbMemo*>(w)) return m->isLocked();
        if (auto* c = qobject_cast<ui::DbCheckBox*>(w)) return c->isLocked();
        ADD_FAILURE() << "not a bound control";
        return false;
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.first);
        Folder f;
        Window w(f.db);
        showSubPage(w, c.subPage);
        auto* edit = w.find<QPushButton>(QString::fromLatin1(c.edit));
        auto* save = w.find<QPushButton>(QString::fromLatin1(c.save));
        // At rest only Bearbeiten can be pressed.
        EXPECT_TRUE(edit->isEnabled());
        EXPECT_FALSE(save->isEnabled());
        for (const auto& name : c.locked)
            EXPECT_TRUE(lockedState(w.find(name))) << name.toStdString();
        for (const auto& name : c.alwaysEditable)
            EXPECT_FALSE(lockedState(w.find(name))) << name.toStdString();

        // Bearbeiten disables itself, enables Speichern, puts rechnNr into Edit, focuses the first
        // field and unlocks the locked ones.
        edit->click();
        EXPECT_FALSE(edit->isEnabled());
        EXPECT_TRUE(save->isEnabled());
        EXPECT_EQ(f.db.rechnNr().state(), dbf::State::Edit);
        EXPECT_EQ(QApplication::focusWidget(), w.find(QString::fromLatin1(c.first)));
        for (const auto& name : c.locked)
            EXPECT_FALSE(lockedState(w.find(name))) << name.toStdString();

        // Speichern reverses each of those steps and posts the record.
        save->click();
        EXPECT_TRUE(edit->isEnabled());
        EXPECT_FALSE(save->isEnabled());
        EXPECT_EQ(f.db.rechnNr().state(), dbf::State::Browse);
        for (const auto& name : c.locked)
            EXPECT_TRUE(lockedState(w.find(name))) << name.toStdString();
        // The logo is skipped here because the next test covers when it locks.
        for (const auto& name : c.alwaysEditable)
            if (name != QLatin1String("DBEditLOGO")) {
                EXPECT_FALSE(lockedState(w.find(name))) << name.toStdString();
            }
        EXPECT_TRUE(w.prompter.texts().isEmpty());
    }
}

TEST(MasterDataPages, AlwaysEditableFieldsStartTheEditAndLogoLocksAfterFirstSave) {
    Folder f;
    Window w(f.db);
    showSubPage(w, 1);
    auto* fkalk = w.find<ui::DbEdit>(QStringLiteral("DBEditF_KALK"));
    auto* logo = w.find<ui::DbEdit>(QStringLiteral("DBEditLOGO"));
    // F_KALK is editable at rest, so typing into it must start the edit without Bearbeiten.
    apptest::focus(fkalk);
    fkalk->selectAll();
    // Typed with a decimal comma, the value is stored as 1.35.
    QTest::keyClicks(fkalk, QStringLiteral("1,35"));
    EXPECT_EQ(f.db.rechnNr().state(), dbf::State::Edit);
    apptest::focus(logo);
    QTest::keyClicks(logo, QStringLiteral("x"));
    // Speichern is enabled by hand, so the click reaches its handler whatever state typing left
    // the button in.
    w.find<QPushButton>(QStringLiteral("BitBtnStammdatenSpeichern"))->setEnabled(true);
    w.find<QPushButton>(QStringLiteral("BitBtnStammdatenSpeichern"))->click();
    EXPECT_DOUBLE_EQ(f.db.rechnNr().number(store::masterData::F_KALK), 1.35);
    EXPECT_EQ(f.db.rechnNr().text(store::masterData::LOGO), QStringLiteral("x"));
    // Once saved with a value, the logo locks, while F_KALK stays editable.
    EXPECT_TRUE(logo->isLocked());
    EXPECT_FALSE(fkalk->isLocked());
    // Typing into the locked logo changes nothing.
    apptest::focus(logo);
    // Keys in the locked logo neither start an edit nor change the stored text.
    QTest::keyClicks(logo, QStringLiteral("y"));
    EXPECT_EQ(f.db.rechnNr().state(), dbf::State::Browse);
    EXPECT_EQ(f.db.rechnNr().text(store::masterData::LOGO), QStringLiteral("x"));
}

TEST(MasterDataPages, ReminderTextsWithParagraphsSurviveASave) {
    Folder f;
    const QString text =
        QStringLiteral("Sehr geehrte Damen und Herren,\n\nleider ist die Rechnung offen.\n\nMit "
                       "freundlichen Grüßen");
    {
        Window w(f.db);
        showSubPage(w, 3);
        w.find<QPushButton>(QStringLiteral("BitBtnMahnungBearbeiten"))->click();
        w.find<ui::DbMemo>(QStringLiteral("DBMemoMAHN2"))->setPlainText(text);
        w.find<QPushButton>(QStringLiteral("BitBtnMahnungSpeichern"))->click();
    }
    f.db.closeAll();
    // A second Database over the same folder reads back what was written, not what was held in
    // memory.
    store::Database again(f.dir.path());
    again.open();
    // toShown turns the stored text into the form a memo shows; the blank lines between paragraphs
    // must come back.
    EXPECT_EQ(ui::DbMemo::toShown(store::MasterData(again).text(store::masterData::MAHN2)), text);
    Window w(again);
    showSubPage(w, 3);
    EXPECT_EQ(w.find<ui::DbMemo>(QStringLiteral("DBMemoMAHN2"))->toPlainText(), text);
}

TEST(EnterRule, MovesOnInEditMemoAndDialogWithoutClosing) {
    Folder f;
    Window w(f.db);
    showSubPage(w, 2);
    w.find<QPushButton>(QStringLiteral("BitBtnTexteBearbeiten"))->click();
    auto* memo = w.find<ui::DbMemo>(QStringLiteral("DBMemoANG_ANF1"));
    apptest::focus(memo);
    // Return in an edited memo moves focus on and inserts no line break.
    QTest::keyClick(memo, Qt::Key_Return);
    EXPECT_NE(QApplication::focusWidget(), memo);
    EXPECT_EQ(memo->toPlainText(), QString());

    showSubPage(w, 1);
    auto* firma = w.find<ui::DbEdit>(QStringLiteral("DBEditFIRMA"));
    w.find<QPushButton>(QStringLiteral("BitBtnStammdatenBearbeiten"))->click();
    ASSERT_EQ(QApplication::focusWidget(), firma);
    // Return in the first master-data field moves focus to the street field and leaves the main
    // window open.
    QTest::keyClick(firma, Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), w.find(QStringLiteral("DBEditSTRASSE")));
    EXPECT_TRUE(w.window->isVisible());

    // In the info window Enter on the first control moves on and does not close it.
    app::InfoWindow info(w.window.get());
    info.show();
    QApplication::setActiveWindow(&info);
    auto* ok = info.findChild<QPushButton*>(QStringLiteral("BitBtnOK"));
    auto* web = info.findChild<QLabel*>(QStringLiteral("LabelWeb"));
    // The label is given a focus policy so it can take focus and receive the key.
    web->setFocusPolicy(Qt::StrongFocus);
    apptest::focus(web);
    QTest::keyClick(web, Qt::Key_Return);
    EXPECT_TRUE(info.isVisible());
    // A result of 0 means Return did not accept the info window.
    EXPECT_EQ(info.result(), 0);
    (void)ok;
}

TEST(InfoWindow, ShowsTheRealSystemAndRecomputesMemoryOnActivation) {
    // Only the MemTotal and MemAvailable lines count, in kB; MemFree is ignored.
    const auto [total, available] = app::parseMeminfo(
        QStringLiteral("MemTotal:       16314020 kB\nMemFree: 1 kB\nMemAvailable:    9042116 kB\n"));
    EXPECT_EQ(total, 16314020);
    EXPECT_EQ(available, 9042116);
    // Text without those lines gives -1 for both values.
    EXPECT_EQ(app::parseMeminfo(QStringLiteral("nothing")), (std::pair<qint64, qint64>{-1, -1}));

    app::InfoWindow info;
    EXPECT_EQ(info.objectName(), QStringLiteral("TForm_Info"));
    EXPECT_EQ(info.windowTitle(), QStringLiteral("Info"));
    const auto* os = info.findChild<QLabel*>(QStringLiteral("LabelBetriebssystem"));
    EXPECT_EQ(os->text(), QSysInfo::prettyProductName());
    EXPECT_FALSE(os->text().startsWith(QStringLiteral("Windows")));
    EXPECT_EQ(info.findChild<QLabel*>(QStringLiteral("LabelProzessor"))->text(),
              QSysInfo::currentCpuArchitecture());
    auto* total_ = info.findChild<QLabel*>(QStringLiteral("LabelSpeicherGesamt"));
    EXPECT_TRUE(total_->text().endsWith(QStringLiteral(" MB")));
    // Removing the trailing " MB" leaves a positive whole number.
    EXPECT_GT(total_->text().chopped(3).toLongLong(), 0);
    // The label is blanked, so only the recomputation on activation can fill it again.
    total_->setText(QString());
    info.show();
    QApplication::setActiveWindow(&info);
    QApplication::processEvents();
    EXPECT_TRUE(total_->text().endsWith(QStringLiteral(" MB")));
    EXPECT_TRUE(info.findChild<QLabel*>(QStringLiteral("LabelMail"))
                    ->text()
                    .contains(QStringLiteral("e-mail senden...")));

    // The info button opens it modally; "OK" closes it.
    Folder f;
    Window w(f.db, false);
    // While the scope lives, modal dialogs run through the scripted runner, which applies the
    // queued action to each opened dialog and records its object name.
    ui::ScriptedModalRunner runner;
    ui::ScopedModalRunner scope(runner);
    runner.then([](QDialog& d) { d.findChild<QPushButton*>(QStringLiteral("BitBtnOK"))->click(); });
    w.find<QToolButton>(QStringLiteral("BitBtnInfo"))->click();
    EXPECT_EQ(runner.opened(), QStringList{QStringLiteral("TForm_Info")});
}

TEST(SystemPage, BothReorganisationsReportAndMoveTheirProgressBars) {
    Folder f;
    // One material and two positions, the second without a job number, so the position
    // reorganisation has something to drop.
    f.add(store::handles::materials,
          [](dbf::Table& t) { t.setText(store::materials::MAT_NR, QStringLiteral("A1")); });
    f.add(store::handles::positions, [](dbf::Table& t) {
        t.setInteger(store::positions::AUF_NR, 1);
        t.setInteger(store::positions::POSITION, 1);
    });
    f.add(store::handles::positions, [](dbf::Table& t) { t.setInteger(store::positions::POSITION, 2); });
    // Closed so the window opens the tables itself with these records.
    f.db.closeAll();
    Window w(f.db);
    showSubPage(w, 4);
    // All buttons on "System" minus the table check and the backup leave exactly the two
    // reorganisation buttons.
    auto buttons = w.window->otherPageControl()->widget(4)->findChildren<QPushButton*>();
    buttons.removeIf([](QPushButton* b) {
        return b->objectName() == QLatin1String("BitBtnTabellenPruefen") ||
               b->objectName() == QLatin1String("BitBtnSystemDatensicherung");
    });
    ASSERT_EQ(buttons.size(), 2);
    for (auto* b : buttons)
        EXPECT_EQ(b->text(), QStringLiteral("Starten"));
    auto* bar1 = w.find<QProgressBar>(QStringLiteral("ProgressBar1"));
    auto* bar2 = w.find<QProgressBar>(QStringLiteral("ProgressBar2"));

    w.find<QPushButton>(QStringLiteral("BitBtnMaterialReorganisation"))->click();
    // Each reorganisation reports once with the name of its file.
    EXPECT_EQ(w.prompter.notices(), QStringList{QStringLiteral("Datei MATERIAL reorganisiert...")});
    EXPECT_EQ(bar1->maximum(), 3);
    // The material bar ends full at its maximum.
    EXPECT_EQ(bar1->value(), 3);
    EXPECT_TRUE(w.find<QPushButton>(QStringLiteral("BitBtnMaterialReorganisation"))->isEnabled());

    w.prompter.clear();
    w.find<QPushButton>(QStringLiteral("BitBtnPositionenReorganisation"))->click();
    EXPECT_EQ(w.prompter.notices(), QStringList{QStringLiteral("Datei POSITIONEN reorganisiert...")});
    EXPECT_EQ(bar2->maximum(), 2);
    // The position bar is back at its minimum after the run.
    EXPECT_EQ(bar2->value(), bar2->minimum());
    EXPECT_TRUE(w.find<QPushButton>(QStringLiteral("BitBtnPositionenReorganisation"))->isEnabled());
    // The position without a job number is gone.
    dbf::Table& p = f.db.openTable(store::handles::positions);
    int visible = 0;
    // Counts records by walking from first to eof; only the position with a job number remains.
    for (p.first(); !p.eof(); p.next())
        ++visible;
    EXPECT_EQ(visible, 1);
}

// A table cut short cannot be opened until it is repaired on purpose: "Prüfen und reparieren" on the
// page "System" keeps a copy of it, repairs it, and says so; a second check finds everything whole.
TEST(SystemPage, TheTableCheckRepairsACutTableAndKeepsACopy) {
    Folder f;
    for (int i = 0; i < 3; ++i)
        f.add(store::handles::openItems, [i](dbf::Table& t) { t.setInteger(store::openItems::RNR, 300 + i); });
    f.db.closeAll();
    const QString path = f.db.filePath(QStringLiteral("OP.DBF"));
    {
        QFile op(path);
        ASSERT_TRUE(op.open(QIODevice::ReadWrite));
        // Cutting 10 bytes from the file leaves the last record incomplete.
        op.resize(op.size() - 10); // the last record cut in half
    }
    Window w(f.db);
    showSubPage(w, 4);
    w.prompter.clear();
    w.find<QPushButton>(QStringLiteral("BitBtnTabellenPruefen"))->click();
    // Exactly one notice, joined with "|" on failure to show what was said.
    ASSERT_EQ(w.prompter.notices().size(), 1) << w.prompter.notices().join("|").toStdString();
    const QString told = w.prompter.notices().first();
    EXPECT_TRUE(told.contains(QStringLiteral("OP.DBF: repariert")) && told.contains(QStringLiteral("Sicherung")))
        << told.toStdString();
    // The damaged file is kept once, under Sicherung, with a name starting with "OP-beschaedigt-".
    EXPECT_EQ(QDir(f.db.folder() + QStringLiteral("/Sicherung")).entryList({QStringLiteral("OP-beschaedigt-*")}).size(), 1);
    // Two of the three records survive the repair.
    EXPECT_EQ(f.db.openTable(store::handles::openItems).recordCount(), 2);
    w.prompter.clear();
    w.find<QPushButton>(QStringLiteral("BitBtnTabellenPruefen"))->click();
    // Right after the repair, the check finds nothing left to do.
    EXPECT_EQ(w.prompter.notices(), QStringList{QStringLiteral("Alle Tabellen sind in Ordnung.")});
}

} // namespace

// "Archiv prüfen" on the page "Stammdaten": whole, it says so with the counts; a file changed in
// the archive, it names the file in the standard error box.
TEST(MasterDataPages, ArchivPruefenTellsWhetherTheArchiveIsWhole) {
    Folder f;
    // Archives one final invoice, number 41, as a small pdf.
    store::archiveDocument(f.db, store::archiveKinds::finalInvoice, 41, QDate(2026, 12, 14), "%PDF-1.4 x", "pdf");
    Window w(f.db);
    showSubPage(w, 1);
    auto* check = w.find<QPushButton>(QStringLiteral("BitBtnArchivPruefen"));
    check->click();
    ASSERT_EQ(w.prompter.texts().size(), 1);
    EXPECT_TRUE(w.prompter.texts()[0].startsWith("Das Archiv ist unversehrt.")) << w.prompter.texts()[0].toStdString();
    // The report counts one log entry and one file checked against its checksum.
    EXPECT_TRUE(w.prompter.texts()[0].contains("Einträge im Archiv-Protokoll: 1\nDateien gegen ihre Prüfsumme geprüft: 1"));

    const QString file = QDir(f.db.folder()).filePath("Archiv/2026/Rechnung_41.pdf");
    // The archived file gets owner read and write rights so it can be opened for appending.
    QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner);
    QFile changed(file);
    ASSERT_TRUE(changed.open(QIODevice::WriteOnly | QIODevice::Append));
    // Appending a single space is enough for the checksum check to fail.
    changed.write(" ");
    changed.close();
    check->click();
    // The second click adds a second text rather than replacing the first.
    ASSERT_EQ(w.prompter.texts().size(), 2);
    EXPECT_TRUE(w.prompter.texts()[1].startsWith("Das Archiv ist nicht unversehrt.")) << w.prompter.texts()[1].toStdString();
    // The failure message names the changed file.
    EXPECT_TRUE(w.prompter.texts()[1].contains("Rechnung_41.pdf"));
}
