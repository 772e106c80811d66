/*
 * Tests the DATANORM importer on a temporary data folder. Each test writes the file bytes and
 * builds an Importer over the shared database, prompter and Session. It answers the options window
 * through a callback that records every Header shown. The Session holds the go state and the
 * prefix across imports, so several imports in one test see each other's answers. Results are read
 * back from the materials, service-text and group tables, or from the Summary counts and texts.
 * Batch runs go through runDatanormBatch with the test's own database closed first.
 */
#include "materials/datanorm.h"
#include "materials/datanormbatch.h"
#include "store/database.h"
#include "store/fieldnames.h"
#include "store/prompter.h"
#include "support/dbfhelp.h"
#include "support/tempdir.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <gtest/gtest.h>
#include <random>

using namespace materials::datanorm;

namespace {

// Header line in fixed columns; NewArticleWithPrefixAndSupplier expects its date field to read
// back with the leading space it has here.
const QByteArray header = "V 010125Testlieferant GmbH                       Artikeldaten";

class DatanormTest : public ::testing::Test {
protected:
    // A fresh database in the temporary folder for each test; tables are opened on demand through
    // openTable.
    void SetUp() override {
        db = std::make_unique<store::Database>(dir.path());
        db->open();
    }
    // Writes to the same default name unless told otherwise, replacing the previous file, and
    // returns the full path for the importer.
    QString write(const QByteArray& bytes, const QString& name = QStringLiteral("daten.001")) {
        QFile f(dir.file(name));
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
        return f.fileName();
    }
    // The answer is captured by value; each time the options window would open, the header is
    // recorded and that fixed answer returned.
    Importer importer(Options answer) {
        Importer im(*db, prompter, session);
        im.setOptionsDialog([this, answer](const Header& h) {
            headers.push_back(h);
            return answer;
        });
        return im;
    }
    Summary articles(const QByteArray& bytes, Options answer = {true, QString(), QString()}) {
        return importer(answer).importArticles(write(bytes));
    }
    dbf::Table& material() { return db->openTable(store::handles::materials); }
    // Selects no index order first, so locate works the same whatever order an earlier call left
    // on the materials handle.
    bool findMaterial(const QString& nr) {
        material().selectOrder(QString());
        return material().locate(store::materials::MAT_NR, nr);
    }

