/*
 * Evaluates the calculation-line formulas of the measurement sheet by rewriting text.
 * evaluateFormula cuts the input down to the allowed characters and compares the parenthesis
 * counts. It then replaces the innermost group again and again with its value, written the way
 * formulaValueText writes it, and finally reduces the text that remains without parentheses.
 * reduce splits a text into numbers and operators, folds each run of multiplications and divisions
 * into one term, then adds and subtracts the terms from left to right. Failures come back as a
 * kind and a German message in FormulaResult and are never shown here.
 */
#include "measure/formula.h"

#include "text/format.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace measure {

namespace {

const QString kUnclosed = QStringLiteral("FEHLER! Klammer nicht geschlossen...");
const QString kEmptyGroup = QStringLiteral("FEHLER! Leere Klammer, keine Berechnung möglich");

QString numberFormatMessage(const QString& text) {
    return QStringLiteral("'%1' ist kein gültiger Gleitkommawert").arg(text);
}

struct Failure {
    FormulaFailure kind;
    QString text; // the offending text of a number-format failure
};

// A comma counts as part of a number, so "2,5" stays one run; a lone "," forms a run that
// readNumber rejects.
bool isNumberChar(QChar c) {
    return (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char(',');
}

// A number as the conversion reads it: digits with at most one decimal comma and at least one digit.
std::optional<double> readNumber(const QString& run) {
    // Rejects more than one comma, a bare comma and an empty run. An empty run comes from two
    // operators in a row or a trailing operator. A comma at either end next to digits, as in ",5",
    // passes this check.
    if (run.count(QLatin1Char(',')) > 1 || run == QLatin1String(",") || run.isEmpty()) return std::nullopt;
    std::string s = run.toStdString();
    for (char& c : s)
        if (c == ',') c = '.';
    const double v = text::parsePointNumber(s);
    if (!std::isfinite(v)) return std::nullopt;
    return v;
}

// The value as it reads back from its value text (15 significant digits).
double throughText(double v) {
    char buf[64];
    // Fourteen digits after the point in scientific form give 15 significant digits, the same as
    // formulaValueText, so a combined term is rounded just as a group written back into the text
    // would be.
    const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific, 14);
    return text::parsePointNumber(std::string_view(buf, size_t(r.ptr - buf)));
}

// Steps 4 to 7 on a text without parentheses: the products pass, then the sums pass.
std::optional<double> reduce(const QString& text, Failure& failure) {
    const qsizetype n = text.size();
    qsizetype i = 0;
    bool negative = false;
    // Only the first character may be a minus sign. After a number a minus is an operator, and a
    // minus straight after another operator leaves an empty run: "2*-3" fails.
    if (i < n && text[i] == QLatin1Char('-')) {
        negative = true;
        ++i;
    }
    std::vector<double> numbers;
    std::vector<QChar> ops;
    auto fail = [&](const QString& offending) {
        failure = {FormulaFailure::NumberFormat, offending};
        return std::nullopt;
    };
    for (;;) {
        const qsizetype start = i;
        while (i < n && isNumberChar(text[i]))
            ++i;
        const QString run = text.mid(start, i - start);
        const std::optional<double> v = readNumber(run);
        // The failure text is the run itself, so an empty run gives the message with empty quotes.
        if (!v) return fail(run);
        numbers.push_back(*v);
        if (i >= n) break;
        // Any character outside a number run is taken as an operator; after cleaning and group
        // removal only *, /, + or - can reach this point.
        ops.push_back(text[i]);
        ++i;
    }
    // numbers always holds at least one entry here, because the loop either pushes a number or
    // fails.
    if (negative) numbers[0] = -numbers[0];

    // Products pass: each run of "*" and "/" from left to right; the term goes back as its text.
    std::vector<double> terms;
    std::vector<QChar> sumOps;
    double term = numbers[0];
    bool combined = false;
    auto closeTerm = [&]() -> bool {
        if (!std::isfinite(term)) return false;
        // Only a term built with * or / goes through throughText; a single number keeps its parsed
        // value. For example, 1/3 becomes 0.333333333333333 before it is summed.
        terms.push_back(combined ? throughText(term) : term);
        return true;
    };
    for (size_t k = 0; k < ops.size(); ++k) {
        const QChar op = ops[k];
        const double rhs = numbers[k + 1];
        if (op == QLatin1Char('*')) {
            term *= rhs;
            combined = true;
        } else if (op == QLatin1Char('/')) {
            // Division by 0 gives 0 instead of infinity, so "5/0+2" gives 2.
            term = rhs == 0 ? 0 : term / rhs;
            combined = true;
        } else {
            // A product that overflows to infinity fails here, with the whole text as the message.
            if (!closeTerm()) return fail(text);
            sumOps.push_back(op);
            term = rhs;
            combined = false;
        }
    }
    if (!closeTerm()) return fail(text);

    // Sums pass.
    double result = terms[0];
    // Every operator that is not + is subtracted.
    for (size_t k = 0; k < sumOps.size(); ++k)
        result = sumOps[k] == QLatin1Char('+') ? result + terms[k + 1] : result - terms[k + 1];
    if (!std::isfinite(result)) return fail(text);
    return result;
}

} // namespace

