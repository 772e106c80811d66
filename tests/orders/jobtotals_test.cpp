#include "customers/fixture.h"
#include "orders/jobtotals.h"
#include "store/fieldnames.h"

#include <gtest/gtest.h>
#include <vector>

using namespace orders;

// Each variant over the same three positions: priced (3 x 10, cost 2 + 1), unpriced (G_PREIS 0,
// 2 x 5, cost 4) and one without cost (1 x 7). The unit cost E_EINK is 6 everywhere.
TEST(JobTotals, VariantsCountQuantitiesAndCostsAsTheirHandlersDo) {
    const PositionFigures positions[] = {
        {.quantity = 3, .unitPrice = 10, .totalPrice = 30, .materialCost = 2, .labourCost = 1, .unitCost = 6},
        {.quantity = 2, .unitPrice = 5, .totalPrice = 0, .materialCost = 4, .labourCost = 0, .unitCost = 6},
        {.quantity = 1, .unitPrice = 7, .totalPrice = 7, .materialCost = 0, .labourCost = 0, .unitCost = 6},
    };
    struct Case {
        TotalsVariant variant;
        double sum, cost;
    } cases[] = {
        {TotalsVariant::Display, 37, 9}, // the unpriced position does not count
        {TotalsVariant::Save, 37, 9},
        {TotalsVariant::DisplayEveryQuantity, 47, 17}, // it does here
        {TotalsVariant::DeleteUntitled, 47, 17},
        {TotalsVariant::DeleteTitled, 47, 36}, // cost from E_EINK
        {TotalsVariant::Profit, 47, 36},       // every position but alternatives, cost E_EINK
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.variant));
        JobTotalsCounter counter(c.variant);
        for (const PositionFigures& p : positions)
            counter.add(p);
        const JobTotals t = counter.totals();
        EXPECT_DOUBLE_EQ(t.sum.euros(), c.sum);
        EXPECT_DOUBLE_EQ(t.cost.euros(), c.cost);
        EXPECT_DOUBLE_EQ(t.yield.euros(), c.sum - c.cost);
        EXPECT_DOUBLE_EQ(t.percent(), (c.sum - c.cost) / c.sum * 100);
        EXPECT_EQ(counter.shouldWrite(),
                  c.variant != TotalsVariant::Profit); // the profit is booked, not stored
    }
}

