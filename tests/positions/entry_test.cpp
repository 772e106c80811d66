/*
 * Tests position entry (PositionEntryLogic) and the position calculation (Calculation with
 * CalcFactors) against a folder holding job 42 and a foreign job 43. Each entry test first shows
 * job 42 through displayJob, which fills the shared JobState (titled flag, title and next
 * position) that the entry logic reads and updates. Entry methods are named after the field being
 * left and return the Focus to move to, while save returns whether it stored the record, where to
 * focus, the job totals and the grid rows. Calculation tests check worked amounts, exit rules and
 * the writing of values into a position record.
 */
#include "customers/fixture.h"
#include "orders/jobdisplay.h"
#include "positions/calculation.h"
#include "positions/entry.h"
#include "store/fieldnames.h"
#include "store/prompter.h"
#include "support/dbfhelp.h"

#include <gtest/gtest.h>

using namespace positions;

namespace {

struct Job : fixture::Folder {
    store::ScriptedPrompter prompter;
    orders::JobState state;
    // "N" makes job 42 untitled, "J" titled. Job 43 only exists to prove that other jobs stay
    // untouched.
    Job(const QString& titled = "N") {
        job(42, "MEIER", {.title = titled});
        job(43, "OTHER");
    }
    // Loads job 42 into state, which the entry logic needs before newPosition.
    void show() { orders::displayJob(db, prompter, state, 42); }
    // Collects "title/position" of job 42's rows in grid order, using the state's titled flag.
    QStringList numbers() {
        dbf::Table& p = db.position();
        QStringList out;
        for (const auto& r : positionRows(db, 42, state.titled()))
            out << r[0] + "/" + r[1];
        (void)p;
        return out;
    }
};

} // namespace

// Worked save: E_PREIS 42.5 = MAT_VK 12.5 + LOHN_VK 30, G_PREIS 127.5 = 3 × 42.5, E_EINK 8 from
// MAT_EK, G_EINK 24 = 3 × 8. REST becomes the quantity 3, the delivery fields become 0, and
// nextPosition moves to 2.
TEST(PositionEntry, SavesNormalAndAlternativePositionsWithTheirInvariantsAndTotals) {
    Job f;
    f.show();
    PositionEntryLogic e(f.db, f.prompter, f.state);
    ASSERT_TRUE(e.newPosition(42));
    dbf::Table& p = e.position();
    EXPECT_EQ(p.integer(store::positions::POSITION), 1);
    p.setNumber(store::positions::MAT_VK, 12.5);
    p.setNumber(store::positions::LOHN_VK, 30);
    p.setNumber(store::positions::MAT_EK, 8);
    p.setNumber(store::positions::MENGE, 3);
    p.setNumber(store::positions::REST, 99);
    p.setNumber(store::positions::GELIEFERT, 1);
    p.setNumber(store::positions::LIEFERN, 2);
    e.priceLeft();
    EXPECT_DOUBLE_EQ(p.number(store::positions::E_PREIS), 42.5);
    auto r = e.save(42);
    ASSERT_TRUE(r.saved);
    EXPECT_DOUBLE_EQ(p.number(store::positions::E_PREIS), 42.5);
    EXPECT_DOUBLE_EQ(p.number(store::positions::G_PREIS), 127.5);
    EXPECT_DOUBLE_EQ(p.number(store::positions::E_EINK), 8);
    EXPECT_DOUBLE_EQ(p.number(store::positions::G_EINK), 24);
    EXPECT_DOUBLE_EQ(p.number(store::positions::REST), 3); // the save re-sets the delivery fields
    EXPECT_DOUBLE_EQ(p.number(store::positions::GELIEFERT), 0);
    EXPECT_DOUBLE_EQ(p.number(store::positions::LIEFERN), 0);
    EXPECT_TRUE(r.totals.written);
    EXPECT_DOUBLE_EQ(r.totals.sum.euros(), 127.5);
    EXPECT_DOUBLE_EQ(r.totals.cost.euros(), 24);
    ASSERT_EQ(r.rows.size(), 1u);
    // Column 5 of the grid row shows the quantity with two decimals.
    EXPECT_EQ(r.rows[0][5], "3,00");
    EXPECT_EQ(f.state.nextPosition, 2);

    // An alternative position keeps its unit price but never counts.
    ASSERT_TRUE(e.newPosition(42));
    p.setText(store::positions::E_POS, "A");
    p.setNumber(store::positions::MAT_VK, 5);
    p.setNumber(store::positions::MENGE, 4);
    r = e.save(42);
    ASSERT_TRUE(r.saved);
    EXPECT_DOUBLE_EQ(p.number(store::positions::MENGE), 0);
    EXPECT_DOUBLE_EQ(p.number(store::positions::G_PREIS), 0);
    EXPECT_DOUBLE_EQ(p.number(store::positions::E_PREIS), 5);
    EXPECT_DOUBLE_EQ(r.totals.sum.euros(), 127.5);
    dbf::Table& jobs = f.db.auftrag();
    jobs.locate(store::jobs::NR, 42);
    EXPECT_DOUBLE_EQ(jobs.number(store::jobs::G_BETRAG), 127.5);
    EXPECT_NEAR(jobs.number(store::jobs::P_MARGE), (127.5 - 24) / 127.5 * 100, 1e-5);

    // A wrong mark is refused and emptied; the record stays in edit state.
    ASSERT_TRUE(e.newPosition(42));
    // An unknown mark is emptied, the save refused with focus on the mark, and the record stays in
    // Insert.
    p.setText(store::positions::E_POS, "X");
    r = e.save(42);
    EXPECT_FALSE(r.saved);
    EXPECT_EQ(r.focus, Focus::Mark);
    EXPECT_EQ(p.text(store::positions::E_POS), "");
    EXPECT_EQ(p.state(), dbf::State::Insert);
    EXPECT_TRUE(f.prompter.notices().back().startsWith("Sie haben als Positions-Zusatz das Zeichen [X]"));
}

