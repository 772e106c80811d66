/*
 * Tests for the material file: taking a material over into position values, the searches of the
 * material page and of the search window, saving with the short text derived from the long text,
 * leaving and deleting, and copying under a new number. Each test starts on a fresh database in a
 * temporary directory and fills it through the fixture's add helper. The tests call the functions
 * directly with the database and a scripted prompter. The prompter supplies the yes/no answers and
 * records every question and notice, which the tests then compare.
 */
#include "materials/materialfile.h"
#include "materials/takeover.h"
#include "store/database.h"
#include "store/fieldnames.h"
#include "store/masterdata.h"
#include "store/prompter.h"
#include "support/dbfhelp.h"
#include "support/tempdir.h"

#include <gtest/gtest.h>

using namespace materials;

namespace {

class MaterialFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        // dir is declared before db, so the database is destroyed before its directory is removed.
        db = std::make_unique<store::Database>(dir.path());
        db->open();
    }
    void add(const QString& nr, const QString& textS, const QString& textM, double vk, double ek,
             const QString& such = {}) {
        // Appends and posts one material record; the search word is optional and stays empty by
        // default.
        dbf::Table& m = db->openTable(store::handles::materials);
        m.append();
        m.setText(store::materials::MAT_NR, nr);
        m.setText(store::materials::TEXT_S, textS);
        m.setText(store::materials::TEXT_M, textM);
        m.setNumber(store::materials::VK_PREIS, vk);
        m.setNumber(store::materials::EK_PREIS, ek);
        m.setText(store::materials::SUCHWORT, such);
        m.post();
    }
    // Reduces result rows to their material numbers, so the tests can compare order as a plain
    // list.
    QStringList numbers(const std::vector<MaterialRow>& rows) {
        QStringList out;
        for (const auto& r : rows)
            out << r.matNr;
        return out;
    }
    testsupport::TempDir dir;
    std::unique_ptr<store::Database> db;
    store::ScriptedPrompter prompter;
};

TEST_F(MaterialFileTest, TakeOverPricesMaterialWithoutSalesPrice) {
    add("M1", "Rohr", "Kupferrohr 15 mm", 0, 10.0);
    add("M2", "Muffe", "Muffe", 8.0, 5.0);
    // With a markup of 25 and overhead of 10 in the master data, the material without a sales
    // price gets 10 * 1.25 = 12.5 as sales and unit price, and a yield of 12.5 - 10 * 1.10 = 1.5,
    // as checked below.
    dbf::Table& rec = store::MasterData(*db).record();
    rec.edit();
    rec.setNumber(store::masterData::M_KALK, 25);
    rec.setNumber(store::masterData::GKO_MA, 10);
    rec.post();
    // The lowercase "m1" still finds M1, so the selection ignores letter case.
    ASSERT_TRUE(selectMaterialRow(*db, "m1"));
    PositionValues v = takeOverMaterial(*db);
    EXPECT_EQ(v.text(store::positions::TEXT_NR), "M1");
    EXPECT_EQ(v.text(store::positions::TEXT), "Kupferrohr 15 mm");
    EXPECT_DOUBLE_EQ(v.number(store::positions::MAT_VK), 12.5);
    EXPECT_DOUBLE_EQ(v.number(store::positions::E_PREIS), 12.5);
    EXPECT_DOUBLE_EQ(v.number(store::positions::MAT_EK), 10.0);
    EXPECT_DOUBLE_EQ(v.number(store::positions::G_MARGE), 1.5);
    EXPECT_DOUBLE_EQ(v.number(store::positions::LOHN_VK), 0);
    // A sales price is taken as it is; cost with overhead above the price gives no yield.
    ASSERT_TRUE(selectMaterialRow(*db, "M2"));
    // This overload takes the table and both percentages directly; 5 * 1.80 = 9 is above the sales
    // price of 8, so the yield is 0 rather than negative.
    v = takeOverMaterial(db->material(), 25, 80);
    EXPECT_DOUBLE_EQ(v.number(store::positions::E_PREIS), 8.0);
    EXPECT_DOUBLE_EQ(v.number(store::positions::G_MARGE), 0);
    // Written into a position record.
    dbf::Table& pos = db->openTable(store::handles::positions);
    pos.append();
    // The values go into the appended position, which holds them only once it is posted.
    v.writeInto(pos);
    pos.post();
    pos.first();
    EXPECT_EQ(pos.text(store::positions::TEXT_NR), "M2");
    EXPECT_DOUBLE_EQ(pos.number(store::positions::MAT_VK), 8.0);

    // The lookup by number ignores case like the selection; its values carry no TEXT_NR, and an
    // unknown number gives an empty result.
    const auto byNumber = materialByNumber(*db, "m2");
    ASSERT_TRUE(byNumber);
    EXPECT_FALSE(byNumber->has(store::positions::TEXT_NR));
    EXPECT_DOUBLE_EQ(byNumber->number(store::positions::MAT_EK), 5.0);
    EXPECT_FALSE(materialByNumber(*db, "M9"));
}

