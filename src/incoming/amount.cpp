/*
 * Exact decimal arithmetic for checking received invoices. parseDecimal turns text into integer
 * units with a scale, and normalized strips trailing fraction zeros so values compare and compute
 * at their smallest scale. The money functions multiply units with overflow checks, move the
 * decimal point by a power of ten and divide once through scaledQuotient, which rounds halves away
 * from zero. Those that return an optional give an empty one on overflow rather than a wrong
 * number. Two formatters render cents and decimals in German notation with dots between thousands.
 */
#include "incoming/amount.h"

#include <limits>

namespace incoming {

namespace {

// 10^18 is below the qint64 limit of about 9.2 × 10^18, so 18 digits and every power10 result
// always fit.
constexpr int maxDigits = 18;

std::optional<qint64> power10(int exponent) {
    if (exponent < 0 || exponent > maxDigits) return std::nullopt;
    qint64 p = 1;
    for (int i = 0; i < exponent; ++i)
        p *= 10;
    return p;
}

std::optional<qint64> times(qint64 a, qint64 b) {
    qint64 r = 0;
    if (__builtin_mul_overflow(a, b, &r)) return std::nullopt;
    return r;
}

// num ÷ den to a whole number, halves away from zero.
qint64 divideRounded(qint64 num, qint64 den) {
    if (den < 0) {
        // Both negated (neither is the smallest value: the callers see to it).
        num = -num;
        den = -den;
    }
    // Division truncates toward zero, so r has num's sign. For 7 ÷ 2, q is 3 and r is 1, and since
    // 1 ≥ 2 − 1 the result moves to 4; −7 ÷ 2 gives −4. For 5 ÷ 3, r is 2 ≥ 1, so the result is 2.
    const qint64 q = num / den;
    const qint64 r = num % den;
    const qint64 ar = r < 0 ? -r : r;
    if (ar >= den - ar) return q + (num < 0 ? -1 : 1);
    return q;
}

// Removes trailing zeros of the fraction: the same value with the smallest scale.
Decimal normalized(Decimal d) {
    // 1250 at scale 2 becomes 125 at scale 1. Zero at any scale becomes 0 at scale 0.
    while (d.scale > 0 && d.units % 10 == 0) {
        d.units /= 10;
        --d.scale;
    }
    return d;
}

// num × 10^exponent ÷ den, rounded; empty on overflow or a zero divisor.
std::optional<Cents> scaledQuotient(qint64 num, int exponent, qint64 den) {
    constexpr qint64 lowest = std::numeric_limits<qint64>::min();
    // The smallest qint64 is refused because divideRounded's negation of it would overflow.
    if (den == 0 || num == lowest || den == lowest) return std::nullopt;
    // A nonnegative exponent multiplies the numerator and a negative one the divisor, so there is
    // a single division and a single rounding.
    if (exponent >= 0) {
        const auto p = power10(exponent);
        if (!p) return std::nullopt;
        const auto n = times(num, *p);
        if (!n || *n == lowest) return std::nullopt;
        return divideRounded(*n, den);
    }
    const auto p = power10(-exponent);
    if (!p) return std::nullopt;
    const auto d = times(den, *p);
    if (!d) return std::nullopt;
    return divideRounded(num, *d);
}

QString groupedDigits(const QString& digits) {
    QString out;
    const int n = int(digits.size());
    for (int i = 0; i < n; ++i) {
        // A dot goes before each digit that has a multiple of three digits after it: "1234567"
        // becomes "1.234.567".
        if (i > 0 && (n - i) % 3 == 0) out += QLatin1Char('.');
        out += digits[i];
    }
    return out;
}

} // namespace

bool Decimal::sameValue(const Decimal& other) const {
    return normalized(*this) == normalized(other);
}

std::optional<Decimal> parseDecimal(QStringView text) {
    text = text.trimmed();
    if (text.isEmpty()) return std::nullopt;
    bool negative = false;
    qsizetype i = 0;
    if (text[0] == QLatin1Char('-') || text[0] == QLatin1Char('+')) {
        negative = text[0] == QLatin1Char('-');
        ++i;
    }
    QString digits;
    int scale = 0;
    bool point = false, any = false;
    // After an optional sign come digits with at most one point. A second point fails as a
    // non-digit, and a text of only a point has no digit and fails too.
    for (; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == QLatin1Char('.') && !point) {
            point = true;
            continue;
        }
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) return std::nullopt;
        any = true;
        // Zeros before the first nonzero digit still count toward the scale after the point:
        // "0.05" is 5 at scale 2, "007" is 7 at scale 0.
        if (digits.isEmpty() && c == QLatin1Char('0')) {
            if (point) ++scale;
            continue; // leading zeros carry nothing but the scale
        }
        digits += c;
        if (point) ++scale;
    }
    if (!any) return std::nullopt;
    // Zeros at the end of the fraction beyond what can be counted carry no value.
    while (digits.size() > maxDigits && scale > 0 && digits.endsWith(QLatin1Char('0'))) {
        digits.chop(1);
        --scale;
    }
    // After the chop, more than 18 significant digits or a scale above 18 make the text no number.
    if (digits.size() > maxDigits || scale > maxDigits) return std::nullopt;
    qint64 units = 0;
    for (QChar c : digits)
        units = units * 10 + (c.unicode() - '0');
    return Decimal{negative ? -units : units, scale};
}

