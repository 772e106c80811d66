// The service-text page and its windows as a user works them: a new text with its labour values, its
// material list in window TForm31 (a material picked in TForm32), and a copy through TForm38.
#include "../ui/qstring_printer.h"
#include "dbf/table.h"
#include "servicetexts/servicetextwindows.h"
#include "store/database.h"
#include "store/fieldnames.h"
#include "store/masterdata.h"
#include "support/tempdir.h"
#include "ui/datagrid.h"
#include "ui/dbfields.h"
#include "ui/modal.h"
#include "ui/numericedit.h"
#include "ui/prompter.h"

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Looks a widget up by object name and records a non-fatal failure when it is missing, so callers
// still receive nullptr.
template <class T = QWidget> T* child(QObject& parent, const char* name) {
    T* w = parent.findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(w, nullptr) << name;
    return w;
}

// The ASSERTs return only from this helper, so a missing or disabled button is reported, the click
// is skipped and the test goes on.
void click(QObject& parent, const char* name) {
    auto* b = child<QPushButton>(parent, name);
    ASSERT_NE(b, nullptr);
    ASSERT_TRUE(b->isEnabled()) << name;
    QTest::mouseClick(b, Qt::LeftButton);
}

// Selecting all first makes the typed text replace the field's content; Return then ends the
// input.
void typeAndLeave(QLineEdit* edit, const QString& text) {
    ASSERT_NE(edit, nullptr);
    edit->setFocus();
    edit->selectAll();
    QTest::keyClicks(edit, text);
    QTest::keyClick(edit, Qt::Key_Return);
}

// A missing button counts as disabled, after child has reported it.
bool enabled(QObject& parent, const char* name) {
    auto* b = child<QPushButton>(parent, name);
    return b && b->isEnabled();
}

class ServiceTextWindows : public ::testing::Test {
protected:
    // Sets a wage of 45, a labour surcharge of 10 % and a material surcharge of 20 %, which gives
    // the factor 1.2. Also adds one material that has no sales price.
    void SetUp() override {
        db = std::make_unique<store::Database>(dir.path());
        db->open();
        dbf::Table& r = store::MasterData(*db).record();
        r.edit();
        r.setNumber(store::masterData::LOHN, 45);
        r.setNumber(store::masterData::L_KALK, 10);
        r.setNumber(store::masterData::M_KALK, 20);
        r.post();
        dbf::Table& m = db->openTable(store::handles::materials);
        m.append();
        m.setText(store::materials::MAT_NR, "FARBE1");
        m.setText(store::materials::TEXT_S, "Dispersionsfarbe weiss");
        m.setText(store::materials::ME, "l");
        m.setNumber(store::materials::EK_PREIS, 10);
        m.setNumber(store::materials::VK_PREIS,
                    0); // no sales price: the line is priced with the material factor
        m.post();
    }
    testsupport::TempDir dir;
    std::unique_ptr<store::Database> db;
    store::ScriptedPrompter prompter;
    // Each scoped object is declared after the scripted object it takes, so it is built after and
    // destroyed before it.
    ui::ScopedPrompter scopedPrompter{prompter};
    ui::ScriptedModalRunner runner;
    ui::ScopedModalRunner scopedRunner{runner};
};