TEST_F(MaterialFileTest, Searches) {
    // Added in this order, so record order is B200, A100, A101, A102; the record-order
    // expectations below rely on it.
    add("B200", "Zange", "Zange lang", 1, 1, "WERKZ");
    add("A100", "Hammer", "Hammer mit Stiel", 2, 1, "WERKZ");
    add("A101", "hammer klein", "Kleiner Hammer", 3, 1, "KLEIN");
    add("A102", "Nagel", "Nägel, verzinkt", 4, 1);
    // Number button: prefix, same case, in number order, from the found record on.
    SearchResult r = search(*db, page::numberButton, " A10 ", 999);
    EXPECT_TRUE(r.found);
    EXPECT_EQ(numbers(r.rows), (QStringList{"A100", "A101", "A102", "B200"}));
    EXPECT_FALSE(search(*db, page::numberButton, "a10", 999).found);
    // Leaving the field: whole key, any case.
    r = search(*db, page::numberExit, "a101", 2);
    EXPECT_EQ(numbers(r.rows), (QStringList{"A101", "A102"}));
    // "Suchwort:" button of the page works on the short text in record order.
    r = search(*db, page::searchWordButton, "Ham", 999);
    EXPECT_EQ(numbers(r.rows), (QStringList{"A100", "A101", "A102"}));
    // Leaving "Suchwort:" makes the record current without a list.
    r = search(*db, page::searchWordExit, "HAMMER KLEIN", 999);
    EXPECT_TRUE(r.found && r.rows.empty());
    EXPECT_EQ(db->material().text(store::materials::MAT_NR), "A101");
    // Short-text button: order MATTEXT.
    r = search(*db, page::shortTextButton, "N", 999);
    EXPECT_EQ(numbers(r.rows), (QStringList{"A102", "B200", "A101"}));
    // Window TForm5: search word order.
    r = search(*db, entry::searchWordButton, "WER", 999);
    EXPECT_EQ(numbers(r.rows), (QStringList{"B200", "A100"}));
    // Long text: anywhere, same letter case.
    LongTextResult l = searchLongText(*db, "MATNR", "ammer", 999);
    EXPECT_EQ(l.matches, 2);
    EXPECT_EQ(numbers(l.rows), (QStringList{"A100", "A101"}));
    // "hammer" is not found because both long texts containing it write a capital H.
    EXPECT_EQ(searchLongText(*db, "MATNR", "hammer", 999).matches, 0);
    // The limit cuts the rows to one although two records match.
    EXPECT_EQ(searchLongText(*db, "MATNR", "ammer", 1).rows.size(), 1u);
}

TEST_F(MaterialFileTest, SaveNewDeleteAndLeave) {
    newMaterial(*db);
    dbf::Table& m = db->material();
    m.setText(store::materials::MAT_NR, "N1");
    m.setText(store::materials::TEXT_S, "kurz");
    // 47 characters without a line break: the saved short text keeps only the first 40.
    m.setText(store::materials::TEXT_M, QString(45, 'x') + "yz");
    saveMaterial(*db);
    EXPECT_EQ(m.text(store::materials::TEXT_S), QString(40, 'x'));
    editMaterial(*db);
    // An empty long text leaves the typed short text as it is on save.
    m.setText(store::materials::TEXT_M, "");
    m.setText(store::materials::TEXT_S, "bleibt");
    saveMaterial(*db);
    EXPECT_EQ(m.text(store::materials::TEXT_S), "bleibt");

    editMaterial(*db);
    m.setText(store::materials::TEXT_S, "verworfen");
    // Leaving during an edit discards the change and returns true; with nothing pending the second
    // call returns false.
    EXPECT_TRUE(leaveMaterialPage(*db));
    EXPECT_EQ(m.text(store::materials::TEXT_S), "bleibt");
    EXPECT_FALSE(leaveMaterialPage(*db));

    // The first delete is answered no and keeps the record, the second yes; both ask the same
    // question, and it defaults to no.
    prompter.answers({false, true});
    EXPECT_FALSE(deleteMaterial(*db, prompter));
    EXPECT_TRUE(deleteMaterial(*db, prompter));
    EXPECT_EQ(prompter.questions(),
              (QStringList{"Material (Nr.: N1) löschen ?", "Material (Nr.: N1) löschen ?"}));
    EXPECT_TRUE(prompter.entries().back().defaultNo);
    m.first();
    EXPECT_TRUE(m.eof());
}