TEST(PositionEntry, TitledJobNeedsTitlesAndTitleNumbers) {
    Job f("J");
    f.show();
    PositionEntryLogic e(f.db, f.prompter, f.state);
    // A titled job without titles refuses a new position with a notice.
    EXPECT_FALSE(e.newPosition(42));
    EXPECT_TRUE(f.prompter.notices().back().contains("noch keine Titel angelegt"));
    f.title(42, 1, "Rohbau");
    ASSERT_TRUE(e.newPosition(42));
    dbf::Table& p = e.position();
    EXPECT_EQ(p.integer(store::positions::TIT_NR), 1);
    // Title 2 does not exist. Leaving the field sends the focus to the titles button and cancels
    // the new record back to Browse.
    p.setInteger(store::positions::TIT_NR, 2);
    bool cancelled = false;
    EXPECT_EQ(e.titleLeft(&cancelled), Focus::TitlesButton);
    EXPECT_TRUE(cancelled);
    EXPECT_EQ(p.state(), dbf::State::Browse);
    ASSERT_TRUE(e.newPosition(42));
    p.setInteger(store::positions::TIT_NR, 0);
    // Title 0 is refused in a titled job.
    EXPECT_FALSE(e.save(42).saved);
    p.setInteger(store::positions::TIT_NR, 1);
    p.setInteger(store::positions::POSITION, 7);
    ASSERT_TRUE(e.save(42).saved);
    EXPECT_EQ(f.state.titleNumber, 1);
    // Saving position 7 under title 1 sets nextPosition to 8.
    EXPECT_EQ(f.state.nextPosition, 8);
}

