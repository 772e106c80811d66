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

// Only material lines are quantities: on the demo's job the sockets (position 1.2, 14 Stk) had two
// employees' 8 hours and 50 m of cable reported against them and became 66 Stk. Material lines
// naming a position give it their sum when they name no article (the target sheet's lines) or an
// article of the position's unit; hours, machines and articles of another unit never count, and
// positions without such lines keep their quantity. Every written position stays consistent and
// the job's sum follows. The question defaults to "Nein".
TEST(QuantityTakeOver, OnlyMaterialLinesOfThePositionsUnitBecomeItsQuantity) {
    reportsfixture::Folder f;
    f.customer("MEIER", "Hans Meier");
    f.job(7, "MEIER", {.total = 1});
    f.job(8, "MEIER");
    f.material("E110101", "NYM-J 3x1,5", 0.8); // metres of cable
    f.material("E510101", "Steckdose", 3.1);
    {
        dbf::Table& m = f.db.material();
        for (m.first(); !m.eof(); m.next()) {
            m.edit();
            m.setText(store::materials::ME, m.text(store::materials::MAT_NR) == "E110101" ? "m" : "Stk");
            m.post();
        }
    }
    for (int p = 1; p <= 5; ++p)
        f.position(7, 0, p,
                   {.quantity = 2,
                    .unitPrice = 10.0 * p,
                    .delivered = p == 2 ? 1.0 : 0.0,
                    .unit = p == 4 ? "m" : "Stk"});
    f.position(7, 0, 6, {.quantity = 0, .unitPrice = 99, .mark = "A"}); // alternative: never carried out
    f.position(8, 0, 2, {.quantity = 1, .unitPrice = 5});
    f.line(7, day, 1, "", "Position 2", 3, 0, 0, 2);                    // the target sheet's line
    f.line(7, day.addDays(1), 1, "E510101", "Steckdose", 4, 3.1, 9, 2); // the title does not count
    f.line(7, day, 2, "2", "Anna Bau", 8, 30, 0, 2);                    // hours of an employee
    f.line(7, day, 3, "1", "Bagger", 1, 45, 0, 2);                      // hours of a machine
    f.line(7, day, 1, "E110101", "NYM-J 3x1,5", 50, 0.8, 0, 3);         // cable for the sockets: no sockets
    f.line(7, day, 1, "E110101", "NYM-J 3x1,5", 35, 0.8, 0, 4);         // cable for the cable position
    f.line(7, day, 1, "", "Position 5", 1, 0, 0, 5);
    f.line(7, day, 2, "2", "Anna Bau", 8, 30, 0, 1);    // position 1: hours only
    f.line(7, day, 1, "X999", "unbekannt", 7, 0, 0, 1); // an article nobody knows
    f.line(7, day, 1, "", "Position 6", 5, 0, 0, 6);    // the alternative keeps its 0
    f.line(7, day, 1, "", "ohne Position", 8, 0, 0, 0); // belongs to no position
    f.line(8, day, 1, "", "Kabel", 50, 1, 0, 2);

    f.prompter.answer(false);
    EXPECT_EQ(quantitiesIntoPositions(f.db, f.prompter, 7), -1);
    ASSERT_EQ(f.prompter.entries().size(), 1u);
    EXPECT_EQ(f.prompter.entries()[0].text, "Mengen aus Tages-Rapporten übernehmen?");
    EXPECT_TRUE(f.prompter.entries()[0].defaultNo) << "Enter must not overwrite the quantities";
    EXPECT_DOUBLE_EQ(positionsOf(f.db, 7)[1].quantity, 2);
    f.prompter.answer(true);
    EXPECT_EQ(quantitiesIntoPositions(f.db, f.prompter, 7), 3);

    const std::vector<Position> p = positionsOf(f.db, 7);
    ASSERT_EQ(p.size(), 6u);
    const double expected[] = {2, 7, 2, 35, 1, 0};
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
    f.line(7, day, 2, "3", "Bernd Bau", 8, 30, 2, 1); // hours: no quantity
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