// The short text is one line: the first line of the long text, at most 40 characters.
TEST_F(MaterialFileTest, ShortTextIsTheFirstLineOfTheLongText) {
    // Each case pairs a long text with the short text saved from it: CRLF and LF both end the
    // first line, and a first line over 40 characters is cut.
    struct Case {
        QString longText;
        QString shortText;
    } cases[] = {
        {"Thermostatkopf weiß\r\npulverbeschichtet bz", "Thermostatkopf weiß"},
        {"Kupferrohr 15 mm\nhalbhart", "Kupferrohr 15 mm"},
        {QString(45, 'x') + "\r\nzweite Zeile", QString(40, 'x')},
        {"Eine Zeile", "Eine Zeile"},
    };
    newMaterial(*db);
    dbf::Table& m = db->material();
    m.setText(store::materials::MAT_NR, "N1");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.longText.toStdString());
        // Only the first pass runs in the insert started by newMaterial; after each save the
        // record must be put back into edit.
        if (!m.editing()) editMaterial(*db);
        m.setText(store::materials::TEXT_M, c.longText);
        saveMaterial(*db);
        EXPECT_EQ(m.text(store::materials::TEXT_S), c.shortText);
    }
}

TEST_F(MaterialFileTest, CopyRefusesATakenNumber) {
    add("C1", "Kurz", "Lang", 9.5, 4.25, "SW");
    dbf::Table& m = db->material();
    m.first();
    m.edit();
    // These fields are set after add; the copy takes PE and GRUPPE along but leaves LO_MINUTEN
    // blank.
    m.setNumber(store::materials::LO_MINUTEN, 12);
    m.setText(store::materials::PE, "1");
    m.setInteger(store::materials::GRUPPE, 7);
    m.post();
    prompter.answer(true);
    // "c1" is refused as taken although its case differs from C1, so C2 is the number that gets
    // created.
    QStringList tried{"c1", "C2"};
    // The callback tries each number in turn and reports success at the first one created.
    const bool copied = copyMaterial(*db, prompter, [&] {
        for (const QString& nr : tried)
            if (takeNewMaterialNumber(*db, prompter, nr) == NewNumber::Created) return true;
        return false;
    });
    ASSERT_TRUE(copied);
    EXPECT_EQ(
        prompter.texts(),
        (QStringList{"Material C1 kopieren ?", takenNumberText(),
                     "Neuer Material-Datensatz angelegt. Sie können nun ggf. Änderungen durchführen und "
                     "anschließend den Button SPEICHERN anklicken."}));
    // Clearing the order lists every record, so the count covers both the original and the copy.
    m.selectOrder(QString());
    EXPECT_EQ(testsupport::rows(m).size(), 2);
    ASSERT_TRUE(m.locate(store::materials::MAT_NR, "C2"));
    EXPECT_EQ(m.text(store::materials::TEXT_S), "Kurz");
    EXPECT_EQ(m.text(store::materials::TEXT_M), "Lang");
    EXPECT_DOUBLE_EQ(m.number(store::materials::VK_PREIS), 9.5);
    EXPECT_DOUBLE_EQ(m.number(store::materials::EK_PREIS), 4.25);
    EXPECT_EQ(m.text(store::materials::SUCHWORT), "SW");
    EXPECT_EQ(m.text(store::materials::PE), "1");
    EXPECT_EQ(m.integer(store::materials::GRUPPE), 7);
    EXPECT_TRUE(m.field(store::materials::LO_MINUTEN).isBlank());
    // "Nein" copies nothing.
    prompter.answer(false);
    EXPECT_FALSE(copyMaterial(*db, prompter, [] { return true; }));
}

} // namespace