TEST(PositionEntry, InsertingRenumbersOnlyTheSameTitle) {
    // Runs once untitled (title 0) and once titled (title 1, plus a title 2 position 3 that must
    // not move).
    for (bool titled : {false, true}) {
        SCOPED_TRACE(titled);
        Job f(titled ? "J" : "N");
        f.title(42, 1, "A");
        f.title(42, 2, "B");
        for (int n = 1; n <= 5; ++n)
            f.position(42, titled ? 1 : 0, n);
        if (titled) f.position(42, 2, 3);
        // Job 43's position 3 must keep its number.
        f.position(43, 0, 3); // another job
        // Measurement lines of positions 2, 3 and 5 (and of title 2's position 3, of job 43's).
        auto line = [&f](qint64 job, int title, int position) {
            dbf::Table& a = f.db.aufmass();
            a.append();
            a.setInteger(store::measureLines::AUF_NR, job);
            a.setInteger(store::measureLines::TITEL, title);
            a.setInteger(store::measureLines::POSITION, position);
            a.setText(store::measureLines::KZ, "B");
            a.post();
            return a.recNo();
        };
        const int t = titled ? 1 : 0;
        const int l2 = line(42, t, 2), l3 = line(42, t, 3), l5 = line(42, t, 5);
        const int other = titled ? line(42, 2, 3) : line(43, 0, 3);
        f.show();
        PositionEntryLogic e(f.db, f.prompter, f.state);
        ASSERT_TRUE(e.newPosition(42));
        dbf::Table& p = e.position();
        p.setInteger(store::positions::POSITION, 0);
        if (titled) p.setInteger(store::positions::TIT_NR, 1);
        f.prompter.answer(true);
        // positionLeft returns the record number that insertAt works on.
        const int rec = e.positionLeft();
        ASSERT_GT(rec, 0);
        // Inserting at 0 is refused. Inserting at 3 shifts 3, 4 and 5 of the same title to 4, 5
        // and 6, and leaves the record in Edit for the save.
        EXPECT_FALSE(e.insertAt(rec, 0));
        ASSERT_TRUE(e.insertAt(rec, 3));
        EXPECT_EQ(p.recNo(), rec);
        EXPECT_EQ(p.state(), dbf::State::Edit);
        ASSERT_TRUE(e.save(42).saved);
        if (titled)
            EXPECT_EQ(f.numbers(), QStringList({"1/1", "1/2", "1/3", "1/4", "1/5", "1/6", "2/3"}));
        else // the inserted position stands at its number, with title 0 stored
            EXPECT_EQ(f.numbers(), QStringList({"0/1", "0/2", "0/3", "0/4", "0/5", "0/6"}));
        p.goTo(rec);
        EXPECT_EQ(p.text(store::positions::TIT_NR), titled ? "1" : "0");
        // Lifting the filter lets the table reach job 43's record.
        p.setFiltered(false);
        p.locate(store::positions::AUF_NR, 43);
        EXPECT_EQ(p.integer(store::positions::POSITION), 3);
        // The sheet still points at the same work: its lines moved with their positions.
        dbf::Table& a = f.db.aufmass();
        a.setFiltered(false);
        // Lines follow their positions: 2 stays 2, 3 becomes 4, 5 becomes 6, while the foreign
        // line stays at 3.
        for (auto [rec, number] : {std::pair{l2, 2}, {l3, 4}, {l5, 6}, {other, 3}}) {
            a.goTo(rec);
            EXPECT_EQ(a.integer(store::measureLines::POSITION), number) << rec;
        }
    }
}

