/*
 * Widget tests for the material search window, the material page and the Datanorm import window.
 * The fixture fills three materials and the master data markup and overhead. A ScopedPrompter
 * sends the windows' messages to a scripted prompter. Tests find widgets by object name and click
 * or type into them. Where a window opens a modal dialog, a scripted modal runner fills and
 * confirms it in place of a user. The tests then read back the grid, the prompter texts and the
 * tables.
 */
#include "materials/materialwindows.h"
#include "store/database.h"
#include "store/fieldnames.h"
#include "store/masterdata.h"
#include "support/tempdir.h"
#include "ui/modal.h"
#include "ui/prompter.h"
#include "ui/stringgrid.h"

#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

using namespace materials;

namespace {

class MaterialWindowsTest : public ::testing::Test {
protected:
    void SetUp() override {
        db = std::make_unique<store::Database>(dir.path());
        db->open();
        dbf::Table& m = db->openTable(store::handles::materials);
        // K100 has no sales price, so its take-over is priced from its cost with the 25 percent
        // markup set below.
        for (const auto& [nr, vk, ek] :
             {std::tuple{"K100", 0.0, 10.0}, {"K200", 7.0, 3.0}, {"X1", 1.0, 1.0}}) {
            m.append();
            m.setText(store::materials::MAT_NR, nr);
            m.setText(store::materials::TEXT_S, QStringLiteral("Kurz ") + nr);
            m.setText(store::materials::TEXT_M, QStringLiteral("Lang ") + nr);
            m.setText(store::materials::ME, "St");
            m.setNumber(store::materials::VK_PREIS, vk);
            m.setNumber(store::materials::EK_PREIS, ek);
            m.post();
        }
        dbf::Table& r = store::MasterData(*db).record();
        r.edit();
        r.setNumber(store::masterData::M_KALK, 25);
        r.setNumber(store::masterData::GKO_MA, 10);
        r.post();
    }
    testsupport::TempDir dir;
    std::unique_ptr<store::Database> db;
    store::ScriptedPrompter prompter;
    // Declared after prompter, so the redirection ends before the scripted prompter is destroyed.
    ui::ScopedPrompter scoped{prompter};
};

// Looks a child up by object name; a missing widget is recorded as a test failure naming it.
template <class T> T* child(QObject& parent, const char* name) {
    T* w = parent.findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(w, nullptr) << name;
    return w;
}

TEST_F(MaterialWindowsTest, SearchAndTakeOverIntoNewPosition) {
    // The position is appended but not posted: the window writes the taken material into this
    // pending record, and the post below stores it.
    dbf::Table& pos = db->openTable(store::handles::positions);
    pos.append();
    pos.setInteger(store::positions::AUF_NR, 1);
    pos.setInteger(store::positions::POSITION, 1);
    MaterialSearchWindow w(*db);
    w.show();
    child<QLineEdit>(w, "Edit1")->setText("K");
    child<QPushButton>(w, "BitBtn3")->click();
    auto* grid = child<ui::StringGrid>(w, "StringAlignGrid1");
    // The first match is in row 1, and cell takes the column first; X1 in row 3 shows the list
    // runs on past the matches.
    EXPECT_EQ(grid->rowTexts(1).mid(0, 2), (QStringList{"K100", "Lang K100"}));
    EXPECT_EQ(grid->cell(0, 3), "X1");
    EXPECT_TRUE(prompter.texts().isEmpty());
    auto* take = child<QPushButton>(w, "BitBtn1");
    // Take-over stays disabled until a row is chosen.
    EXPECT_FALSE(take->isEnabled());
    grid->setRow(1);
    emit grid->rowChosen(1);
    ASSERT_TRUE(take->isEnabled());
    take->click();
    EXPECT_EQ(w.result(), QDialog::Accepted);
    pos.post();
    pos.first();
    EXPECT_EQ(pos.text(store::positions::TEXT_NR), "K100");
    EXPECT_EQ(pos.text(store::positions::EINHEIT), "St");
    // Cost 10 with a markup of 25 gives 12.5, and 12.5 - 10 * 1.10 leaves a yield of 1.5.
    EXPECT_DOUBLE_EQ(pos.number(store::positions::MAT_VK), 12.5);
    EXPECT_DOUBLE_EQ(pos.number(store::positions::E_PREIS), 12.5);
    EXPECT_DOUBLE_EQ(pos.number(store::positions::G_MARGE), 1.5);

    // A search without match reports it.
    MaterialSearchWindow w2(*db);
    child<QLineEdit>(w2, "Edit1")->setText("Q");
    child<QPushButton>(w2, "BitBtn3")->click();
    EXPECT_EQ(prompter.texts(), QStringList{"Keinen passenden Datensatz gefunden..."});
}

// Typing the beginning of a short text and clicking its "Suchen" runs the button's search: the
// leaving of the field (which wants the whole text) shows no "not found" that eats the click.
TEST_F(MaterialWindowsTest, ClickOnTheShortTextSearchButtonSearchesTheBeginning) {
    MaterialSearchWindow w(*db);
    w.show();
    // Activating the window and processing events lets the focus change reach the field, so
    // leaving it later runs its exit search.
    QApplication::setActiveWindow(&w);
    auto* shortText = child<QLineEdit>(w, "Edit4");
    shortText->setFocus();
    QApplication::processEvents();
    // The typed text is only the beginning of "Kurz K100" and "Kurz K200"; an exit search wanting
    // the whole text would find nothing.
    QTest::keyClicks(shortText, "Kurz K");
    QTest::mouseClick(child<QPushButton>(w, "BitBtn6"), Qt::LeftButton);
    // An empty prompter shows that the field's exit search reported no miss before the click's
    // search ran.
    EXPECT_TRUE(prompter.texts().isEmpty()) << prompter.texts().join('|').toStdString();
    auto* grid = child<ui::StringGrid>(w, "StringAlignGrid1");
    EXPECT_EQ(grid->cell(0, 1), "K100");
    EXPECT_EQ(grid->cell(0, 2), "K200");

    // Leaving the field elsewhere still searches the whole text.
    shortText->setFocus();
    QApplication::processEvents();
    // "Kurz KX" begins no short text, and moving focus to Edit3 runs the exit search, which
    // reports the miss.
    QTest::keyClicks(shortText, "X");
    child<QLineEdit>(w, "Edit3")->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(prompter.texts(), QStringList{"Keinen passenden Datensatz gefunden..."});
}

TEST_F(MaterialWindowsTest, CopyOnThePage) {
    MaterialPage page(*db, nullptr);
    page.show();
    child<QLineEdit>(page, "Edit9")->setText("K2");
    // The page's number search for "K2" lists K200 in the first row, which chooseRow then makes
    // current.
    child<QPushButton>(page, "BitBtn16")->click();
    auto* grid = child<ui::StringGrid>(page, "StringAlignGrid4");
    ASSERT_EQ(grid->cell(0, 1), "K200");
    page.chooseRow(1);
    ui::ScriptedModalRunner runner;
    // The scripted dialog first confirms a taken number and must stay open; the second number,
    // K300, is accepted.
    runner.then([](QDialog& d) {
        d.findChild<QLineEdit*>("Edit1")->setText("K100"); // taken
        d.findChild<QPushButton*>("BitBtn1")->click();
        EXPECT_TRUE(d.isVisible());
        d.findChild<QLineEdit*>("Edit1")->setText("K300");
        d.findChild<QPushButton*>("BitBtn1")->click();
    });
    ui::ScopedModalRunner scopedRunner(runner);
    // Yes to the copy question; the prompter then holds that question, the taken-number notice and
    // one more text.
    prompter.answer(true);
    child<QPushButton>(page, "BitBtnKopieren")->click();
    EXPECT_EQ(runner.opened(), QStringList{"TForm36"});
    ASSERT_EQ(prompter.texts().size(), 3);
    EXPECT_EQ(prompter.texts()[0], "Material K200 kopieren ?");
    EXPECT_EQ(prompter.texts()[1], takenNumberText());
    // After the copy the page is in edit: Save is enabled and New disabled.
    EXPECT_TRUE(child<QPushButton>(page, "BitBtnSpeichern")->isEnabled());
    EXPECT_FALSE(child<QPushButton>(page, "BitBtnNeu")->isEnabled());
    dbf::Table& m = db->material();
    m.selectOrder(QString());
    ASSERT_TRUE(m.locate(store::materials::MAT_NR, "K300"));
    EXPECT_EQ(m.text(store::materials::TEXT_M), "Lang K200");
    EXPECT_DOUBLE_EQ(m.number(store::materials::VK_PREIS), 7.0);
}

TEST_F(MaterialWindowsTest, ImportFromTheDatanormWindow) {
    // One header line and two article lines; the second article has "12a45" where a number is
    // read, which the last notice reports.
    const QString file = dir.file("artikel.001");
    {
        QFile f(file);
        f.open(QIODevice::WriteOnly);
        f.write(
            "V 010125Lieferant                 Artikel\r\nA;N;4711;00;Kabel NYM;3x1,5;1;2;m;12345;R1;HW7;\r\n"
            "A;N;4712;00;Kaputt;;1;2;m;12a45;R1;HW7;\r\n");
    }
    DatanormWindow w(*db);
    w.show();
    // The file chooser is replaced, so no dialog asks for the file.
    w.setFileChooser([&](const QString&) { return file; });
    ui::ScriptedModalRunner runner;
    runner.then([](QDialog& d) {
        // The dialog counts two articles without the header; the supplier and the G put before
        // each number are filled in, so 4711 is stored as G4711.
        EXPECT_EQ(d.findChild<QLineEdit*>("Edit3")->text(), "2"); // two articles; the header is none
        d.findChild<QLineEdit*>("Edit4")->setText("Muster");
        d.findChild<QLineEdit*>("Edit5")->setText("G");
        d.findChild<QPushButton*>("BitBtn1")->click();
    });
    ui::ScopedModalRunner scopedRunner(runner);
    // Yes to copying MATERIAL.DBF aside before the import; the summary holds the copy's path, and
    // that file must exist.
    prompter.answer(true); // copy MATERIAL.DBF aside first
    child<QPushButton>(w, "BitBtn1")->click();
    EXPECT_EQ(runner.opened(), QStringList{"TForm42"});
    auto* progress = child<QProgressBar>(w, "ProgressBar1");
    // The bar at its maximum shows the whole file was read.
    EXPECT_EQ(progress->value(), progress->maximum()); // the file was read to its end
    const QStringList texts = prompter.texts();
    ASSERT_EQ(texts.size(), 3);
    EXPECT_EQ(texts[1], "Datei einlesen beendet...");
    EXPECT_TRUE(texts[2].contains(QStringLiteral("nicht lesbarer Zahl")));
    EXPECT_FALSE(w.lastSummary().backupPath.isEmpty());
    EXPECT_TRUE(QFile::exists(w.lastSummary().backupPath));
    dbf::Table& m = db->material();
    m.selectOrder(QString());
    ASSERT_TRUE(m.locate(store::materials::MAT_NR, "G4711"));
    EXPECT_EQ(m.text(store::materials::LIEFER), "Muster");
    EXPECT_TRUE(w.session().go);
}

} // namespace
