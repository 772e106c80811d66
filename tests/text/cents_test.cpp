#include "support/locale.h"
#include "text/cents.h"

#include <gtest/gtest.h>
#include <limits>

namespace {

struct CentCase {
    double value;
    double up;     // text::roundUpCents
    double halfUp; // text::roundCentsHalfUp
};

// Both roundings side by side: whole cents that binary fractions put a hair above or below, true
// fractions of a cent, and what is not above 0.
const CentCase centCases[] = {
    {12.34, 12.34, 12.34},
    {12.3400001, 12.35, 12.34}, // truly above 12,34: goes up, however small the excess
    {1.1 * 10.0, 11.00, 11.00}, // 11,000000000000002 is 11,00 and not 11,01
    {0.29, 0.29, 0.29},         // 28,999999999999996 cents
    {0.1 + 0.2, 0.30, 0.30},    // 0,30000000000000004
    {0.001, 0.01, 0.00},
    {1.231, 1.24, 1.23},
    {2.675, 2.68, 2.68}, // 267,49999999999997 cents: a half
    {1.005, 1.01, 1.01},
    {12.34 * 1.1, 13.58, 13.57}, // 13,574
    {12.5, 12.50, 12.50},
    {0.125 * 0.01 * 100, 0.13, 0.13}, // 12,5 % as a factor
    {123456.785, 123456.79, 123456.79},
    {0.0, 0.0, 0.0},
    {-0.0, 0.0, 0.0},
    {-5.0, 0.0, 0.0},
    {-0.004, 0.0, 0.0},
    {std::numeric_limits<double>::quiet_NaN(), 0.0, 0.0},
};

} // namespace

TEST(Cents, RoundUpAndHalfUpTable) {
    testsupport::inBothLocales([] {
        for (const CentCase& c : centCases) {
            SCOPED_TRACE(testing::Message() << "value " << c.value);
            EXPECT_DOUBLE_EQ(text::roundUpCents(c.value), c.up);
            EXPECT_DOUBLE_EQ(text::roundCentsHalfUp(c.value), c.halfUp);
        }
    });
}
