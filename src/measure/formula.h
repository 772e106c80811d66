#pragma once

#include <QString>
#include <optional>

namespace measure {

// Why a formula of a calculation line gave no value.
enum class FormulaFailure {
    None,
    UnclosedParenthesis, // "(" and ")" counts differ (or a ")" comes before its "(")
    EmptyGroup,          // a group is empty or its value is not above 0
    NumberFormat,        // a number with more than one comma, or no number where one is needed
};

struct FormulaResult {
    std::optional<double> value;
    FormulaFailure failure = FormulaFailure::None;
    QString message; // the German text shown for the failure; empty on success
    bool ok() const { return value.has_value(); }
};

// Evaluates the formula of a calculation line of the measurement sheet, written the German way
// ("2,5*4"). Everything but digits, "," and "()*+-/" is dropped first (so "2.5" reads as 25);
// groups in parentheses are worked out from the innermost, "*" and "/" before "+" and "-", each
// level from left to right; a minus sign counts only as the first character of the formula or of a
// group; a division by 0 gives 0. A single number (also a single negative one) is the value.
// Pure: no message is shown, the caller shows `message` (see formulaFailureIsError()).
FormulaResult evaluateFormula(const QString& formula);

// The number-format failure is reported in the standard error box, the other two as information
// with "OK".
inline bool formulaFailureIsError(FormulaFailure f) {
    return f == FormulaFailure::NumberFormat;
}

// The text a worked-out part is written back as: up to 15 significant digits, decimal comma, no
// thousands separators and never an exponent, so that it reads back as one number.
QString formulaValueText(double value);

} // namespace measure
