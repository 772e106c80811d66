// The check's arithmetic: decimals of the XML read exactly, and the two roundings to the cent.
#include "incoming/amount.h"

#include <gtest/gtest.h>

using namespace incoming;

namespace {
// A text that does not parse is reported as a test failure, but the helper still returns a default
// Decimal so the calling expression can go on.
Decimal dec(const char* text) {
    const auto d = parseDecimal(QString::fromLatin1(text));
    EXPECT_TRUE(d.has_value()) << text;
    return d.value_or(Decimal{});
}
} // namespace

// A Decimal holds its digits as an integer, units, and its count of decimals as scale. For
// example, 1234.5 is 12345 with scale 1, and 0.10 keeps both decimals as 10 with scale 2.
TEST(IncomingAmount, ParsesDecimalsExactlyAndRefusesWhatIsNoNumber) {
    struct Case {
        const char* text;
        qint64 units;
        int scale;
    };
    const Case good[] = {
        {"1234.5", 12345, 1}, {"-0.75", -75, 2}, {"+3", 3, 0},
        {" 12 ", 12, 0},      {"0.10", 10, 2},   {".5", 5, 1},
        {"007", 7, 0},        {"0.000", 0, 3},   {"123456789012345678", 123456789012345678, 0}};
    for (const Case& c : good) {
        const auto d = parseDecimal(QString::fromLatin1(c.text));
        ASSERT_TRUE(d.has_value()) << c.text;
        EXPECT_EQ(d->units, c.units) << c.text;
        EXPECT_EQ(d->scale, c.scale) << c.text;
    }
    // These are refused: a comma separator, an exponent, hexadecimal, non-ASCII digits and a
    // 19-digit number. The 18-digit number above is still accepted.
    for (const char* bad :
         {"", " ", "1,5", "1.2.3", "1e5", "12a", "-", ".", "--1", "1234567890123456789", "0x10", "١٢"})
        EXPECT_FALSE(parseDecimal(QString::fromUtf8(bad)).has_value()) << bad;
    // sameValue compares the values and ignores how many decimals were written.
    EXPECT_TRUE(dec("19").sameValue(dec("19.00")));
    EXPECT_FALSE(dec("19").sameValue(dec("1.9")));
}

TEST(IncomingAmount, RoundsToTheCentWithHalvesAwayFromZero) {
    bool rounded = true;
    // The flag tells whether any fraction below a cent was dropped: false for 336.9, true for
    // 2.675.
    EXPECT_EQ(toCents(dec("336.9"), &rounded), 33690);
    EXPECT_FALSE(rounded);
    EXPECT_EQ(toCents(dec("2.675"), &rounded), 268); // a binary double would give 2,67
    EXPECT_TRUE(rounded);
    EXPECT_EQ(toCents(dec("-2.675")), -268);
    EXPECT_EQ(toCents(dec("1.00000")), 100);

    struct Line {
        const char* quantity;
        const char* price;
        const char* base;
        Cents expected;
    };
    // A line amount is quantity × price ÷ base, rounded to the cent with halves away from zero.
    // For example, 7 × 1.99 ÷ 10 = 1.393 gives 139 cents, and 3 × 0.335 = 1.005 gives 101.
    const Line lines[] = {
        {"1.125", "42.50", "1", 4781}, // 47,8125
        {"3", "12.99", "1", 3897},      {"2.5", "58", "1", 14500},
        {"1000", "0.1234", "1", 12340}, {"7", "1.99", "10", 139},     // 1,393 per the price for ten
        {"1", "0.005", "1", 1},         {"-2", "10.125", "1", -2025}, // 20,25 exactly
        {"3", "0.335", "1", 101},                                     // 1,005 → 1,01
    };
    for (const Line& l : lines)
        EXPECT_EQ(lineAmount(dec(l.quantity), dec(l.price), dec(l.base)), l.expected)
            << l.quantity << " x " << l.price;
    // There is no value for a base of zero or for a product too large to count exactly.
    EXPECT_FALSE(lineAmount(dec("1"), dec("1"), dec("0")).has_value());
    EXPECT_FALSE(lineAmount(dec("999999999999"), dec("999999999"), dec("1")).has_value())
        << "beyond what counts exactly";

    // The rounding a price with more than two decimals leaves in the line amount.
    EXPECT_EQ(lineAmountTolerance(dec("245"), dec("0.1973"), dec("1")), 2);   // 1,225 cents
    EXPECT_EQ(lineAmountTolerance(dec("2100"), dec("3.2916"), dec("1")), 11); // 10,5 cents
    EXPECT_EQ(lineAmountTolerance(dec("3"), dec("12.99"), dec("1")), 0);      // a price in cents is exact
    // Every expected value here equals quantity × half a unit of the price's last decimal ÷ base,
    // taken up to the next whole cent. Here 1 × 0.0005 € is 0.05 cents, which gives 1.
    EXPECT_EQ(lineAmountTolerance(dec("1"), dec("0.123"), dec("1")), 1);
    EXPECT_EQ(lineAmountTolerance(dec("100"), dec("0.123"), dec("10")), 1); // 0,5 cents

    // percentOf is cents × rate ÷ 100, rounded to the cent: 31486 × 7 ÷ 100 = 2204.02 gives 2204.
    EXPECT_EQ(percentOf(31486, dec("7")), 2204); // 22,0402
    EXPECT_EQ(percentOf(887000, dec("19")), 168530);
    EXPECT_EQ(percentOf(50, dec("19")), 10); // 9,5 cents → 10
    EXPECT_EQ(percentOf(-50, dec("19")), -10);
    EXPECT_EQ(percentOf(10000, dec("16.5")), 1650);
    EXPECT_EQ(percentOf(12345, dec("0")), 0);
}

// Amounts use a dot between thousands, a comma before the decimals and a no-break space before the
// currency. decimalText drops trailing zeros unless a count of decimals is given, and minus zero
// loses its sign.
TEST(IncomingAmount, GermanTexts) {
    EXPECT_EQ(moneyText(123456), QStringLiteral("1.234,56\u00A0€"));
    EXPECT_EQ(moneyText(-5), QStringLiteral("-0,05\u00A0€"));
    EXPECT_EQ(moneyText(0), QStringLiteral("0,00\u00A0€"));
    EXPECT_EQ(moneyText(100000000), QStringLiteral("1.000.000,00\u00A0€"));
    EXPECT_EQ(moneyText(1999, "USD"), QStringLiteral("19,99\u00A0USD"));
    EXPECT_EQ(decimalText(dec("1234.5")), QStringLiteral("1.234,5"));
    EXPECT_EQ(decimalText(dec("0.125")), QStringLiteral("0,125"));
    EXPECT_EQ(decimalText(dec("12.50"), 2), QStringLiteral("12,50"));
    EXPECT_EQ(decimalText(dec("12.500")), QStringLiteral("12,5"));
    EXPECT_EQ(decimalText(dec("5"), 2), QStringLiteral("5,00"));
    EXPECT_EQ(decimalText(dec("-0.5")), QStringLiteral("-0,5"));
    EXPECT_EQ(decimalText(dec("-0.00")), QStringLiteral("0"));
}
