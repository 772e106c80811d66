/*
 * Tests the German number, money and date texts of the text module. The formatters `fixed`,
 * `grouped` and `money` must round half away from zero after 15 significant digits. `round` must
 * return the shown value, and `printf` must handle report widths. `parse` must read German input,
 * and every text the formatters write must parse back to its value. Tests that could depend on the
 * process locale run their checks through `testsupport::inBothLocales`, and `german()` must stay a
 * fixed German locale.
 */
#include "support/locale.h"
#include "text/format.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>

namespace {

// Money texts put a no-break space between the amount and the euro sign, so the expected strings
// are built with this constant.
const QString nbsp = QStringLiteral("\u00A0");

// Holds one value formatted three ways; the money expectation is derived from `grouped`, so it
// needs no field of its own.
struct NumberCase {
    double value;
    int decimals;
    const char* fixed;   // text::fixed
    const char* grouped; // text::grouped; text::money adds " €"
};

// Values chosen where binary floating point and Qt's own formatting go wrong: halves that are
// stored slightly below the half, values that round to zero, carries through all digits.
const NumberCase numberCases[] = {
    {2.675, 2, "2,68", "2,68"},
    {1.005, 2, "1,01", "1,01"},
    {-2.675, 2, "-2,68", "-2,68"},
    {0.125, 2, "0,13", "0,13"},
    {-0.004, 2, "0,00", "0,00"},
    {-0.005, 2, "-0,01", "-0,01"},
    {-0.0, 2, "0,00", "0,00"},
    {1234.56, 2, "1234,56", "1.234,56"},
    {-1234567.891, 2, "-1234567,89", "-1.234.567,89"},
    {999.995, 2, "1000,00", "1.000,00"},
    {9.9999, 3, "10,000", "10,000"},
    {12.5, 3, "12,500", "12,500"},
    {0.0005, 3, "0,001", "0,001"},
    {2.5, 0, "3", "3"},
    {-2.5, 0, "-3", "-3"},
    {-0.4, 0, "0", "0"},
    {100, 2, "100,00", "100,00"},
    {1e15, 2, "1000000000000000,00", "1.000.000.000.000.000,00"},
    {123456789012.345, 2, "123456789012,35", "123.456.789.012,35"},
    // 15 significant digits are kept: the 16th and 17th never decide the rounding.
    {0.1 + 0.2, 2, "0,30", "0,30"},
    {1.0000000000000002, 15, "1,000000000000000", "1,000000000000000"},
};

// Each case is checked through all three formatters. For example, 999.995 with two decimals
// carries into a new digit, giving "1000,00" and, grouped, "1.000,00" with a new thousands group.
TEST(TextFormat, NumbersRoundHalfAwayFromZeroAfter15Digits) {
    for (const NumberCase& c : numberCases) {
        SCOPED_TRACE(testing::Message() << c.value << " / " << c.decimals);
        EXPECT_EQ(text::fixed(c.value, c.decimals), QString::fromUtf8(c.fixed));
        EXPECT_EQ(text::grouped(c.value, c.decimals), QString::fromUtf8(c.grouped));
        // Expects the grouped form plus no-break space and euro sign, so `money` always shows
        // thousands separators.
        EXPECT_EQ(text::money(c.value, c.decimals),
                  QString::fromUtf8(c.grouped) + nbsp + QStringLiteral("€"));
    }
}

// Checks that `round` returns the value the texts would show, rather than a binary neighbour.
TEST(TextFormat, RoundReturnsTheShownValueAndNeverMinusZero) {
    testsupport::inBothLocales([&] {
        EXPECT_DOUBLE_EQ(text::round(2.675, 2), 2.68);
        EXPECT_DOUBLE_EQ(text::round(-2.5, 0), -3.0);
        EXPECT_DOUBLE_EQ(text::round(1.005, 2), 1.01);
        EXPECT_DOUBLE_EQ(text::round(123456.785, 2), 123456.79);
        const double zero = text::round(-0.004, 2);
        EXPECT_EQ(zero, 0.0);
        // Needed because -0.0 == 0.0 compares true, so the `EXPECT_EQ` above cannot see a minus
        // zero.
        EXPECT_FALSE(std::signbit(zero));
    });
}

TEST(TextFormat, NonFiniteValuesShowNothing) {
    EXPECT_EQ(text::money(std::numeric_limits<double>::quiet_NaN()), QString());
    EXPECT_EQ(text::fixed(std::numeric_limits<double>::infinity(), 2), QString());
    // A non-finite value in a width format still fills the width: nine spaces for "%9.2M".
    EXPECT_EQ(text::printf("%9.2M", std::numeric_limits<double>::quiet_NaN()), QString(9, QLatin1Char(' ')));
}

// The letter picks the form: M for money, F for fixed, N for grouped. The width pads on the left,
// or on the right with '-', and never cuts a longer text. An unknown letter or an empty format
// falls back to two decimals with no padding.
TEST(TextFormat, ReportFormats) {
    struct Case {
        const char* format;
        double value;
        QString expected;
    } cases[] = {
        {"%9.2M", 1234.56, "1.234,56" + nbsp + "€"}, // longer than the width: not cut
        {"%9.2M", 5, "   5,00" + nbsp + "€"},        // padded on the left to 9
        {"%9.2M", -0.001, "   0,00" + nbsp + "€"},   // no "-0,00"
        {"%9.2F", 1234.5, "  1234,50"},              // fixed: no thousands separator
        {"%9.3F", 12.5, "   12,500"},
        {"%9.3F", -9000, "-9000,000"},
        {"%-9.2F", 1.5, "1,50     "},
        {"%.2N", 1234567.0, "1.234.567,00"},
        {"%9.2Q", 2.675, "2,68"}, // unknown format: two decimals
        {"", 3, "3,00"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(text::printf(QString::fromUtf8(c.format), c.value), c.expected)
            << c.format << " " << c.value;
}

// Both comma and point must be read as the decimal mark where the point cannot be a thousands
// separator. An exponent, a second comma or a lone sign is refused.
TEST(TextFormat, ParseGermanInput) {
    testsupport::inBothLocales([&] {
        struct Case {
            QString input;
            bool ok;
            double value;
        } cases[] = {
            {"1.234,56", true, 1234.56},
            {"12,5", true, 12.5},
            {"-3", true, -3},
            {"12,50 €", true, 12.5},
            {"1.234,56" + nbsp + "€", true, 1234.56},
            {"  +7 ", true, 7},
            {",5", true, 0.5},
            {"1.234.567", true, 1234567},
            {"12.5", true, 12.5}, // decimal point from the numeric keypad
            {"-0", true, 0},
            {"", false, 0},
            {"abc", false, 0},
            {"1,2,3", false, 0},
            {"12.34,5", false, 0}, // a point that is no thousands separator
            {"1e5", false, 0},
            {"-", false, 0},
        };
        for (const Case& c : cases) {
            // Starting `ok` at the opposite of the expected flag makes the test fail unless
            // `parse` sets it in both directions.
            bool ok = !c.ok;
            const double v = text::parse(c.input, &ok);
            EXPECT_EQ(ok, c.ok) << c.input.toStdString();
            EXPECT_DOUBLE_EQ(v, c.value) << c.input.toStdString();
            // A zero result must not carry the sign of its input: "-0" reads as +0.
            if (v == 0) {
                EXPECT_FALSE(std::signbit(v)) << "minus zero from " << c.input.toStdString();
            }
        }
    });
}

// Covers padded and euro-suffixed texts too, so `parse` must skip leading spaces and the currency
// sign.
TEST(TextFormat, ParseReadsBackWhatTheFormatsWrite) {
    testsupport::inBothLocales([&] {
        const double values[] = {0, 0.01, -0.01, 2.68, 1234.56, -1234567.89, 99999999999.99, 0.5};
        for (double v : values) {
            for (const QString& s : {text::money(v), text::fixed(v, 2), text::grouped(v, 2),
                                     text::printf("%9.2M", v), text::printf("%9.3F", v)}) {
                bool ok = false;
                EXPECT_DOUBLE_EQ(text::parse(s, &ok), v) << s.toStdString();
                EXPECT_TRUE(ok) << s.toStdString();
            }
        }
    });
}

// Dates are "dd.MM.yyyy", and parsing accepts single digits. Two-digit years map to 2026 for "26"
// and 1975 for "75". Impossible days, an ISO date or a missing year give a null QDate.
TEST(TextFormat, Dates) {
    EXPECT_EQ(text::date(QDate(2026, 3, 5)), "05.03.2026");
    EXPECT_EQ(text::date(QDate()), "");
    EXPECT_EQ(text::dateTime(QDateTime(QDate(2026, 3, 5), QTime(14, 7, 59))), "05.03.2026 14:07");
    EXPECT_EQ(text::dateTime(QDateTime()), "");

    struct Case {
        const char* input;
        QDate expected;
    } cases[] = {
        {"05.03.2026", QDate(2026, 3, 5)},
        {"5.3.26", QDate(2026, 3, 5)},
        {" 31.12.1999 ", QDate(1999, 12, 31)},
        {"1.1.75", QDate(1975, 1, 1)},
        {"29.02.2024", QDate(2024, 2, 29)},
        {"29.02.2023", QDate()},
        {"32.01.2026", QDate()},
        {"5.3.", QDate()},
        {"2026-03-05", QDate()},
        {"", QDate()},
    };
    for (const Case& c : cases)
        EXPECT_EQ(text::parseDate(c.input), c.expected) << c.input;
    // The written date must read back to itself.
    EXPECT_EQ(text::parseDate(text::date(QDate(2026, 3, 5))), QDate(2026, 3, 5));
}

TEST(TextFormat, GermanLocaleIsFixed) {
    EXPECT_EQ(text::german().language(), QLocale::German);
    EXPECT_EQ(text::german().decimalPoint(), ",");
}

} // namespace