// A job without titles: a new position stores title 0, and a position stored with an empty title (as
// earlier versions wrote them) reads as 0 and stands at its number in the grid and the job display.
TEST(PositionEntry, UntitledPositionsHaveTitleZeroAndStandAtTheirNumber) {
    Job f;
    for (int n : {1, 3})
        f.position(42, 0, n);
    {
        dbf::Table& p = f.db.position();
        // Unfiltered append writes a record whose TIT_NR is left empty, like an old record.
        p.setFiltered(false);
        p.append();
        p.setInteger(store::positions::AUF_NR, 42);
        p.setInteger(store::positions::POSITION, 2); // TIT_NR never written: empty
        p.setText(store::positions::TEXT, "alt");
        p.post();
        EXPECT_EQ(p.text(store::positions::TIT_NR), "");
    }
    f.show();
    // The empty title reads as 0, so position 2 sorts between 1 and 3, both in the grid rows and
    // in displayJob.
    EXPECT_EQ(f.numbers(), QStringList({"0/1", "0/2", "0/3"}));
    orders::JobState state;
    const orders::JobDisplay d = orders::displayJob(f.db, f.prompter, state, 42);
    QStringList shown;
    for (const auto& row : d.positionRows)
        shown << row[0] + "/" + row[1];
    EXPECT_EQ(shown, QStringList({"0/1", "0/2", "0/3"}));

    PositionEntryLogic e(f.db, f.prompter, f.state);
    ASSERT_TRUE(e.newPosition(42));
    dbf::Table& p = e.position();
    // A new untitled position stores "0", not an empty title.
    EXPECT_EQ(p.text(store::positions::TIT_NR), "0");
    p.setInteger(store::positions::POSITION, 9);
    ASSERT_TRUE(e.save(42).saved);
    EXPECT_EQ(p.text(store::positions::TIT_NR), "0");
    EXPECT_EQ(f.numbers(), QStringList({"0/1", "0/2", "0/3", "0/9"}));
}

TEST(PositionEntry, TakeOverByNumberMaterialFirstThenServiceText) {
    Job f;
    dbf::Table& m = f.db.material();
    m.append();
    m.setText(store::materials::MAT_NR, "M-1");
    m.setText(store::materials::ME, "m");
    m.setText(store::materials::TEXT_M, "Kupferrohr");
    m.setNumber(store::materials::VK_PREIS, 4.5);
    m.setNumber(store::materials::EK_PREIS, 3);
    m.post();
    dbf::Table& t = f.db.text();
    t.append();
    t.setText(store::serviceTexts::TEXT_NR, "L-7");
    t.setText(store::serviceTexts::ME, "Std");
    t.setText(store::serviceTexts::TEXT2, "Montage");
    t.setNumber(store::serviceTexts::LOHN_VK, 50);
    t.setNumber(store::serviceTexts::MAT_VK, 2);
    t.post();
    f.show();
    PositionEntryLogic e(f.db, f.prompter, f.state);
    ASSERT_TRUE(e.newPosition(42));
    dbf::Table& p = e.position();
    // The lookup ignores case: "m-1" finds material M-1 and copies its text and MAT_VK, and the
    // focus moves to the quantity.
    p.setText(store::positions::TEXT_NR, "m-1");
    EXPECT_EQ(e.numberLeft(), Focus::Quantity);
    EXPECT_EQ(p.text(store::positions::TEXT), "Kupferrohr");
    EXPECT_DOUBLE_EQ(p.number(store::positions::MAT_VK), 4.5);
    // Material is tried first. "l-7" only matches the service text: E_PREIS 52 = LOHN_VK 50 +
    // MAT_VK 2.
    p.setText(store::positions::TEXT_NR, "l-7");
    e.numberLeft();
    EXPECT_EQ(p.text(store::positions::TEXT), "Montage");
    EXPECT_DOUBLE_EQ(p.number(store::positions::E_PREIS), 52);
    p.setText(store::positions::TEXT_NR, "NIX");
    e.numberLeft();
    EXPECT_EQ(p.text(store::positions::TEXT), "Montage"); // neither: nothing changes
    // An empty number gives Focus::None.
    p.setText(store::positions::TEXT_NR, "");
    EXPECT_EQ(e.numberLeft(), Focus::None);
}