// Takes the digits from the 15-significant-digit scientific form, trims trailing zeros and places
// the decimal comma from the exponent; 0, NaN and infinities give "0". For example, 1234.5 gives
// 1.23450000000000e+03: the digits 123450000000000 trim to 12345, the exponent 3 gives intDigits
// 4, and the result is "1234,5". 0.05 gives digits 5 and exponent -2, which yields "0,05".
QString formulaValueText(double value) {
    if (value == 0 || !std::isfinite(value)) return QStringLiteral("0");
    char buf[64];
    const auto written = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific, 14);
    // buf: [-]d.dddddddddddddde[+-]xx
    std::string s(buf, written.ptr);
    const bool negative = s[0] == '-';
    if (negative) s.erase(0, 1);
    const size_t e = s.find('e');
    std::string digits = s.substr(0, 1) + s.substr(2, e - 2);
    const int exponent = std::atoi(s.c_str() + e + 1);
    while (digits.size() > 1 && digits.back() == '0')
        digits.pop_back();
    const int intDigits = exponent + 1; // digits before the decimal comma
    std::string out;
    if (intDigits <= 0) {
        out = "0," + std::string(size_t(-intDigits), '0') + digits;
    } else if (size_t(intDigits) >= digits.size()) {
        out = digits + std::string(size_t(intDigits) - digits.size(), '0');
    } else {
        out = digits.substr(0, size_t(intDigits)) + "," + digits.substr(size_t(intDigits));
    }
    if (negative) out.insert(0, 1, '-');
    return QString::fromStdString(out);
}

FormulaResult evaluateFormula(const QString& formula) {
    FormulaResult r;
    // 1. Cleaning.
    QString text;
    text.reserve(formula.size());
    // A formula with nothing left after cleaning reaches reduce as an empty text and fails as a
    // number-format error with empty quotes.
    for (QChar c : formula)
        if (isNumberChar(c) || c == QLatin1Char('(') || c == QLatin1Char(')') || c == QLatin1Char('*') ||
            c == QLatin1Char('+') || c == QLatin1Char('-') || c == QLatin1Char('/'))
            text.append(c);

    auto failWith = [&r](FormulaFailure kind, const QString& message) {
        r.failure = kind;
        r.message = message;
        return r;
    };

    // 2. Parenthesis check.
    const qsizetype opening = text.count(QLatin1Char('('));
    if (opening != text.count(QLatin1Char(')')))
        return failWith(FormulaFailure::UnclosedParenthesis, kUnclosed);

    // 3. Groups, innermost first: the first ")" and the last "(" before it.
    for (qsizetype g = 0; g < opening; ++g) {
        const qsizetype close = text.indexOf(QLatin1Char(')'));
        const qsizetype open = close < 0 ? -1 : text.lastIndexOf(QLatin1Char('('), close);
        // A ")" before any "(" cannot close a group: the parentheses do not pair up.
        if (open < 0) return failWith(FormulaFailure::UnclosedParenthesis, kUnclosed);
        const QString group = text.mid(open + 1, close - open - 1);
        if (group.isEmpty()) return failWith(FormulaFailure::EmptyGroup, kEmptyGroup);
        Failure f{FormulaFailure::None, {}};
        const std::optional<double> v = reduce(group, f);
        if (!v) return failWith(f.kind, numberFormatMessage(f.text));
        // A group worth 0 or less is refused as empty, so "(2-3)*4" fails; this also keeps a minus
        // sign out of the text written back.
        if (!(*v > 0)) return failWith(FormulaFailure::EmptyGroup, kEmptyGroup);
        // For example, "2*(3+4)" becomes "2*7", which the next pass or the final reduce works on.
        text = text.left(open) + formulaValueText(*v) + text.mid(close + 1);
    }

    Failure f{FormulaFailure::None, {}};
    const std::optional<double> v = reduce(text, f);
    if (!v) return failWith(f.kind, numberFormatMessage(f.text));
    r.value = *v == 0 ? 0.0 : *v; // never -0
    return r;
}

} // namespace measure
