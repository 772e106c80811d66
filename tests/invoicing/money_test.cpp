/*
 * Checks the money rules the documents share. TotalsBuilder takes line totals already rounded to
 * the cent, subtracts deductions and rounds the VAT once in finish, so net plus VAT is the gross.
 * Money::fromEuros rounds to the cent. vatPercent turns a stored master rate into the rate used
 * for captions and totals. bookedVatPercent reads a rate back from a booking's net and VAT.
 */
#include "invoicing/money.h"

#include <gtest/gtest.h>
#include <optional>
#include <vector>

using namespace invoicing;

namespace {

// Each document adds up its printed line totals, deducts, and rounds the VAT once: net + VAT is the
// gross to the cent in every case.
TEST(MoneyRule, DocumentsAddUpWhatTheyPrint) {
    struct Case {
        const char* what;
        std::vector<double> lines;
        std::vector<double> deductions;
        double storedPercent;
        bool reverseCharge;
        qint64 net, vat, gross; // cents
    } cases[] = {
        {"quote 3 x (12,50 + 30,00)", {3 * 12.5, 3 * 30.0}, {}, 19, false, 12750, 2423, 15173},
        // Rounding the VAT of the unrounded line would print 47,81 + 9,08 = 56,90.
        {"1,125 x 42,50", {1.125 * 42.5}, {}, 19, false, 4781, 908, 5689},
        {"final invoice less two advances", {4000.0}, {1000.0, 500.0}, 19, false, 250000, 47500, 297500},
        {"reduced rate", {100.0, 0.1 * 3}, {}, 7, false, 10030, 702, 10732},
        {"reverse charge", {1234.565}, {}, 19, true, 123457, 0, 123457},
        {"rate 0 in the master data charges 19 %", {10.0}, {}, 0, false, 1000, 190, 1190},
        {"binary noise never decides a cent", {1.1 * 10.0, 0.1 + 0.2}, {}, 19, false, 1130, 215, 1345},
        {"settled in full", {500.0}, {500.0}, 19, false, 0, 0, 0},
    };
    for (const Case& c : cases) {
        TotalsBuilder b;
        for (double l : c.lines)
            b.addLine(Money::fromEuros(l, Rounding::HalfAwayFromZero));
        for (double d : c.deductions)
            b.deduct(text::Money::fromEuros(d, text::Rounding::HalfAwayFromZero));
        // A stored rate of 0 becomes 19 % here, as the "rate 0" case expects.
        const Totals t = b.finish(vatPercent(c.storedPercent), c.reverseCharge);
        EXPECT_EQ(t.net.cents(), c.net) << c.what;
        EXPECT_EQ(t.vat.cents(), c.vat) << c.what;
        EXPECT_EQ(t.gross.cents(), c.gross) << c.what;
        EXPECT_EQ(t.net + t.vat, t.gross) << c.what;
    }
}

TEST(MoneyRule, CentsAndRateCaptions) {
    struct Cent {
        double euros;
        qint64 cents;
    } cents[] = {{47.8125, 4781}, {0.005, 1}, {-1.005, -101}, {2.675, 268}, {0.0, 0}, {-0.004, 0}};
    for (const Cent& c : cents)
        EXPECT_EQ(Money::fromEuros(c.euros, Rounding::HalfAwayFromZero).cents(), c.cents) << c.euros;

    struct Caption {
        double stored;
        const char* vat;
        const char* labour;
    } captions[] = {{19, "+ 19 % Mehrwertsteuer", "19 % MWSt"},
                    {7, "+ 7 % Mehrwertsteuer", "7 % MWSt"},
                    {16.5, "+ 16,5 % Mehrwertsteuer", "16,5 % MWSt"},
                    {-3, "+ 19 % Mehrwertsteuer", "19 % MWSt"}};
    for (const Caption& c : captions) {
        EXPECT_EQ(vatCaption(vatPercent(c.stored)), QString::fromUtf8(c.vat));
        EXPECT_EQ(labourVatCaption(vatPercent(c.stored)), QString::fromUtf8(c.labour));
    }
}

// The rate a booking shows, in one fixed order that does not depend on today's master rate; "no
// rate" where the net is 0 or no rate gives the booked VAT.
TEST(MoneyRule, BookedVatPercent) {
    struct Case {
        const char* what;
        qint64 net, vat;
        double master;
        std::optional<double> percent;
    } cases[] = {
        {"19 % after the master rate became 7 %", 10000, 1900, 7, 19},
        {"7 % under a master rate of 19 %", 10000, 700, 19, 7},
        {"16 % of an old booking", 10000, 1600, 19, 16},
        {"a small amount several rates fit: 19 % whatever the master rate", 10, 2, 16, 19},
        {"the master data's own rate", 10000, 1070, 10.7, 10.7},
        {"a rate the amounts show", 10000, 1234, 19, 12.34},
        {"no VAT (reverse charge)", 10000, 0, 19, 0},
        {"a credit", -10000, -1900, 7, 19},
        {"net 0: no rate", 0, 0, 19, std::nullopt},
        {"no rate gives the VAT", 100000000, 1234567, 19, std::nullopt},
    };
    for (const Case& c : cases) {
        const std::optional<double> p =
            bookedVatPercent(Money::fromCents(c.net), Money::fromCents(c.vat), c.master);
        EXPECT_EQ(p.has_value(), c.percent.has_value()) << c.what;
        if (p && c.percent) {
            EXPECT_DOUBLE_EQ(*p, *c.percent) << c.what;
        }
    }
}

} // namespace
