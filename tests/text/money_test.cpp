/*
 * Tests `text::Money` as an amount held in whole cents. Concepts and static_asserts prove at
 * compile time that it neither adds to nor converts from or to doubles and integers. Euro values
 * enter only through `fromEuros` with a named `Rounding`. Line totals and rates are each rounded
 * once, and arithmetic, comparisons and the text functions work on the cents.
 */
#include "support/locale.h"
#include "text/money.h"

#include <gtest/gtest.h>
#include <limits>
#include <type_traits>

using text::Money;
using text::Rounding;

namespace {

// Money is no number: a double or an integer never becomes an amount without a named conversion,
// and an amount never becomes a double silently.
template <class A, class B>
concept Addable = requires(A a, B b) { a + b; };
// Wraps `is_convertible`, so it tests implicit conversions only; the check for an explicit
// constructor from double is made separately below.
template <class From, class To>
concept Converts = std::is_convertible_v<From, To>;

static_assert(!Addable<double, Money>);
static_assert(!Addable<Money, double>);
static_assert(!Addable<qint64, Money>);
static_assert(!Addable<Money, int>);
// This positive case shows that the negative checks fail for the operand types, not because
// `Money` lacks an `operator+`.
static_assert(Addable<Money, Money>);
static_assert(!Converts<double, Money>);
static_assert(!Converts<qint64, Money>);
static_assert(!Converts<Money, double>);
static_assert(!Converts<Money, qint64>);
static_assert(!std::is_constructible_v<Money, double>);

// The modes differ only on negatives and leftovers. -1.005 gives -101 away from zero but -100
// under `HalfUp`. `Up` goes toward plus infinity: 1.231 becomes 124, while -1.231 becomes -123.
// NaN, infinity and 1e300 all give 0 cents.
TEST(Money, FromEurosNamesItsRounding) {
    struct Case {
        double euros;
        qint64 halfAway, halfUp, up;
    } cases[] = {
        {0.005, 1, 1, 1},
        {-1.005, -101, -100, -100},
        {211.545, 21155, 21155, 21155}, // 211,54499999999999 in binary: a half all the same
        {2.675, 268, 268, 268},
        {1.1 * 10.0, 1100, 1100, 1100}, // 11,000000000000002 is 11,00 and not 11,01
        {0.1 + 0.2, 30, 30, 30},
        {1.231, 123, 123, 124},
        {-1.231, -123, -123, -123},
        {12.3400001, 1234, 1234, 1235},
        {22.9326, 2293, 2293, 2294},
        {47.8125, 4781, 4781, 4782},
        {0.0, 0, 0, 0},
        {-0.004, 0, 0, 0},
        {123456.785, 12345679, 12345679, 12345679},
        {std::numeric_limits<double>::quiet_NaN(), 0, 0, 0},
        {std::numeric_limits<double>::infinity(), 0, 0, 0},
        {1e300, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "euros " << c.euros);
        EXPECT_EQ(Money::fromEuros(c.euros, Rounding::HalfAwayFromZero).cents(), c.halfAway);
        EXPECT_EQ(Money::fromEuros(c.euros, Rounding::HalfUp).cents(), c.halfUp);
        EXPECT_EQ(Money::fromEuros(c.euros, Rounding::Up).cents(), c.up);
    }
}

// A line is its quantity times its unit price in cents, rounded once: what the paper shows as
// quantity and unit price gives the line total printed beside them.
TEST(Money, LineTotalsAndRates) {
    // The total is quantity times unit cents, rounded to whole cents once. For example, 13.5 ×
    // 1567 = 21154.5 becomes 21155, and -0.5 × 1001 = -500.5 becomes -501.
    struct Line {
        double quantity;
        qint64 unitCents, total;
    } lines[] = {
        {13.5, 1567, 21155},  // 211,545
        {1.125, 4733, 5325},  // 53,24625
        {1.125, 4250, 4781},  // 47,8125
        {48, 2293, 110064},   // the stored 22,9326 is printed and counted as 22,93
        {-2, 1005, -2010},    // a credit line
        {-0.5, 1001, -501},   // -5,005: halves away from zero
        {0.001, 1, 0},
        {1.1, 1000, 1100},    // 1100,0000000000002 cents
        {0, 99999, 0},
    };
    for (const Line& l : lines)
        EXPECT_EQ(text::lineTotal(l.quantity, Money::fromCents(l.unitCents)).cents(), l.total)
            << l.quantity << " x " << l.unitCents;

    // The result is net cents times percent over 100, rounded by the named mode. For example, 250
    // at 19 % is 47.5: 48 away from zero, -48 for -250, but -47 with `HalfUp`.
    struct Rate {
        qint64 net;
        double percent;
        Rounding rounding;
        qint64 result;
    } rates[] = {
        {4781, 19, Rounding::HalfAwayFromZero, 908},    // 9,0839
        {-4781, 19, Rounding::HalfAwayFromZero, -908},
        {250, 19, Rounding::HalfAwayFromZero, 48},      // 47,5
        {-250, 19, Rounding::HalfAwayFromZero, -48},
        {-250, 19, Rounding::HalfUp, -47},
        {1234, 16.5, Rounding::HalfAwayFromZero, 204},  // 203,61
        {1000, 12.5, Rounding::Up, 125},
        {1001, 12.5, Rounding::Up, 126},                // 125,125
    };
    for (const Rate& r : rates)
        EXPECT_EQ(Money::fromCents(r.net).percent(r.percent, r.rounding).cents(), r.result)
            << r.net << " at " << r.percent;
    // `times` takes a plain factor with the same rounding argument: 1000 × 0.5 = 500.
    EXPECT_EQ(Money::fromCents(1000).times(0.5, Rounding::HalfUp), Money::fromCents(500));
}

// Uses -1 cent to check signs, comparison with the default (zero) amount and `abs`.
TEST(Money, ArithmeticAndTexts) {
    const Money a = Money::fromCents(104532), b = Money::fromCents(-1);
    EXPECT_EQ((a + b).cents(), 104531);
    EXPECT_EQ((a - b).cents(), 104533);
    EXPECT_EQ((-a).cents(), -104532);
    EXPECT_LT(b, Money());
    EXPECT_TRUE(b.isNegative());
    EXPECT_TRUE(Money().isZero());
    EXPECT_EQ(b.abs(), Money::fromCents(1));
    EXPECT_DOUBLE_EQ(a.euros(), 1045.32);
    testsupport::inBothLocales([&] {
        EXPECT_EQ(text::money(a), QStringLiteral("1.045,32\u00a0€"));
        EXPECT_EQ(text::grouped(-a), QStringLiteral("-1.045,32"));
        // Sub-cent negative euros round to 0 cents and print without a minus.
        EXPECT_EQ(text::money(Money::fromEuros(-0.004, Rounding::HalfAwayFromZero)), QStringLiteral("0,00\u00a0€"));
        struct Quantity {
            double value;
            int minDecimals;
            const char* text;
        } quantities[] = {{1.125, 2, "1,125"}, {13.5, 2, "13,50"}, {2, 2, "2,00"},   {2, 0, "2"},
                          {0.1 + 0.2, 2, "0,30"}, {1.0005, 2, "1,001"}, {-1.25, 2, "-1,25"}, {1.1, 0, "1,1"}};
        // `quantity` shows at least `minDecimals` digits and more only when needed. For example,
        // 1.125 shows as "1,125", and 1.0005 shows as "1,001", rounded at the third decimal.
        for (const Quantity& q : quantities)
            EXPECT_EQ(text::quantity(q.value, q.minDecimals), QString::fromUtf8(q.text)) << q.value;
    });
}

} // namespace
