/*
 * Tests the service-text logic directly against a database in a temporary directory. It covers the
 * material factor, labour derived from minutes and the wage, the material list's sums and their
 * write-back into the text, and the price fallback for lines without a sales price. It also covers
 * deleting, copying, taking a text into a position, and the searches. The fixture opens a fresh
 * database before each test and offers helpers that post a master-data number, a service text or a
 * material line. Questions go to a scripted prompter whose answers are set before a call and whose
 * recorded questions are compared afterwards.
 */
#include "servicetexts/servicetexts.h"
#include "store/database.h"
#include "store/fieldnames.h"
#include "store/masterdata.h"
#include "store/prompter.h"
#include "support/dbfhelp.h"
#include "support/tempdir.h"

#include <gtest/gtest.h>

using namespace servicetexts;

namespace {

class ServiceTextTest : public ::testing::Test {
protected:
    void SetUp() override {
        db = std::make_unique<store::Database>(dir.path());
        db->open();
    }
    void master(const QString& f, double v) {
        // Writes one numeric field of the master-data record within an edit/post pair.
        dbf::Table& r = store::MasterData(*db).record();
        r.edit();
        r.setNumber(f, v);
        r.post();
    }
    // Every text appended here has labour sales 20 and material sales 5, plus a MATERIAL flag of
    // "J" or "N". Later checks build on these values, for example the unit price 25.
    void text(const QString& nr, bool jumbo) {
        dbf::Table& t = db->openTable(store::handles::serviceTexts);
        t.append();
        t.setText(store::serviceTexts::TEXT_NR, nr);
        t.setText(store::serviceTexts::SUCH_TEX1, "Text " + nr);
        t.setText(store::serviceTexts::MATERIAL, jumbo ? "J" : "N");
        t.setNumber(store::serviceTexts::LOHN_VK, 20);
        t.setNumber(store::serviceTexts::MAT_VK, 5);
        t.post();
    }
    // Appends one material line for text nr. art selects the group the line counts towards when
    // the list is finished: M for material, G for machines, F for external work. menge is the
    // quantity, ek the purchase price and vk the sales price per unit.
    void line(const QString& nr, const QString& art, const QString& mat, double menge, double ek, double vk) {
        dbf::Table& l = db->openTable(store::handles::serviceTextMaterials);
        l.append();
        l.setText(store::serviceTextMaterials::TEXT_NR, nr);
        l.setText(store::serviceTextMaterials::ART, art);
        l.setText(store::serviceTextMaterials::MAT_NR, mat);
        l.setText(store::serviceTextMaterials::TEXT, "Bez " + mat);
        l.setText(store::serviceTextMaterials::EINHEIT, "St");
        l.setNumber(store::serviceTextMaterials::MENGE, menge);
        l.setNumber(store::serviceTextMaterials::EINKAUF, ek);
        l.setNumber(store::serviceTextMaterials::PREIS, vk);
        l.post();
    }
    // Declared before db, so the database is destroyed before its directory.
    testsupport::TempDir dir;
    std::unique_ptr<store::Database> db;
    store::ScriptedPrompter prompter;
};

TEST(MaterialFactor, Cases) {
    // A factor of zero or below falls back to 1.5; otherwise it is 1 + percent / 100, so 20 gives
    // 1.2.
    EXPECT_DOUBLE_EQ(materialFactor(0), 1.5);
    EXPECT_DOUBLE_EQ(materialFactor(-3), 1.5);
    EXPECT_DOUBLE_EQ(materialFactor(20), 1.2);
}

TEST_F(ServiceTextTest, LabourFromMinutes) {
    // Sets a wage of 45 per hour and a 10 % surcharge on labour.
    master(store::masterData::LOHN, 45);
    master(store::masterData::L_KALK, 10);
    newText(*db);
    dbf::Table& t = db->text();
    t.setNumber(store::serviceTexts::LO_VOR, 20);
    t.setNumber(store::serviceTexts::MAT_EK, 3);
    t.setNumber(store::serviceTexts::MAT_VK, 4);
    minutesLeft(*db);
    // 20 minutes at 45 per hour gives 15, and the 10 % surcharge gives 16.5.
    EXPECT_DOUBLE_EQ(t.number(store::serviceTexts::LOHN_EK), 15);
    EXPECT_NEAR(t.number(store::serviceTexts::LOHN_VK), 16.5, 1e-12);
    t.setNumber(store::serviceTexts::LOHN_EK, 30);
    // After purchase labour is overwritten with 30, the totals are 30 + 3 = 33 purchase and 30 ×
    // 1.1 + 4 = 37 sales. Sales labour is thus recomputed from the new purchase value.
    const auto totals = labourCostLeft(*db);
    ASSERT_TRUE(totals);
    EXPECT_DOUBLE_EQ(totals->ek, 33);
    EXPECT_NEAR(totals->vk, 37, 1e-12);
    const Totals saved = saveText(*db, true);
    EXPECT_NEAR(saved.vk, 37, 1e-12);
    EXPECT_EQ(t.text(store::serviceTexts::MATERIAL), "J");
    // Browsing: leaving the minutes changes nothing.
    t.setNumber(store::serviceTexts::LO_VOR, 40);
    t.post();
    // In browse mode minutesLeft keeps the labour at 30 although the minutes changed to 40.
    minutesLeft(*db);
    EXPECT_DOUBLE_EQ(t.number(store::serviceTexts::LOHN_EK), 30);
}

TEST_F(ServiceTextTest, MaterialWindowSumsFallbackAndEnd) {
    // A zero surcharge makes the factor fall back to 1.5.
    master(store::masterData::M_KALK, 0);
    text("L1", true);
    line("L1", "M", "M1", 2, 10, 0);
    // This line belongs to L2 and must stay out of every L1 sum.
    line("L2", "M", "X", 1, 99, 99);
    line("L1", "G", "5", 1, 4, 0);
    line("L1", "F", "F1", 3, 1, 2);
    line("L1", "Q", "Q1", 1, 50, 50);
    dbf::Table& t = db->openTable(store::handles::serviceTexts);
    t.first();
    MaterialList list(*db);
    EXPECT_DOUBLE_EQ(list.factor(), 1.5);
    // The purchase sum covers all four L1 lines: 2 × 10 + 4 + 3 × 1 + 50. The sales sum takes only
    // the priced lines, 3 × 2 and 50.
    Totals s = list.sums(true);
    EXPECT_DOUBLE_EQ(s.ek, 20 + 4 + 3 + 50);
    EXPECT_DOUBLE_EQ(s.vk, 6 + 50);
    // A new text: "&Ende" writes nothing.
    EXPECT_FALSE(list.finish());
    // Only after the text is put into edit mode does finish write the group totals into it.
    t.edit();
    t.setNumber(store::serviceTexts::LOHN_EK, 7);
    t.setNumber(store::serviceTexts::LOHN_VK, 8);
    const auto end = list.finish();
    ASSERT_TRUE(end);
    // The M line's sales value falls back to 20 × 1.5 = 30 and the G line's to 4 × 1.5 = 6. The F
    // line keeps its own 3 × 2 = 6.
    EXPECT_DOUBLE_EQ(t.number(store::serviceTexts::MAT_EK), 20);
    EXPECT_DOUBLE_EQ(t.number(store::serviceTexts::MAT_VK), 30);
    EXPECT_DOUBLE_EQ(t.number(store::serviceTexts::MASCH_EK), 4);
    EXPECT_DOUBLE_EQ(t.number(store::serviceTexts::MASCH_VK), 6);
    EXPECT_DOUBLE_EQ(t.number(store::serviceTexts::FREMD_EK), 3);
    EXPECT_DOUBLE_EQ(t.number(store::serviceTexts::FREMD_VK), 6);
    // The Q line counts in no group. The result adds the text's labour: 20 + 4 + 3 + 7 purchase
    // and 30 + 6 + 6 + 8 sales.
    EXPECT_DOUBLE_EQ(end->ek, 27 + 7);
    EXPECT_DOUBLE_EQ(end->vk, 42 + 8);
}

TEST_F(ServiceTextTest, VkFallbackOnOpenAndSaveButNotAfterDelete) {
    text("L1", true);
    line("L1", "M", "M1", 2, 10, 0);
    line("L1", "M", "M2", 1, 4, 0);
    db->openTable(store::handles::serviceTexts).first();
    MaterialList list(*db);
    // No surcharge is set here, and both lines lack a price, so the sales sum is their purchase
    // total 2 × 10 + 4 = 24 times 1.5.
    EXPECT_DOUBLE_EQ(list.sums(true).vk, 24 * 1.5);
    list.lines().first();
    list.editLine();
    const Totals saved = list.saveLine();
    EXPECT_DOUBLE_EQ(saved.vk, 36);
    prompter.answer(true);
    // After M1 is deleted only M2 remains, giving purchase 4 and sales 0 with no fallback applied.
    const auto afterDelete = list.deleteLine(prompter);
    ASSERT_TRUE(afterDelete);
    EXPECT_DOUBLE_EQ(afterDelete->ek, 4);
    EXPECT_DOUBLE_EQ(afterDelete->vk, 0);
    EXPECT_EQ(prompter.questions(), QStringList{"Material (Nr.: M1) löschen ?"});
    // A line without price gets one when its quantity is left.
    list.newLine();
    list.lines().setNumber(store::serviceTextMaterials::EINKAUF, 10);
    // Leaving the quantity prices the new line at 10 × 1.5 = 15, and the line carries the current
    // text's number.
    list.quantityLeft();
    EXPECT_DOUBLE_EQ(list.lines().number(store::serviceTextMaterials::PREIS), 15);
    EXPECT_EQ(list.lines().text(store::serviceTexts::TEXT_NR), "L1");
}

TEST_F(ServiceTextTest, DeletingAJumboTextRemovesAdjacentLines) {
    text("J1", true);
    text("J2", true);
    line("J1", "M", "A", 1, 1, 1);
    line("J1", "M", "B", 1, 1, 1);
    line("J2", "M", "C", 1, 1, 1);
    line("J1", "M", "D", 1, 1, 1);
    dbf::Table& t = db->openTable(store::handles::serviceTexts);
    // An empty order walks the records as stored, so the first record is J1.
    t.selectOrder(QString());
    t.first();
    prompter.answer(true);
    ASSERT_TRUE(deleteText(*db, prompter));
    EXPECT_EQ(prompter.questions(), QStringList{"Text (Nr.: J1) löschen ?"});
    dbf::Table& l = db->openTable(store::handles::serviceTextMaterials);
    // All of J1's lines are gone, including D behind the J2 line; only C remains.
    EXPECT_EQ(testsupport::column(l, store::serviceTextMaterials::MAT_NR), QStringList{"C"});
    EXPECT_EQ(testsupport::column(t, store::serviceTexts::TEXT_NR), QStringList{"J2"});
}

TEST_F(ServiceTextTest, CopyWithThreeLines) {
    text("K1", true);
    line("K1", "M", "A", 1.5, 2, 3);
    line("K1", "G", "7", 2, 4, 5);
    line("K1", "F", "F", 3, 6, 0);
    dbf::Table& t = db->openTable(store::handles::serviceTexts);
    t.first();
    t.edit();
    t.setNumber(store::serviceTexts::MASCH_VK, 99);
    t.post();
    // The three yes answers cover the copy question, the taken-number text and the closing notice.
    prompter.answers({true, true, true});
    bool focus = false;
    // The callback supplies the new number: K1 is refused as taken and K2 is created. Its result
    // tells copyText whether to go on.
    ASSERT_TRUE(copyText(
        *db, prompter,
        [&] {
            EXPECT_EQ(takeNewTextNumber(*db, prompter, "K1"), NewNumber::Taken);
            return takeNewTextNumber(*db, prompter, "K2") == NewNumber::Created;
        },
        &focus));
    EXPECT_TRUE(focus);
    EXPECT_EQ(prompter.questions(),
              (QStringList{"Text K1 kopieren ?", takenNumberText(),
                           "Neuer Text-Datensatz angelegt. Sie können nun ggf. Änderungen durchführen..."}));
    t.selectOrder(QString());
    // The copy keeps the short text and labour sales, but its machine sales field is left blank.
    ASSERT_TRUE(t.locate(store::serviceTexts::TEXT_NR, "K2"));
    EXPECT_EQ(t.text(store::serviceTexts::SUCH_TEX1), "Text K1");
    EXPECT_DOUBLE_EQ(t.number(store::serviceTexts::LOHN_VK), 20);
    EXPECT_TRUE(t.field(store::serviceTexts::MASCH_VK).isBlank());
    dbf::Table& l = db->openTable(store::handles::serviceTextMaterials);
    l.setFilter(dbf::Filter::equals(store::serviceTexts::TEXT_NR, "K2"));
    l.setFiltered(true);
    // Each copied line carries K2, in the original order with the original quantities and prices.
    // 1,5 is the quantity written with a decimal comma.
    EXPECT_EQ(testsupport::rows(l),
              (QStringList{"K2||A|Bez A|1,5|St|2|3", "K2||7|Bez 7|2|St|4|5", "K2||F|Bez F|3|St|6|0"}));
}

TEST_F(ServiceTextTest, TakeOverIntoPosition) {
    text("T1", false);
    dbf::Table& t = db->openTable(store::handles::serviceTexts);
    t.first();
    t.edit();
    t.setText(store::serviceTexts::ME, "m2");
    t.setText(store::serviceTexts::TEXT2, "Zeile 1\rZeile 2\r");
    t.setNumber(store::serviceTexts::LO_VOR, 12);
    t.setNumber(store::serviceTexts::LOHN_EK, 9);
    t.post();
    // The lookup trims and ignores case, so " t1 " finds T1.
    const auto v = serviceTextByNumber(*db, " t1 ");
    ASSERT_TRUE(v);
    EXPECT_EQ(v->text(store::positions::TEXT_NR), "T1");
    EXPECT_EQ(v->text(store::positions::EINHEIT), "m2");
    EXPECT_EQ(v->text(store::positions::TEXT), "Zeile 1\rZeile 2\r");
    // The unit price 25 is labour sales 20 plus material sales 5, and AW takes the 12 minutes.
    EXPECT_DOUBLE_EQ(v->number(store::positions::E_PREIS), 25);
    EXPECT_DOUBLE_EQ(v->number(store::positions::AW), 12);
    EXPECT_DOUBLE_EQ(v->number(store::positions::LOHN_EK), 9);
    EXPECT_FALSE(serviceTextByNumber(*db, "T9"));
    // pickerSearch matches case-sensitively: "Text" finds the short texts, "text" does not.
    EXPECT_TRUE(pickerSearch(*db, store::serviceTexts::SUCH_TEX1, "Text"));
    EXPECT_FALSE(pickerSearch(*db, store::serviceTexts::SUCH_TEX1, "text"));
}

TEST_F(ServiceTextTest, TabSearches) {
    text("B2", false);
    text("A1", false);
    // The exact number search also trims and ignores case.
    EXPECT_TRUE(findTextNumber(*db, " a1 "));
    EXPECT_EQ(db->text().text(store::serviceTexts::TEXT_NR), "A1");
    // The prefix search finds nothing for lowercase "a", while "B" below matches B2.
    EXPECT_FALSE(searchTextNumber(*db, "a"));
    EXPECT_EQ(db->text().text(store::serviceTexts::TEXT_NR), "A1"); // first in number order
    EXPECT_TRUE(searchTextNumber(*db, "B"));
    EXPECT_EQ(db->text().text(store::serviceTexts::TEXT_NR), "B2");
    // Unlike pickerSearch, the short-text search matches regardless of case.
    EXPECT_TRUE(findShortText(*db, "text a1"));
    EXPECT_EQ(db->text().text(store::serviceTexts::TEXT_NR), "A1");
}

} // namespace