TEST(PositionEntry, CopyStoresYieldPercentageAndDeleteKeepsLastSum) {
    Job f;
    const int rec = f.position(42, 0, 1, {.quantity = 2, .unitPrice = 50});
    dbf::Table& p = f.db.position();
    // E_EINK 40 and MASCH_VK 9 are set on the stored position so the copy's margin and machine
    // price can be checked.
    p.goTo(rec);
    p.edit();
    p.setNumber(store::positions::E_EINK, 40);
    p.setNumber(store::positions::MASCH_VK, 9);
    p.post();
    f.show();
    PositionEntryLogic e(f.db, f.prompter, f.state);
    f.prompter.answer(true);
    // Copy asks first, then stands on a new record: G_MARGE 20 = (50 - 40) / 50 × 100. MASCH_VK is
    // not carried over, and cancel drops the copy.
    ASSERT_TRUE(e.copy(rec));
    EXPECT_EQ(f.prompter.questions().back(), "Position 1 kopieren ?");
    EXPECT_NE(p.recNo(), rec);
    EXPECT_DOUBLE_EQ(p.number(store::positions::G_MARGE), 20); // (50 - 40) / 50 x 100
    EXPECT_DOUBLE_EQ(p.number(store::positions::G_PREIS), 100);
    EXPECT_DOUBLE_EQ(p.number(store::positions::MASCH_VK), 0);
    p.cancel();

    // Deleting the only position leaves the job's sum as it was.
    orders::displayJob(f.db, f.prompter, f.state, 42);
    dbf::Table& jobs = f.db.auftrag();
    jobs.locate(store::jobs::NR, 42);
    const double before = jobs.number(store::jobs::G_BETRAG);
    ASSERT_EQ(before, 100);
    // Deleting the only position writes no totals, so G_BETRAG keeps 100 instead of falling to 0.
    ASSERT_TRUE(e.select(rec));
    f.prompter.answer(true);
    const auto d = e.remove();
    ASSERT_TRUE(d.deleted);
    EXPECT_TRUE(d.rows.empty());
    EXPECT_FALSE(d.totals.written);
    jobs.locate(store::jobs::NR, 42);
    EXPECT_DOUBLE_EQ(jobs.number(store::jobs::G_BETRAG), before);
    EXPECT_EQ(f.prompter.questions().back(), "Position 1 löschen ?");
}