std::optional<Cents> toCents(const Decimal& amount, bool* rounded) {
    const Decimal d = normalized(amount);
    // "12.345" is 12345 at scale 3: exponent −1 gives 12345 ÷ 10 = 1234.5, rounded to 1235 cents
    // with *rounded set. "12.50" becomes 125 at scale 1, and exponent 1 gives exactly 1250.
    if (rounded) *rounded = d.scale > 2;
    return scaledQuotient(d.units, 2 - d.scale, 1);
}

std::optional<Cents> lineAmount(const Decimal& quantity, const Decimal& price, const Decimal& baseQuantity) {
    const Decimal q = normalized(quantity), p = normalized(price), b = normalized(baseQuantity);
    if (b.units == 0) return std::nullopt;
    const auto product = times(q.units, p.units);
    if (!product) return std::nullopt;
    // The product has scale q.scale + p.scale, and the exponent brings it to cents while dividing
    // by b. 3 × 1.995 ÷ 1 is 5985 at scale 3, exponent −1, 598.5, rounded to 599 cents.
    return scaledQuotient(*product, b.scale + 2 - q.scale - p.scale, b.units);
}

Cents lineAmountTolerance(const Decimal& quantity, const Decimal& price, const Decimal& baseQuantity) {
    const Decimal q = normalized(quantity), p = normalized(price), b = normalized(baseQuantity);
    if (p.scale <= 2 || b.units == 0) return 0;
    // |q| × 5 × 10^(1 − p.scale) ÷ |b| cents, rounded up; far beyond any invoice it is "unbounded".
    const qint64 qa = q.units < 0 ? -q.units : q.units, ba = b.units < 0 ? -b.units : b.units;
    const auto num = times(qa, 5);
    // For 3 × 0.1973 ÷ 1, num is 15 and the exponent 1 − 4 − 0 + 0 = −3, so the result is 15 ÷
    // 1000 rounded up: 1 cent.
    const int exponent = 1 - p.scale - q.scale + b.scale;
    if (!num) return std::numeric_limits<Cents>::max();
    if (exponent >= 0) {
        const auto f = power10(exponent);
        const auto n = f ? times(*num, *f) : std::nullopt;
        if (!n) return std::numeric_limits<Cents>::max();
        return (*n + ba - 1) / ba;
    }
    const auto f = power10(-exponent);
    const auto d = f ? times(ba, *f) : std::nullopt;
    if (!d) return 1; // the divisor is beyond counting: the tolerance is below a cent
    return (*num + *d - 1) / *d;
}

std::optional<Cents> percentOf(Cents basis, const Decimal& percent) {
    const Decimal p = normalized(percent);
    const auto product = times(basis, p.units);
    if (!product) return std::nullopt;
    // 19 % of 10000 cents is 190000 at exponent −2, giving 1900. 7.5 % of 1234 cents is 92550 at
    // exponent −3, which is 92.55, rounded to 93.
    return scaledQuotient(*product, -(p.scale + 2), 1);
}

QString moneyText(Cents amount, const QString& currency) {
    const bool negative = amount < 0;
    // The smallest value has no positive twin; no invoice comes near it.
    const quint64 a = negative ? quint64(0) - quint64(amount) : quint64(amount);
    const QString whole = groupedDigits(QString::number(a / 100));
    const QString text = QStringLiteral("%1%2,%3")
                             .arg(negative ? QStringLiteral("-") : QString(), whole)
                             .arg(int(a % 100), 2, 10, QLatin1Char('0'));
    const QString sign =
        currency.isEmpty() || currency == QLatin1String("EUR") ? QStringLiteral("€") : currency;
    return text + QChar(0x00A0) + sign;
}

QString decimalText(const Decimal& value, int minDecimals) {
    Decimal d = normalized(value);
    const int decimals = d.scale < minDecimals ? minDecimals : d.scale;
    const bool negative = d.units < 0;
    QString digits = QString::number(negative ? -d.units : d.units);
    // Zeros are padded in front so there is at least one whole digit: 5 at scale 3 becomes "0005",
    // split into "0" and "005", giving "0,005".
    if (digits.size() <= d.scale) digits = QString(d.scale - digits.size() + 1, QLatin1Char('0')) + digits;
    QString whole = digits.left(digits.size() - d.scale);
    QString fraction = digits.right(d.scale);
    while (fraction.size() < decimals)
        fraction += QLatin1Char('0');
    QString out = groupedDigits(whole);
    if (!fraction.isEmpty()) out += QLatin1Char(',') + fraction;
    if (negative && d.units != 0) out.prepend(QLatin1Char('-'));
    return out;
}

} // namespace incoming