    testsupport::TempDir dir;
    std::unique_ptr<store::Database> db;
    store::ScriptedPrompter prompter;
    Session session;
    std::vector<Header> headers;
};

TEST_F(DatanormTest, NewArticleWithPrefixAndSupplier) {
    // Traced: prefix "G" before 4711 gives "G4711", and the supplier " Muster " is stored trimmed.
    // The two text fields join with a space in TEXT_M. The raw price 12345 with unit code 2
    // becomes 1.2345, and the "1" before it puts that price in VK_PREIS and leaves EK_PREIS blank.
    const Summary s = articles(header + "\r\nA;N;4711;00;Kabel NYM;3x1,5;1;2;m;12345;R1;HW7;\r\n",
                               {true, QStringLiteral("G"), QStringLiteral(" Muster ")});
    EXPECT_EQ(s.added, 1);
    EXPECT_EQ(s.skipped(), 0);
    ASSERT_EQ(headers.size(), 1u);
    EXPECT_EQ(headers[0].dataDate, QStringLiteral(" 010125"));
    EXPECT_TRUE(headers[0].description.startsWith(QStringLiteral("Testlieferant GmbH")));
    EXPECT_EQ(headers[0].recordCount, 1); // the article; the header is no record
    ASSERT_TRUE(findMaterial("G4711"));
    dbf::Table& m = material();
    EXPECT_EQ(m.text(store::materials::MAT_NR), "G4711");
    EXPECT_EQ(m.text(store::materials::TEXT_S), "Kabel NYM");
    EXPECT_EQ(m.text(store::materials::TEXT_M), "Kabel NYM 3x1,5");
    EXPECT_EQ(m.text(store::materials::ME), "m");
    EXPECT_EQ(m.text(store::materials::PE), "2");
    EXPECT_DOUBLE_EQ(m.number(store::materials::VK_PREIS), 1.2345);
    EXPECT_TRUE(m.field(store::materials::EK_PREIS).isBlank());
    EXPECT_EQ(m.text(store::materials::RAB_GR), "R1");
    EXPECT_EQ(m.text(store::materials::H_WARENG), "HW7");
    EXPECT_EQ(m.text(store::materials::LIEFER), "Muster");
}

// "Anz. Datensätze" of the options window counts the records, for files of more than one read
// buffer with lines of any length, empty ones in long runs among them (with and without CR), with
// and without an end of line at the end; neither the header nor an empty line is a record.
TEST_F(DatanormTest, TheOptionsWindowCountsTheRecords) {
    // Fixed seed, so the generated file and its record count are the same on every run.
    std::mt19937 random(3);
    for (const bool finalNewline : {true, false}) {
        QByteArray bytes = header + "\r\n";
        qint64 records = 0;
        // Grows past 2.5 million bytes so that counting has to cross read buffers.
        while (bytes.size() < 2'500'000) {
            const int kind = int(random() % 10);
            if (kind == 0) {
                // Runs of up to 4999 bare LF lines; they count as no records.
                bytes += QByteArray(int(random() % 5000), '\n'); // a run of empty lines
            } else if (kind == 1) {
                bytes += "\r\n";
            } else {
                // A record with up to kind × 40 - 1 filler characters, so line lengths vary with
                // kind.
                bytes += "T;N;1;;" + QByteArray(int(random() % (kind * 40)), 'x') + "\r\n";
                ++records;
            }
        }
        if (!finalNewline) {
            bytes += "T;N;2;;ohne Zeilenende";
            ++records;
        }
        headers.clear();
        // Cancel is enough: the count is taken and shown in the Header before the answer is given.
        importer({false, QString(), QString()}).importArticles(write(bytes));
        ASSERT_EQ(headers.size(), 1u);
        EXPECT_EQ(headers[0].recordCount, records) << finalNewline;
    }
}

TEST_F(DatanormTest, LastFieldWithoutSemicolonAndPurchasePriceKind) {
    // Price kind "2" puts the price in EK_PREIS and leaves VK_PREIS blank, the reverse of "1".
    // With no semicolon after the last field, H_WARENG reads back empty.
    articles(header + "\nA;N;4711;00;Kabel NYM;3x1,5;2;2;m;12345;R1;HW7\n");
    ASSERT_TRUE(findMaterial("4711"));
    EXPECT_EQ(material().text(store::materials::H_WARENG), "");
    EXPECT_EQ(material().text(store::materials::RAB_GR), "R1");
    EXPECT_DOUBLE_EQ(material().number(store::materials::EK_PREIS), 1.2345);
    EXPECT_TRUE(material().field(store::materials::VK_PREIS).isBlank());
}

TEST_F(DatanormTest, PriceUnitCodes) {
    struct Case {
        const char* code;
        double price;
    } cases[] = {{"0", 123.45}, {"1", 12.345}, {"2", 1.2345}, {"3", 0.12345}, {"9", 12345}};
    QByteArray file = header + "\n";
    int n = 0;
    for (const Case& c : cases)
        file += "A;N;P" + QByteArray::number(++n) + ";00;T;;1;" + c.code + ";St;12345;;;\n";
    articles(file);
    n = 0;
    for (const Case& c : cases) {
        ASSERT_TRUE(findMaterial("P" + QString::number(++n)));
        // EXPECT_NEAR because the divided prices are not exact in binary floating point.
        EXPECT_NEAR(material().number(store::materials::VK_PREIS), c.price, 1e-9) << c.code;
    }
}

TEST_F(DatanormTest, GoStateIsOffUntilAHeaderWasAnsweredAndCarriesOver) {
    // One Importer over the test's Session, so the go state set by one file still applies to the
    // next.
    Importer im = importer({true, QString(), QString()});
    // No header: nothing is read, and the file is no DATANORM file (nobody cancelled anything).
    Summary s = im.importArticles(write("A;N;1;00;Eins;;1;0;St;100;;;\n"));
    EXPECT_EQ(s.added, 0);
    EXPECT_TRUE(s.refused);
    EXPECT_TRUE(s.refusal.contains("keine DATANORM-Datei")) << s.refusal.toStdString();
    // A header answered with "Einlesen" leaves the go state on for the next file in the window.
    im.importArticles(write(header + "\nA;N;2;00;Zwei;;1;0;St;100;;;\n"));
    s = im.importArticles(write("A;N;3;00;Drei;;1;0;St;100;;;\n"));
    EXPECT_EQ(s.added, 1);
    EXPECT_TRUE(findMaterial("3"));
    // "Abbrechen" turns it off: the records after that header are not read.
    Importer no = importer({false, QString(), QString()});
    s = no.importArticles(write(header + "\nA;N;4;00;Vier;;1;0;St;100;;;\n"));
    EXPECT_EQ(s.added, 0);
    EXPECT_FALSE(session.go);
    EXPECT_FALSE(findMaterial("4"));
}

TEST_F(DatanormTest, DosLettersAreConverted) {
    articles(header + "\nA;N;5;00;Kabelm\x84ntel;Gr\x90n \x94l \x81 \xE1 \x8E\x99\x9A;1;0;St;100;;;\n");
    ASSERT_TRUE(findMaterial("5"));
    EXPECT_EQ(material().text(store::materials::TEXT_S), QStringLiteral("Kabelmäntel"));
    EXPECT_EQ(material().text(store::materials::TEXT_M), QStringLiteral("Kabelmäntel Grün öl ü ß ÄÖÜ"));
    // convert is also checked on its own, with the same expected letters as the imported texts.
    EXPECT_EQ(convert("\x84"), QStringLiteral("ä"));
    EXPECT_EQ(convert("\x90"), QStringLiteral("ü"));
    EXPECT_EQ(convert("z.\xFF" "B."), QStringLiteral("z. B.")); // the DOS no-break space
    EXPECT_EQ(convert("Pultgeh\xC3\xA4use"), QStringLiteral("Pultgehäuse")); // UTF-8 export
    // Long-text lines in DOS letters and in UTF-8 go into the memo alike.
    articles(header + "\nA;N;6;00;Geh\x84use;f\x81r Au\xE1"
                      "en;1;0;St;100;;;\n"
                      "D;N;6;1;F;;gr\x94\xE1"
                      "er;2;F;;Pultgeh\xC3\xA4"
                      "use;\n");
    ASSERT_TRUE(findMaterial("6"));
    // Each D line's text is appended straight after the A line's texts, with no separator, and
    // ends with a newline.
    EXPECT_EQ(material().text(store::materials::TEXT_M),
              QStringLiteral("Gehäuse für Außengrößer\nPultgehäuse\n"));
}

TEST_F(DatanormTest, MatchcodeLongTextAndServiceTexts) {
    articles(header + "\r\nA;N;100;00;Schalter;Aus;1;0;St;1000;;;\r\n"
                      "B;N;100;SCHALT;\r\n"
                      "D;N;100;1;F;;Erste Zeile;2;F;;Zweite Zeile;\r\n"
                      "D;N;100;3;F;;Dritte Zeile;;;;;\r\n"
                      "T;N;T1;;1;;Montage;2;;Schalter;\r\n"
                      "T;N;T1;;3;;weiter;;;;\r\n"
                      "T;N;T1;;5;;noch;6;;mehr;\r\n",
             {true, QStringLiteral("x"), QString()});
    // The lower-case prefix "x" is stored as "X", for articles as for service texts ("XT1").
    ASSERT_TRUE(findMaterial("X100"));
    EXPECT_EQ(material().text(store::materials::SUCHWORT), "SCHALT");
    // The component hands memo line breaks out as LF (stored as CR LF).
    EXPECT_EQ(material().text(store::materials::TEXT_M), "Schalter Aus"
                                                         "Erste Zeile\nZweite Zeile\nDritte Zeile\n");
    dbf::Table& t = db->openTable(store::handles::serviceTexts);
    t.selectOrder(QString());
    ASSERT_TRUE(t.locate(store::serviceTexts::TEXT_NR, "XT1"));
    EXPECT_EQ(t.text(store::serviceTexts::SUCH_TEX1), "Montage");
    EXPECT_EQ(t.text(store::serviceTexts::SUCH_TEX2), "Schalter");
    EXPECT_EQ(t.text(store::serviceTexts::ME), "Stck");
    // The T lines' texts are joined in line order, each followed by CR, across all three T lines
    // of T1.
    EXPECT_EQ(t.text(store::serviceTexts::TEXT2), "Montage\rSchalter\rweiter\rnoch\rmehr\r");
}

TEST_F(DatanormTest, ChangeRecordFindsFirstMatchIgnoringCase) {
    // Both new articles read back as "ABC". The change line "Abc" alters only the first of them,
    // giving it 5000 with code 0, which is 50.0, and leaves the second blank.
    articles(header + "\nA;N;abc;00;Erste;;1;0;St;100;;;\nA;N;ABC;00;Zweite;;1;0;St;100;;;\n"
                      "A;A;Abc;00;;;2;0;St;5000;;;\n");
    dbf::Table& m = material();
    m.selectOrder(QString());
    m.first();
    EXPECT_EQ(m.text(store::materials::MAT_NR), "ABC");
    EXPECT_DOUBLE_EQ(m.number(store::materials::EK_PREIS), 50.0);
    m.next();
    EXPECT_TRUE(m.field(store::materials::EK_PREIS).isBlank());
}

TEST_F(DatanormTest, BadLinesAreSkippedCountedAndNamed) {
    const Summary s = articles(header + "\nA;N;1;00;Gut;;1;0;St;100;;;\n"
                                        "A;N;2;00;Kurz;\n"
                                        "A;N;3;00;Zahl;;1;0;St;12x5;;;\n"
                                        "A;\n"
                                        "\n"
                                        "X;beliebig\n"
                                        "A;N;123456789012345678901;00;Lang;;1;0;St;1;;;\n"
                                        "A;N;4;00;Auch gut;;1;0;St;100;;;\n\x1a");
    EXPECT_EQ(s.added, 2);
    EXPECT_EQ(s.tooShort, 2);
    EXPECT_EQ(s.badNumber, 1);
    EXPECT_EQ(s.tooLong, 1);
    EXPECT_EQ(s.badLines, (std::vector<qint64>{3, 4, 5, 8}));
    EXPECT_EQ(s.skippedText(),
              QStringLiteral("4 Zeilen wurden übersprungen: 2 zu kurz (Felder fehlen), 1 mit nicht "
                             "lesbarer Zahl, 1 zu lang (Zeile 3, 4, 5, 8)."));
    // An empty answer suffices here: showEndMessages only passes the end message and the skipped
    // text to the prompter.
    Importer im = importer({});
    im.showEndMessages(s);
    EXPECT_EQ(prompter.texts(), (QStringList{"Datei einlesen beendet...", s.skippedText()}));
}

TEST_F(DatanormTest, PriceFileUpdatesThreeArticlesWithPrefix) {
    // A2 is stored with price unit code 2, which the later price file uses for its price.
    articles(header +
                 "\nA;N;A1;00;a;;1;0;St;100;;;\nA;N;A2;00;b;;1;2;St;100;;;\nA;N;A3;00;c;;1;0;St;100;;;\n",
             {true, QStringLiteral("G"), QString()});
    Importer im = importer({true, QStringLiteral("G"), QString()});
    const Summary s = im.importPrices(
        write(header + "\r\nK;;018988; ;\r\n"
                       "P;A;A1;1;20000;;;;;;;A2;2;30000;1;2500;;;;;A3;1;10000;3;1000;;;;;\r\n"));
    EXPECT_EQ(s.updated, 3);
    ASSERT_TRUE(findMaterial("GA1"));
    EXPECT_DOUBLE_EQ(material().number(store::materials::VK_PREIS), 200.0);
    ASSERT_TRUE(findMaterial("GA2")); // price unit code 2 of the stored article
    // Traced: 30000 with A2's code 2 gives 3.0, and the 2500 after it takes 25 % off, leaving 3.0
    // × 0.75 = 2.25 in EK_PREIS.
    EXPECT_NEAR(material().number(store::materials::EK_PREIS), 3.0 * 0.75, 1e-9);
    ASSERT_TRUE(findMaterial("GA3"));
    EXPECT_NEAR(material().number(store::materials::VK_PREIS), 110.0, 1e-9);
    EXPECT_NEAR(material().number(store::materials::EK_PREIS), 0.0, 1e-9);
}

// The summary counts records, not lines: the B and D lines of an article created by the same file
// change nothing that was there, and an article changed by several lines is one changed article.
TEST_F(DatanormTest, SummaryCountsArticlesNotLines) {
    articles(header + "\nA;N;ALT;00;Alt;;1;0;St;100;;;\nT;N;TX;;01;;Zeile 1;02;;Zeile 2;\n");
    const Summary s = articles(header + "\nA;N;NEU;00;Neu;;1;0;St;100;;;\n"
                                        "B;N;NEU;Suchwort;\n"
                                        "D;N;NEU;;;;Langtext;;;;Zweite;\n"
                                        "B;A;ALT;Anders;\n"
                                        "A;A;ALT;00;Alt;;1;0;St;200;;;\n"
                                        "D;A;ALT;;;;Mehr;;;;;\n"
                                        "T;N;TX;;03;;Zeile 3;;;;\n"
                                        "T;N;TN;;01;;Neu 1;02;;Neu 2;\n"
                                        "T;N;TN;;03;;Neu 3;;;;\n"
                                        "B;A;FEHLT;x;\n");
    EXPECT_EQ(s.added, 2);   // NEU and the text TN
    EXPECT_EQ(s.updated, 2); // ALT (three lines) and the text TX
    EXPECT_EQ(s.notFound, 1);
    // The 11 lines are the header and ten records; the text counts articles and texts, not lines.
    EXPECT_EQ(s.text(), QStringLiteral("Artikel-Datei: 11 Zeilen gelesen, 2 Datensätze angelegt, 2 geändert, "
                                       "1 nicht gefunden."));

    // A price file naming one article twice changes one article.
    const Summary p =
        importer({true, QString(), QString()})
            .importPrices(write(header + "\nP;A;ALT;1;30000;;;;;;;ALT;2;100;;;;;;;\n", "p.001"));
    EXPECT_EQ(p.updated, 1);

    // Counts in the German format.
    QByteArray many = header + "\n";
    for (int i = 0; i < 1200; ++i)
        many += "A;N;M" + QByteArray::number(i) + ";00;Viel;;1;0;St;100;;;\nB;N;M" + QByteArray::number(i) +
                ";Wort;\n";
    const Summary big = articles(many);
    EXPECT_EQ(big.updated, 0);
    EXPECT_TRUE(
        big.text().contains(QStringLiteral("2.401 Zeilen gelesen, 1.200 Datensätze angelegt, 0 geändert")))
        << big.text().toStdString();
}

TEST_F(DatanormTest, PriceFileStopsAfterCancelledHeader) {
    articles(header + "\nA;N;A1;00;a;;1;0;St;100;;;\n");
    Importer im = importer({false, QString(), QString()});
    const Summary s = im.importPrices(write(header + "\nP;A;A1;1;20000;;;;;;;\nP;A;A1;1;30000;;;;;;;\n"));
    EXPECT_EQ(s.updated, 0);
    ASSERT_TRUE(findMaterial("A1"));
    // VK_PREIS keeps 1.0 from the article file (100 with code 0); neither P line was applied after
    // the cancelled header.
    EXPECT_DOUBLE_EQ(material().number(store::materials::VK_PREIS), 1.0);
}

TEST_F(DatanormTest, DiscountGroupsAndApplying) {
    Importer im = importer({true, QStringLiteral("Z"), QString()});
    const Summary s = im.importDiscountGroups(write(header + "\nR;N;R1;1;2500;Kabel;\n"
                                                             "R;N;R2;2;750;Schalter;\n"
                                                             "R;N;R3;1;80;Klein;\n"
                                                             "R;N;R4;1;zwölf;Falsch;\n"),
                                              false);
    EXPECT_EQ(s.added, 3);
    EXPECT_EQ(s.badNumber, 1);
    // The "Z" answered in the window is not kept as the session prefix for discount groups.
    EXPECT_EQ(session.prefix, ""); // no prefix for discount groups
    dbf::Table& g = db->openTable(store::handles::discountGroups);
    // Three groups are stored and the line with the unreadable percentage is skipped; the test
    // reads each group's percentage back as it stands in the table.
    EXPECT_EQ(testsupport::column(g, store::discountGroups::RABATT), (QStringList{"25", "25", ""}));
    EXPECT_EQ(testsupport::column(g, store::discountGroups::BEZEICH),
              (QStringList{"Kabel", "Schalter", "Klein"}));

    articles(header + "\nA;N;M1;00;a;;1;0;St;10000;R1;;\nA;N;M2;00;b;;1;0;St;10000;R9;;\n"
                      "A;N;M3;00;c;;1;0;St;10000;R2;;\nA;N;M4;00;d;;2;0;St;500;R2;;\n");
    store::ScriptedPrompter p;
    // Three materials have a known group. M2's group R9 does not exist, so its EK_PREIS stays
    // blank; M1 and M3 get 10000 with code 0, which is 100, less 25 %: 75.
    EXPECT_EQ(applyDiscounts(*db, p, false), 3);
    EXPECT_EQ(p.texts(), QStringList{"Alle Rabatte verarbeitet..."});
    EXPECT_FALSE(material().filtered());
    EXPECT_EQ(testsupport::column(material(), store::materials::EK_PREIS),
              (QStringList{"75", "", "75", "0"}));
    // Only materials without a purchase price.
    material().first();
    material().edit();
    material().setNumber(store::materials::EK_PREIS, 60);
    material().post();
    // With the flag true, M1, which already has 60, is left alone.
    applyDiscounts(*db, p, true);
    EXPECT_EQ(testsupport::column(material(), store::materials::EK_PREIS),
              (QStringList{"60", "", "75", "0"}));

    // A second import that deletes the groups first.
    im.importDiscountGroups(write(header + "\nR;N;R7;1;1000;Neu;\n"), true);
    EXPECT_EQ(testsupport::column(g, store::discountGroups::R_GR), QStringList{"R7"});
}

TEST_F(DatanormTest, ProductGroupsSkipTheFirstLine) {
    Importer im = importer({});
    const Summary s = im.importProductGroups(
        write("V 010199Firma   DATANORM WARENGRP\nS;;01;Install\x84tion;;;\nS;;02;Kabel\n"
              "X;;03;nein;\n"));
    // The first line is skipped without any header window, so no Header is recorded.
    EXPECT_TRUE(headers.empty());
    EXPECT_EQ(s.added, 2);
    dbf::Table& g = db->openTable(store::handles::productGroups);
    EXPECT_EQ(testsupport::column(g, store::productGroups::E_NR), (QStringList{"01", "02"}));
    // The second S line has no semicolon after its text and stores an empty E_TEXT.
    EXPECT_EQ(testsupport::column(g, store::productGroups::E_TEXT),
              (QStringList{QStringLiteral("Installätion"), ""}));
}

TEST_F(DatanormTest, CancelRollsBackTheWholeFile) {
    articles(header + "\nA;N;ALT;00;Vorher;;1;0;St;100;;;\n");
    QByteArray big = header + "\n";
    for (int i = 0; i < 3000; ++i)
        big += "A;N;N" + QByteArray::number(i) + ";00;Neu;;1;0;St;100;;;\nA;A;ALT;00;;;1;0;St;999;;;\n";
    Importer im = importer({true, QString(), QString()});
    int calls = 0;
    // Interval 0 asks for a progress call as often as possible; the callback returns false on its
    // third call, which cancels the import.
    im.setProgressInterval(0);
    im.setProgress([&](qint64 done, qint64 total) {
        EXPECT_LE(done, total);
        return ++calls < 3;
    });
    const Summary s = im.importArticles(write(big));
    EXPECT_TRUE(s.cancelled);
    // Only ALT remains, with its old price: the new articles and the changes to ALT from the
    // cancelled file are all undone.
    EXPECT_EQ(material().recordCount(), 1);
    ASSERT_TRUE(findMaterial("ALT"));
    EXPECT_DOUBLE_EQ(material().number(store::materials::VK_PREIS), 1.0);
    // The data folder opened afresh shows the same.
    db.reset();
    // Opening the folder afresh shows the rollback reached the files, not only the open handles.
    store::Database again(dir.path());
    again.open();
    EXPECT_EQ(again.openTable(store::handles::materials).recordCount(), 1);
}

// A cancel while a new article waits for its B and D lines: nothing of it may reach the file
// after the rollback.
TEST_F(DatanormTest, CancelWhileAnArticleIsHeldLeavesNothing) {
    articles(header + "\nA;N;ALT;00;Vorher;;1;0;St;100;;;\n");
    QByteArray big = header + "\n";
    for (int i = 0; i < 3000; ++i)
        big += "A;N;N" + QByteArray::number(i) + ";00;Neu;;1;0;St;100;;;\n";
    Importer im = importer({true, QString(), QString()});
    int calls = 0;
    im.setProgressInterval(0);
    im.setProgress([&](qint64, qint64) { return ++calls < 2; });
    const Summary s = im.importArticles(write(big));
    EXPECT_TRUE(s.cancelled);
    EXPECT_EQ(material().recordCount(), 1);
    // No edit is left pending on the materials handle after the cancel.
    EXPECT_EQ(material().state(), dbf::State::Browse);
    db.reset();
    store::Database again(dir.path());
    again.open();
    EXPECT_EQ(again.openTable(store::handles::materials).recordCount(), 1);
}

TEST_F(DatanormTest, Version5IsRefused) {
    articles(header + "\nA;N;ALT;00;Vorher;;1;0;St;100;;;\n");
    const Summary s =
        articles("V;050;A;20200406;EUR;Example GmbH;Produktdaten;;;\r\nA;N;X;Text;;PCE;1;1;100;;\r\n");
    EXPECT_TRUE(s.refused);
    EXPECT_TRUE(s.refusal.contains(QStringLiteral("Version 5")));
    // The only recorded Header is the one from the first import; the version 5 file is refused
    // before any options window.
    EXPECT_TRUE(headers.size() == 1); // no options window for the refused file
    EXPECT_EQ(material().recordCount(), 1);
}

TEST_F(DatanormTest, BackupCopiesTableAndMemo) {
    articles(header + "\nA;N;1;00;Eins;Lang;1;0;St;100;;;\n");
    const QString copy = backupMaterialFile(*db);
    EXPECT_TRUE(QFile::exists(copy));
    QString memo = copy;
    // The backup's memo file sits beside the table under the same name with the DBT extension.
    memo.replace(".DBF", ".DBT");
    EXPECT_TRUE(QFile::exists(memo));
    dbf::Table t(copy);
    t.open();
    t.first();
    EXPECT_EQ(t.text(store::materials::TEXT_M), "Eins Lang");
}

// The public sample files: every version 4 file imports without error, the version 5 one is refused.
TEST_F(DatanormTest, PublicSamples) {
    const QString root = testsupport::sharedSample("datanorm");
    // Skips rather than fails when the shared sample folder is not available.
    if (root.isEmpty()) GTEST_SKIP() << "samples not present";
    QDirIterator it(root, QDir::Files, QDirIterator::Subdirectories);
    int files = 0;
    while (it.hasNext()) {
        const QString path = it.next();
        const QString name = QFileInfo(path).fileName();
        if (name.endsWith(".md") || name == "SHA256SUMS") continue;
        ++files;
        // Fresh Session and prompter per file, so no go state or prefix carries from one sample to
        // the next.
        Session fresh;
        store::ScriptedPrompter p;
        Importer im(*db, p, fresh);
        im.setOptionsDialog([](const Header&) { return Options{true, QString(), QString()}; });
        Summary s;
        // The importer is chosen by file name: WRG for product groups, a name containing "preis"
        // for prices, all else as articles.
        if (name.endsWith(".WRG"))
            s = im.importProductGroups(path);
        else if (name.contains("preis"))
            s = im.importPrices(path);
        else
            s = im.importArticles(path);
        SCOPED_TRACE(name.toStdString());
        if (name.startsWith("v5")) {
            EXPECT_TRUE(s.refused);
            continue;
        }
        EXPECT_FALSE(s.refused) << s.refusal.toStdString();
        EXPECT_EQ(s.skipped(), 0) << s.skippedText().toStdString();
        EXPECT_GT(s.added + s.updated + s.notFound, 0);
    }
    EXPECT_GE(files, 10);
    dbf::Table& t = db->openTable(store::handles::serviceTexts);
    t.selectOrder(QString());
    ASSERT_TRUE(t.locate(store::serviceTexts::TEXT_NR, "TNT6841"));
    EXPECT_TRUE(t.text(store::serviceTexts::TEXT2).contains(QStringLiteral("geschlossenen Räumen")));
}

TEST_F(DatanormTest, Command) {
    const QString file = write(header + "\nA;N;4711;00;Kabel NYM;3x1,5;1;2;m;12345;R1;HW7;\nA;N;1;kurz\n");
    QString o, e;
    QTextStream out(&o), err(&e);
    // Closes the test's database so the batch opens the folder on its own.
    db.reset();
    materials::DatanormBatch batch;
    batch.folder = dir.path();
    batch.file = file;
    batch.prefix = "G";
    batch.supplier = "Muster";
    batch.backup = true;
    EXPECT_EQ(materials::runDatanormBatch(batch, out, err), 0);
    out.flush();
    EXPECT_TRUE(o.contains(QStringLiteral("1 Datensätze angelegt"))) << o.toStdString();
    // The second article line is too short and is reported as one skipped line.
    EXPECT_TRUE(o.contains(QStringLiteral("1 Zeile wurde übersprungen"))) << o.toStdString();
    EXPECT_TRUE(o.contains(QStringLiteral("Sicherung"))) << o.toStdString();
    const QString v5 = write("V;050;A;20200406;EUR;X;;\n", "v5.001");
    batch.file = v5;
    batch.backup = false;
    // Exit code 1 and the message on the error stream for the version 5 file; the earlier import
    // stays in the reopened table.
    EXPECT_EQ(materials::runDatanormBatch(batch, out, err), 1);
    err.flush();
    EXPECT_TRUE(e.contains(QStringLiteral("Version 5")));
    store::Database check(dir.path());
    check.open();
    dbf::Table& m = check.openTable(store::handles::materials);
    ASSERT_TRUE(m.locate(store::materials::MAT_NR, "G4711"));
    EXPECT_EQ(m.text(store::materials::LIEFER), "Muster");
}

} // namespace
