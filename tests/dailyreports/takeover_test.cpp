#include "dailyreports/fixture.h"
#include "dailyreports/takeover.h"

#include <gtest/gtest.h>

using namespace dailyreports;
using reportsfixture::day;

namespace {

struct Position {
    int title, number;
    double quantity, unitPrice, totalPrice, unitCost, rest;
};

std::vector<Position> positionsOf(store::Database& db, qint64 job) {
    std::vector<Position> out;
    dbf::Table& p = db.position();
    const bool wasFiltered = p.filtered();
    p.setFiltered(false);
    for (p.first(); !p.eof(); p.next())
        if (p.integer(store::positions::AUF_NR) == job)
            out.push_back({int(p.integer(store::positions::TIT_NR)),
                           int(p.integer(store::positions::POSITION)), p.number(store::positions::MENGE),
                           p.number(store::positions::E_PREIS), p.number(store::positions::G_PREIS),
                           p.number(store::positions::G_EINK), p.number(store::positions::REST)});
    p.setFiltered(wasFiltered);
    return out;
}

double jobSum(store::Database& db, qint64 job) {
    dbf::Table& a = db.auftrag();
    a.locate(store::jobs::NR, job);
    return a.number(store::jobs::G_BETRAG);
}

} // namespace

// Report lines for positions 2 (3 and 4 units, of any kind) and 5 (1 unit): positions 2 and 5
// get 7 and 1; positions 3 and 4 have no lines and keep their quantities. Every written position
// is consistent and the job's sum follows.
TEST(QuantityTakeOver, WritesThePositionsWithLinesAndTheJobSumFollows) {
    reportsfixture::Folder f;
    f.customer("MEIER", "Hans Meier");
    f.job(7, "MEIER", {.total = 1});
    f.job(8, "MEIER");
    for (int p = 1; p <= 5; ++p)
        f.position(7, 0, p, {.quantity = 2, .unitPrice = 10.0 * p, .delivered = p == 2 ? 1.0 : 0.0});
    f.position(7, 0, 6, {.quantity = 0, .unitPrice = 99, .mark = "A"}); // alternative: never carried out
    f.position(8, 0, 2, {.quantity = 1, .unitPrice = 5});
    f.line(7, day, 1, "4711", "Kabel", 3, 1, 0, 2);
    f.line(7, day.addDays(1), 2, "2", "Anna Bau", 4, 30, 9, 2); // the title does not count without titles
    f.line(7, day, 3, "1", "Bagger", 1, 45, 0, 5);
    f.line(7, day, 2, "2", "Anna Bau", 8, 30, 0, 6);
    f.line(7, day, 2, "2", "Anna Bau", 8, 30, 0, 0); // belongs to no position
    f.line(8, day, 1, "4711", "Kabel", 50, 1, 0, 2);

    f.prompter.answer(false);
    EXPECT_EQ(quantitiesIntoPositions(f.db, f.prompter, 7), -1);
    EXPECT_DOUBLE_EQ(positionsOf(f.db, 7)[1].quantity, 2);
    f.prompter.answer(true);
    EXPECT_EQ(quantitiesIntoPositions(f.db, f.prompter, 7), 2);
    EXPECT_EQ(f.prompter.texts().back(), "Mengen aus Tages-Rapporten übernehmen?");

    const std::vector<Position> p = positionsOf(f.db, 7);
    ASSERT_EQ(p.size(), 6u);
    const double expected[] = {2, 7, 2, 2, 1, 0};
    double sum = 0;
    for (size_t i = 0; i < p.size(); ++i) {
        SCOPED_TRACE(i + 1);
        EXPECT_DOUBLE_EQ(p[i].quantity, expected[i]);
        if (i < 5) {
            EXPECT_DOUBLE_EQ(p[i].totalPrice, p[i].quantity * p[i].unitPrice);
            sum += p[i].totalPrice;
        }
    }
    EXPECT_DOUBLE_EQ(p[1].rest, 6); // 7 less the 1 delivered
    EXPECT_DOUBLE_EQ(p[5].totalPrice, 0);
    EXPECT_DOUBLE_EQ(jobSum(f.db, 7), sum);
    EXPECT_DOUBLE_EQ(positionsOf(f.db, 8)[0].quantity, 1);
}

TEST(QuantityTakeOver, TitledJobMatchesTitleAndPosition) {
    reportsfixture::Folder f;
    f.customer("MEIER", "Hans Meier");
    f.job(7, "MEIER", {.title = "J"});
    f.position(7, 1, 1, {.quantity = 1, .unitPrice = 10});
    f.position(7, 2, 1, {.quantity = 1, .unitPrice = 20});
    f.position(7, 2, 2, {.quantity = 1, .unitPrice = 30});
    f.line(7, day, 1, "", "Putz", 5, 0, 2, 1);
    f.line(7, day, 1, "", "Putz", 2.5, 0, 2, 1);
    f.line(7, day, 1, "", "ohne Titel", 9, 0, 0, 1); // title 0 in a titled job: no position
    f.prompter.answer(true);
    EXPECT_EQ(quantitiesIntoPositions(f.db, f.prompter, 7), 1);
    const std::vector<Position> p = positionsOf(f.db, 7);
    EXPECT_DOUBLE_EQ(p[0].quantity, 1);
    EXPECT_DOUBLE_EQ(p[1].quantity, 7.5);
    EXPECT_DOUBLE_EQ(p[1].totalPrice, 150);
    EXPECT_DOUBLE_EQ(p[2].quantity, 1);
    EXPECT_DOUBLE_EQ(jobSum(f.db, 7), 10 + 150 + 30);
}
