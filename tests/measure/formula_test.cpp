/*
 * Tests for the measurement formula evaluator and its value text. Each table case runs in both
 * locales and must give the same value or failure, with the comma as decimal separator. A failure
 * carries a message, which the second test pins down. The third test checks that a value written
 * back as text never takes an exponent.
 */
#include "measure/formula.h"
#include "support/locale.h"

#include <gtest/gtest.h>

using measure::evaluateFormula;
using measure::FormulaFailure;

namespace {

// A formula with its expected value, or the failure it must report instead.
struct Case {
    const char* formula;
    double value; // when failure is None
    FormulaFailure failure = FormulaFailure::None;
};

} // namespace

TEST(Formula, EvaluatesTheSheetsFormulasAndReportsTheThreeFailures) {
    // Letters, blanks and points are removed before evaluation, so "2.5*4" reads as 25*4; division
    // by zero gives 0, and a group worth zero or less, like (2-5) or (0), fails as empty.
    testsupport::inBothLocales([&] {
        const Case cases[] = {
            {"2,5*4", 10},
            {"2 x 3*4", 92}, // letter and blanks go before the evaluation: 23*4
            {"2.5*4", 100},  // a point is no decimal separator
            {"1+2*3", 7},
            {"10-4-3", 3},
            {"8/2/2", 2},
            {"-2*3+10", 4},
            {"5/0", 0},
            {"5/0+1", 1},
            {"(2+3)*4", 20},
            {"(1+2)*(3+4)", 21},
            {"(2*(1+2))+1", 7},
            {"3-(1+1)*2", -1},
            {"12,5", 12.5}, // a single number is its value
            {"-3", -3},
            {"4,20*2,85-0,9*2,01", 4.2 * 2.85 - 0.9 * 2.01},
            {"1/3+1", 1.33333333333333}, // a worked-out term goes back with 15 significant digits
            {"(2-5)*4", 0, FormulaFailure::EmptyGroup},
            {"()*4", 0, FormulaFailure::EmptyGroup},
            {"(0)+1", 0, FormulaFailure::EmptyGroup},
            {"(2+3", 0, FormulaFailure::UnclosedParenthesis},
            {")(1+2", 0, FormulaFailure::UnclosedParenthesis},
            {"2*-3", 0, FormulaFailure::NumberFormat},
            {"1,2,3*4", 0, FormulaFailure::NumberFormat},
            {"+4", 0, FormulaFailure::NumberFormat},
            {"4*", 0, FormulaFailure::NumberFormat},
            {"abc", 0, FormulaFailure::NumberFormat}, // nothing left after cleaning
            {"", 0, FormulaFailure::NumberFormat},
            {"99999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999"
             "9999"
             "9"
             "99999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999"
             "9999"
             "9"
             "99999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999"
             "9999"
             "9"
             "99999999999999999999*2",
             0, FormulaFailure::NumberFormat}, // beyond the range of a number
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.formula);
            const measure::FormulaResult r = evaluateFormula(QString::fromUtf8(c.formula));
            EXPECT_EQ(r.failure, c.failure);
            if (c.failure == FormulaFailure::None) {
                ASSERT_TRUE(r.ok());
                // A tolerance of 1e-9 accepts 1/3+1 rounded to 15 significant digits.
                EXPECT_NEAR(*r.value, c.value, 1e-9);
                EXPECT_TRUE(r.message.isEmpty());
            } else {
                EXPECT_FALSE(r.ok());
            }
        }
    });
}

TEST(Formula, FailureMessages) {
    EXPECT_EQ(evaluateFormula("(2+3").message, "FEHLER! Klammer nicht geschlossen...");
    EXPECT_EQ(evaluateFormula("()*4").message, "FEHLER! Leere Klammer, keine Berechnung möglich");
    EXPECT_EQ(evaluateFormula("1,2,3*4").message, "'1,2,3' ist kein gültiger Gleitkommawert");
    // A sign right after an operator leaves an empty operand, so the message quotes nothing.
    EXPECT_EQ(evaluateFormula("2*-3").message, "'' ist kein gültiger Gleitkommawert");
}

TEST(Formula, ValueTextNeverUsesAnExponent) {
    testsupport::inBothLocales([&] {
        // Fifteen significant digits after a comma, and plain digits for very large and very small
        // values.
        EXPECT_EQ(measure::formulaValueText(1.0 / 3), "0,333333333333333");
        EXPECT_EQ(measure::formulaValueText(1e20), "100000000000000000000");
        EXPECT_EQ(measure::formulaValueText(-2.5e-7), "-0,00000025");
        EXPECT_EQ(measure::formulaValueText(42), "42");
        // A tiny group value stays a positive number when it is put back.
        EXPECT_NEAR(*evaluateFormula("(1/10000000000)*10000000000").value, 1, 1e-9);
    });
}
