/*
 * Covers the blank form, which prints a job's positions with amounts left to be filled in.
 * blankFormRows lists the positions in title and position order. layoutBlankForm prints them for a
 * letter, limited to letter.only when that is not empty. blankFormChoice keeps a chosen set that
 * lives on per folder and job.
 */
#include "invoicing/blankform.h"
#include "fixture.h"
#include "report/capture.h"

#include <gtest/gtest.h>

using namespace invoicing;

namespace {

const QDateTime printTime(QDate(2026, 12, 14), QTime(9, 0));

TEST(BlankForm, ListsAndPrintsTheChosenPositionsWithLinesToFillIn) {
    fixture::Folder f;
    {
        // The counter is set away from 7 so the test can show the form prints the job number, not
        // this counter.
        dbf::Table& m = f.db.rechnNr(); // the next job's number, which the letter about job 7 is not
        m.first();
        m.edit();
        m.setInteger("AUFNR", 31);
        m.post();
    }
    // Job 7 (untitled): positions 1, 2 and the alternative 3.
    const std::vector<BlankFormRow> rows = blankFormRows(f.db, 7);
    ASSERT_EQ(rows.size(), 3u);
    BlankFormLetter letter;
    letter.to = {"Firma", "Kabel Meyer KG", "Industriestr. 5", {}, "34123 Kassel"};
    letter.closing = "Angebot bis Freitag erbeten.";
    // Records are chosen, not row indexes; rows 0 and 2 print as positions 1 and 3.
    letter.only = {rows[0].record, rows[2].record};
    report::CaptureTarget doc;
    doc.output(layoutBlankForm(f.db, 7, letter, printTime));
    ASSERT_EQ(doc.pageCount(), 1);
    EXPECT_EQ(doc.text(1, "Ueberschrift"), "Blankett");
    EXPECT_EQ(doc.text(1, "Nummer"), "Nr.: 7");
    EXPECT_EQ(doc.text(1, "Name"), "Kabel Meyer KG");
    EXPECT_EQ(doc.text(1, "Einleitung"), "Wir bitten um Ihr Angebot für:");
    EXPECT_EQ(doc.elementTexts(1, "Pos"), (QStringList{"1", "3"}));
    EXPECT_EQ(doc.elementTexts(1, "Menge"), (QStringList{"10,00", "1,00"}));
    // Totals are printed as dotted blanks rather than computed amounts.
    EXPECT_EQ(doc.elementTexts(1, "Gesamt"), (QStringList{dottedAmount, dottedAmount}));
    EXPECT_EQ(doc.text(1, "Netto"), dottedAmount);
    EXPECT_EQ(doc.text(1, "Schlusstext"), "Angebot bis Freitag erbeten.");
    EXPECT_EQ(doc.text(1, "KopfEPreis"), "E-Preis €");

    // An empty choice means every position is printed.
    letter.only.clear();
    report::CaptureTarget all;
    all.output(layoutBlankForm(f.db, 7, letter, printTime));
    EXPECT_EQ(all.elementTexts(1, "Pos"), (QStringList{"1", "2", "3"}));
}

TEST(BlankForm, TitledJobTitleByTitleAndAJobWithoutPositions) {
    fixture::Folder f;
    fixture::job(f.db, 30, "MEIER", true);
    // Positions are added out of order, to show the rows come back sorted by title, then position.
    fixture::position(f.db, 30, {2, 1, 4, 20, 10});
    fixture::position(f.db, 30, {1, 2, 10, 40, 20});
    fixture::position(f.db, 30, {1, 1, 3, 12.5, 5});
    fixture::title(f.db, 30, 1, "Bad");
    fixture::title(f.db, 30, 2, "Küche");
    std::vector<std::pair<int, int>> order;
    for (const BlankFormRow& r : blankFormRows(f.db, 30))
        order.emplace_back(r.title, r.position);
    EXPECT_EQ(order, (std::vector<std::pair<int, int>>{{1, 1}, {1, 2}, {2, 1}}));

    fixture::job(f.db, 31, "MEIER", false);
    EXPECT_TRUE(blankFormRows(f.db, 31).empty());
    // A job without positions gives an empty layout, not an empty page.
    EXPECT_TRUE(layoutBlankForm(f.db, 31, {}, printTime).empty());
}

TEST(BlankForm, ChoiceIsKeptPerFolderAndJob) {
    // blankFormChoice returns a reference to stored state, so the insert is kept. The last line
    // clears it so other tests find it empty.
    blankFormChoice("/a", 1).insert(5);
    EXPECT_EQ(blankFormChoice("/a", 1), std::set<int>{5});
    EXPECT_TRUE(blankFormChoice("/a", 2).empty());
    EXPECT_TRUE(blankFormChoice("/b", 1).empty());
    blankFormChoice("/a", 1).clear();
}

} // namespace