// The job's sum is the sum of its lines by the rule of a line: each quantity times the unit price in
// cents, rounded once. Half cents and prices stored with more decimals never make the sum differ
// from what the documents print and add up.
TEST(JobTotals, SumIsTheSumOfTheRoundedLines) {
    struct Case {
        const char* what;
        std::vector<PositionFigures> positions;
        qint64 sum, cost; // cents
    } cases[] = {
        {"half cents round up per line, not in the sum",
         {{.quantity = 13.5, .unitPrice = 15.67, .totalPrice = 1, .materialCost = 10.005},
          {.quantity = 1, .unitPrice = 834.0, .totalPrice = 1}},
         21155 + 83400,
         13514}, // 211,545 -> 211,55; cost 13,5 x 10,01 = 135,135 -> 135,14 (10,005 -> 10,01)
        {"a quantity of 1,125", {{.quantity = 1.125, .unitPrice = 47.33, .totalPrice = 1}}, 5325, 0},
        {"a stored price of 22,9326 counts as the printed 22,93",
         {{.quantity = 48, .unitPrice = 22.9326, .totalPrice = 1}},
         110064,
         0},
        {"three lines with half cents", // unrounded: 211,545 + 211,545 + 211,545 = 634,635
         {{.quantity = 13.5, .unitPrice = 15.67, .totalPrice = 1},
          {.quantity = 13.5, .unitPrice = 15.67, .totalPrice = 1},
          {.quantity = 13.5, .unitPrice = 15.67, .totalPrice = 1}},
         3 * 21155,
         0},
        {"an alternative is left out of the profit, not of the display sum",
         {{.quantity = 2, .unitPrice = 10, .totalPrice = 20},
          {.quantity = 1, .unitPrice = 5, .totalPrice = 5, .alternative = true}},
         2500,
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        JobTotalsCounter counter(TotalsVariant::Display);
        for (const PositionFigures& p : c.positions)
            counter.add(p);
        EXPECT_EQ(counter.totals().sum.cents(), c.sum);
        EXPECT_EQ(counter.totals().cost.cents(), c.cost);
        EXPECT_EQ(counter.totals().yield.cents(), c.sum - c.cost);
    }
    JobTotalsCounter profit(TotalsVariant::Profit);
    profit.add({.quantity = 13.5, .unitPrice = 15.67, .unitCost = 10.005});
    profit.add({.quantity = 1, .unitPrice = 99, .unitCost = 1, .alternative = true});
    EXPECT_EQ(profit.totals().yield.cents(), 21155 - 13514); // 13,5 x 10,01 = 135,135 -> 135,14
}

TEST(JobTotals, RepricedUnitPricesHalfUp) {
    struct Case {
        double stored, factor;
        qint64 cents;
    } cases[] = {
        {12.34, 1.1, 1357}, {10.05, 0.9, 905}, {1.005, 1.0, 101}, {22.9326, 1.0, 2293}, {0.01, 0.5, 1}};
    for (const Case& c : cases)
        EXPECT_EQ(repricedUnitPrice(c.stored, c.factor).cents(), c.cents) << c.stored << " x " << c.factor;
}

TEST(JobTotals, WriteConditionsOnTheSum) {
    struct Case {
        TotalsVariant variant;
        double unitPrice;
        bool written;
    } cases[] = {
        {TotalsVariant::Save, -5, false}, // a save writes only a positive sum
        {TotalsVariant::Display, -5, true},
        {TotalsVariant::DeleteUntitled, -5, true},
        {TotalsVariant::Save, 0, false},
        {TotalsVariant::DeleteTitled, 0, false}, // deleting the last priced position keeps the totals
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.variant));
        fixture::Folder f;
        f.job(3, "MEIER", {.total = 50});
        f.position(3, 0, 1, {.quantity = 2, .unitPrice = c.unitPrice, .totalPrice = 1});
        f.position(4, 0, 1, {.quantity = 100, .unitPrice = 100}); // another job's
        const JobTotals t = jobTotals(f.db, 3, c.variant);
        EXPECT_DOUBLE_EQ(t.sum.euros(), 2 * c.unitPrice);
        EXPECT_EQ(t.written, c.written);
        ASSERT_TRUE(f.db.auftrag().locate(store::jobs::NR, 3));
        EXPECT_DOUBLE_EQ(f.db.auftrag().number(store::jobs::G_BETRAG), c.written ? 2 * c.unitPrice : 50);
    }
}

TEST(JobTotals, RestatePositionFollowsQuantityAndSkipsAlternatives) {
    struct Case {
        QString mark;
        double quantity, delivered;
        double total, cost, rest;
    } cases[] = {
        {"", 4, 1, 50, 12, 3},
        {"", 0, 0, 0, 0, 0},
        {"A", 4, 0, 99, 99, 99}, // an alternative keeps what it has
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mark.toStdString());
        fixture::Folder f;
        const int rec = f.position(
            3, 0, 1,
            {.quantity = 1, .unitPrice = 12.5, .totalPrice = 99, .delivered = c.delivered, .mark = c.mark});
        dbf::Table& p = f.db.position();
        p.goTo(rec);
        p.edit();
        p.setNumber(store::positions::E_EINK, 3);
        p.setNumber(store::positions::G_EINK, 99);
        p.setNumber(store::positions::REST, 99);
        p.setNumber(store::positions::MENGE, c.quantity);
        restatePosition(p);
        p.post();
        EXPECT_DOUBLE_EQ(p.number(store::positions::G_PREIS), c.total);
        EXPECT_DOUBLE_EQ(p.number(store::positions::G_EINK), c.cost);
        EXPECT_DOUBLE_EQ(p.number(store::positions::REST), c.rest);
    }
}