TEST_F(ServiceTextWindows, NewTextMaterialListAndCopy) {
    servicetexts::ServiceTextPage page(*db);
    page.show();
    QApplication::setActiveWindow(&page);
    // Before any text is chosen, these five buttons must be disabled.
    for (const char* b : {"BitBtn27", "BitBtn28", "BitBtn29", "BitBtn30", "BitBtn53"})
        EXPECT_FALSE(enabled(page, b)) << b;

    // "&neu": number, short text, unit, minutes; the labour follows from the firm's wage.
    click(page, "BitBtn26");
    EXPECT_FALSE(child<ui::DbEdit>(page, "DBEdit67")->isReadOnly());
    typeAndLeave(child<QLineEdit>(page, "DBEdit67"), "W1");
    typeAndLeave(child<QLineEdit>(page, "DBEdit74"), "Wand streichen");
    child<QLineEdit>(page, "DBEdit68")->insert(QStringLiteral("m²")); // typed, not set
    typeAndLeave(child<QLineEdit>(page, "DBEdit69"), "20");
    dbf::Table& t = db->text();
    // 20 minutes at 45 per hour gives 15, and the 10 % surcharge gives 16.5.
    EXPECT_DOUBLE_EQ(t.number(store::serviceTexts::LOHN_EK), 15);
    EXPECT_DOUBLE_EQ(t.number(store::serviceTexts::LOHN_VK), 16.5);
    child<QRadioButton>(page, "RadioButton1")->click();
    // Saving returns the table to browse mode, so the number field becomes read-only and save is
    // disabled.
    click(page, "BitBtn28");
    EXPECT_EQ(t.state(), dbf::State::Browse);
    EXPECT_EQ(t.text(store::serviceTexts::TEXT_NR), "W1");
    EXPECT_EQ(t.text(store::serviceTexts::ME), QStringLiteral("m²"));
    EXPECT_EQ(t.text(store::serviceTexts::MATERIAL), "J");
    EXPECT_TRUE(child<ui::DbEdit>(page, "DBEdit67")->isReadOnly());
    EXPECT_FALSE(enabled(page, "BitBtn28"));

    // Choose it in the grid, "&bearbeiten", "&Material": one line of material picked in TForm32, two
    // litres per square metre; the sums go into the text with "&Ende".
    auto* grid = child<ui::DataGrid>(page, "DBGrid2");
    ASSERT_EQ(grid->model()->rowCount(), 1);
    // Clicking the first row selects the new text, which enables the edit and copy buttons.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                      grid->visualRect(grid->model()->index(0, 0)).center());
    EXPECT_TRUE(enabled(page, "BitBtn27"));
    EXPECT_TRUE(enabled(page, "BitBtn53"));
    click(page, "BitBtn27");
    // The scripted steps answer the modal dialogs in the order they open: first the material list,
    // then the material picker opened from inside it.
    runner
        .then([this](QDialog& d) {
            EXPECT_EQ(child<QLineEdit>(d, "DBEdit1")->text(), "W1");
            click(d, "BitBtn2"); // "&Neu"
            typeAndLeave(child<QLineEdit>(d, "DBEdit9"), "m");
            // The line kind is stored upper-cased whatever case was typed.
            EXPECT_EQ(child<QLineEdit>(d, "DBEdit9")->text(), "M");
            click(d, "BitBtn6"); // the material search, TForm32 below
            EXPECT_EQ(child<QLineEdit>(d, "DBEdit3")->text(), "FARBE1");
            typeAndLeave(child<QLineEdit>(d, "DBEdit5"), "2");
            auto& list = static_cast<servicetexts::MaterialListWindow&>(d);
            EXPECT_DOUBLE_EQ(list.list().lines().number(store::serviceTextMaterials::PREIS),
                             12);                                      // 10 x factor 1.2
            click(d, "BitBtn4");                                       // "&speichern"
            // The shown sums are 2 × 10 = 20 purchase and 2 × 12 = 24 sales.
            EXPECT_DOUBLE_EQ(list.shownEk(), 20);
            EXPECT_DOUBLE_EQ(list.shownVk(), 24);
            // Nothing has been shown to the user up to this point.
            EXPECT_EQ(prompter.texts(), QStringList{});
            click(d, "BitBtn1"); // "&Ende"
        })
        .then([](QDialog& d) {
            EXPECT_EQ(d.objectName(), "TForm32");
            // The picker's take-over button stays disabled until a number has been entered.
            EXPECT_FALSE(enabled(d, "BitBtn1"));
            typeAndLeave(child<QLineEdit>(d, "Edit1"), "farbe1"); // the whole number, any case
            click(d, "BitBtn1");
        });
    // Opening the material window runs both scripted steps; back on the page, the list's sums are
    // in the text.
    click(page, "BitBtn30");
    EXPECT_EQ(runner.opened(), (QStringList{"TForm31", "TForm32"}));
    EXPECT_DOUBLE_EQ(t.number(store::serviceTexts::MAT_EK), 20);
    EXPECT_DOUBLE_EQ(t.number(store::serviceTexts::MAT_VK), 24);
    // The page totals add labour and material: 15 + 20 = 35 and 16.5 + 24 = 40.5.
    EXPECT_DOUBLE_EQ(page.ekTotal(), 35);
    EXPECT_DOUBLE_EQ(page.vkTotal(), 40.5);
    click(page, "BitBtn28");
    EXPECT_EQ(t.state(), dbf::State::Browse);

    // "&Kopieren" as W2: TForm38 refuses the taken number first; the list comes along.
    prompter.answers({true, true, true});
    runner.then([](QDialog& d) {
        EXPECT_EQ(d.objectName(), "TForm38");
        child<QLineEdit>(d, "Edit1")->setText("W1");
        click(d, "BitBtn1");
        // After refusing W1, the dialog puts the focus back on the number field.
        EXPECT_EQ(d.focusWidget(), child(d, "Edit1"));
        child<QLineEdit>(d, "Edit1")->setText("W2");
        click(d, "BitBtn1");
    });
    click(page, "BitBtn53");
    EXPECT_EQ(runner.opened().last(), "TForm38");
    const QStringList questions = prompter.questions();
    ASSERT_EQ(questions.size(), 3);
    EXPECT_EQ(questions[0], "Text W1 kopieren ?");
    EXPECT_EQ(questions[1], servicetexts::takenNumberText());
    EXPECT_TRUE(questions[2].startsWith("Neuer Text-Datensatz angelegt."));
    EXPECT_EQ(t.text(store::serviceTexts::TEXT_NR), "W2");
    EXPECT_EQ(t.text(store::serviceTexts::SUCH_TEX1), "Wand streichen");
    EXPECT_DOUBLE_EQ(t.number(store::serviceTexts::LOHN_VK), 16.5);
    EXPECT_DOUBLE_EQ(t.number(store::serviceTexts::MAT_VK), 24);
    EXPECT_EQ(t.text(store::serviceTexts::MATERIAL), "J");
    EXPECT_FALSE(child<QLineEdit>(page, "DBEdit67")->isEnabled());
    EXPECT_FALSE(enabled(page, "BitBtn28"));
    EXPECT_EQ(page.focusWidget(), child(page, "BitBtn27")); // "Ja" to the closing question

    // A separate table object on the same file reads the lines as stored, independent of the
    // page's open table.
    dbf::Table lines(db->table(store::handles::serviceTextMaterials).path());
    lines.open();
    QStringList stored;
    for (lines.first(); !lines.eof(); lines.next())
        stored << QString("%1|%2|%3|%4|%5|%6")
                      .arg(lines.text(store::serviceTextMaterials::TEXT_NR),
                           lines.text(store::serviceTextMaterials::ART),
                           lines.text(store::serviceTextMaterials::MAT_NR))
                      .arg(lines.number(store::serviceTextMaterials::MENGE))
                      .arg(lines.number(store::serviceTextMaterials::EINKAUF))
                      .arg(lines.number(store::serviceTextMaterials::PREIS));
    // The original W1 line and its W2 copy both exist, each with quantity 2, purchase 10 and price
    // 12.
    EXPECT_EQ(stored, (QStringList{"W1|M|FARBE1|2|10|12", "W2||FARBE1|2|10|12"}));
    // No dialog opened without a script, and every scripted answer was used.
    EXPECT_EQ(runner.unscripted(), 0);
    EXPECT_EQ(prompter.unanswered(), 0);

    // "Gesamt" belongs to the text shown: after "&neu" nothing is counted yet, after a search it is
    // the found text's.
    click(page, "BitBtn26");
    // A new text starts with zero totals instead of keeping the previous text's.
    EXPECT_DOUBLE_EQ(page.ekTotal(), 0);
    EXPECT_DOUBLE_EQ(page.vkTotal(), 0);
    // Cancelling drops the unsaved new text before the search.
    t.cancel();
    // Searching for W1 selects it again and brings back its totals, 35 and 40.5.
    typeAndLeave(child<QLineEdit>(page, "Edit10"), "W1");
    EXPECT_EQ(t.text(store::serviceTexts::TEXT_NR), "W1");
    EXPECT_DOUBLE_EQ(page.ekTotal(), 35);
    EXPECT_DOUBLE_EQ(page.vkTotal(), 40.5);
}

} // namespace