TEST(PositionCalculation, LabourExampleRoundingEmptyPositionAndTakeOver) {
    // Labour figures fit net 24 = 30 × 48 / 60, gross 36 = 24 × 1.5, cover and prime 30 = 24 ×
    // 1.25, diff 6 = 36 - 30.
    const CalcFactors f = CalcFactors::fromPercent(0, 50, 0, 25, 0, 0, 48);
    Calculation c(f, {.aw = 30});
    EXPECT_DOUBLE_EQ(c.labour.net, 24);
    EXPECT_DOUBLE_EQ(c.labour.gross, 36);
    EXPECT_DOUBLE_EQ(c.labour.cover, 30);
    EXPECT_DOUBLE_EQ(c.labour.prime, 30);
    EXPECT_DOUBLE_EQ(c.labour.diff, 6);
    EXPECT_DOUBLE_EQ(c.labour.percent, 6.0 / 36 * 100);
    EXPECT_DOUBLE_EQ(c.total.gross, 36);

    // 12.5 percent becomes the factor 0.13, rounded to two decimals. Material gross 11.3 = 10 ×
    // 1.13 and prime 11 = 10 × 1.1.
    EXPECT_DOUBLE_EQ(CalcFactors::fromPercent(12.5, 0, 0, 0, 0, 0, 0).mk, 0.13);
    const Calculation m(CalcFactors::fromPercent(12.5, 0, 0, 0, 10, 0, 0), {.matEk = 10});
    EXPECT_DOUBLE_EQ(m.material.gross, 11.3);
    EXPECT_DOUBLE_EQ(m.material.prime, 11);

    // A position without costs: all amounts 0, only the factors and the wage show values.
    const Calculation empty(CalcFactors::fromPercent(20, 50, 10, 25, 10, 5, 48), {});
    // With no costs every net and gross is 0, while factors and the wage still show.
    for (const CalcRow* r : {&empty.labour, &empty.material, &empty.machine, &empty.foreign, &empty.total}) {
        EXPECT_EQ(r->net, 0);
        EXPECT_EQ(r->gross, 0);
    }
    EXPECT_DOUBLE_EQ(empty.labour.factor, 0.5);
    EXPECT_DOUBLE_EQ(empty.material.factor, 0.2);
    EXPECT_DOUBLE_EQ(empty.wage, 48);

    // "&Übernehmen" writes the working values, also zeros over typed prices.
    Job j;
    const int rec = j.position(42, 0, 1, {.quantity = 2, .unitPrice = 99});
    dbf::Table& p = j.db.position();
    p.goTo(rec);
    p.edit();
    p.setNumber(store::positions::LOHN_VK, 77);
    // With machine factor 0 and material net 10: LOHN_VK 36 overwrites the typed 77, E_PREIS 46 =
    // 36 + 10, G_PREIS 92 = 2 × 46, G_MARGE 6 is the labour diff.
    c.machine.factor = 0;
    c.materialNetLeft(10);
    c.takeOver(p);
    EXPECT_DOUBLE_EQ(p.number(store::positions::AW), 30);
    EXPECT_DOUBLE_EQ(p.number(store::positions::LOHN_EK), 24);
    EXPECT_DOUBLE_EQ(p.number(store::positions::LOHN_VK), 36);
    EXPECT_DOUBLE_EQ(p.number(store::positions::MAT_EK), 10);
    EXPECT_DOUBLE_EQ(p.number(store::positions::MAT_VK), 10);
    EXPECT_DOUBLE_EQ(p.number(store::positions::E_PREIS), 46);
    EXPECT_DOUBLE_EQ(p.number(store::positions::G_PREIS), 92);
    EXPECT_DOUBLE_EQ(p.number(store::positions::G_MARGE), 6);
    // The empty calculation writes zeros over the earlier prices.
    empty.takeOver(p);
    EXPECT_DOUBLE_EQ(p.number(store::positions::LOHN_VK), 0);
    EXPECT_DOUBLE_EQ(p.number(store::positions::E_PREIS), 0);
}

TEST(PositionCalculation, ExitRules) {
    Calculation c(CalcFactors::fromPercent(0, 50, 0, 25, 0, 0, 48), {.aw = 30, .maschEk = 10, .maschVk = 15});
    EXPECT_DOUBLE_EQ(c.machine.gross, 15);
    // The machine factor 5 / 15 comes from (15 - 10) / 15.
    EXPECT_DOUBLE_EQ(c.machine.factor, 5.0 / 15);
    // 45 minutes give net 36 = 45 × 48 / 60 and gross 54 = 36 × 1.5. A value of -1 is ignored.
    c.minutesLeft(45);
    EXPECT_DOUBLE_EQ(c.labour.net, 36);
    EXPECT_DOUBLE_EQ(c.labour.gross, 54);
    c.minutesLeft(-1); // zero or negative inputs change nothing
    EXPECT_DOUBLE_EQ(c.minutes, 45);
    // Changing the machine factor leaves gross 15 unchanged.
    c.machineFactorLeft(0.5);
    EXPECT_DOUBLE_EQ(c.machine.gross, 15);
    // Foreign 100 with 0.1 gives gross 110 and diff 10. The total is 54 + 15 + 110 = 179.
    c.foreignLeft(100, 0.1);
    EXPECT_DOUBLE_EQ(c.foreign.gross, 110);
    EXPECT_DOUBLE_EQ(c.foreign.diff, 10);
    EXPECT_DOUBLE_EQ(c.total.gross, 54 + 15 + 110);
}
