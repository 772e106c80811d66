#include "text/format.h"

#include <QRegularExpression>
#include <algorithm>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <string>

namespace text {

namespace {

// A value rounded to a number of decimals, kept as decimal digits so that formatting never goes
// back through binary floating point (which would turn 2,675 into 2,67 again).
struct Decimal {
    bool negative = false;
    QString integer;  // at least "0", no leading zeros
    QString fraction; // exactly the requested number of digits
};

// Takes the value to 15 significant digits, then rounds half away from zero to `decimals`.
Decimal toDecimal(double value, int decimals) {
    Decimal result;
    decimals = std::clamp(decimals, 0, 15);
    result.integer = QStringLiteral("0");
    result.fraction = QString(decimals, QLatin1Char('0'));
    if (!std::isfinite(value) || value == 0.0) return result;

    // "d.dddddddddddddde±x": 15 significant digits, exactly what the program shows at most.
    const QByteArray scientific = QByteArray::number(std::fabs(value), 'e', 14);
    const qsizetype ePos = scientific.indexOf('e');
    QByteArray digits = scientific.left(ePos);
    digits.remove(1, 1); // the decimal point
    const int exponent = scientific.mid(ePos + 1).toInt();

    // Digits before the decimal point: exponent + 1 (may be <= 0 for small values).
    const int pointPos = exponent + 1;
    // Number of significant digits kept: those left of the rounding position.
    const int keep = pointPos + decimals;
    QByteArray kept;
    bool roundUp = false;
    if (keep < 0) {
        roundUp = false; // the value lies below half a unit of the last shown decimal
    } else if (keep >= digits.size()) {
        kept = digits + QByteArray(keep - digits.size(), '0');
    } else {
        kept = digits.left(keep);
        roundUp = digits.at(keep) >= '5';
    }
    if (roundUp) {
        int i = int(kept.size()) - 1;
        while (i >= 0 && kept[i] == '9') {
            kept[i] = '0';
            --i;
        }
        if (i >= 0)
            kept[i] = char(kept[i] + 1);
        else
            kept.prepend('1'); // 9,995 -> 10,00: one more integer digit
    }
    // kept holds integer digits followed by `decimals` fraction digits (possibly fewer overall).
    if (kept.size() < decimals + 1) kept.prepend(QByteArray(decimals + 1 - kept.size(), '0'));
    QByteArray integer = kept.left(kept.size() - decimals);
    const QByteArray fraction = kept.right(decimals);
    while (integer.size() > 1 && integer.startsWith('0'))
        integer.remove(0, 1);
    result.integer = QString::fromLatin1(integer);
    result.fraction = QString::fromLatin1(fraction);
    const bool isZero = integer == "0" && fraction.count('0') == fraction.size();
    result.negative = value < 0 && !isZero;
    return result;
}

QString groupDigits(const QString& integer) {
    QString out;
    out.reserve(integer.size() + integer.size() / 3);
    const qsizetype n = integer.size();
    for (qsizetype i = 0; i < n; ++i) {
        if (i > 0 && (n - i) % 3 == 0) out += QLatin1Char('.');
        out += integer.at(i);
    }
    return out;
}

QString compose(const Decimal& d, bool grouping) {
    QString s;
    if (d.negative) s += QLatin1Char('-');
    s += grouping ? groupDigits(d.integer) : d.integer;
    if (!d.fraction.isEmpty()) s += QLatin1Char(',') + d.fraction;
    return s;
}

} // namespace

const QLocale& german() {
    static const QLocale locale(QLocale::German, QLocale::Germany);
    return locale;
}

double round(double value, int decimals) {
    if (!std::isfinite(value)) return value;
    const Decimal d = toDecimal(value, decimals);
    QByteArray s = d.negative ? "-" : "";
    s += d.integer.toLatin1();
    if (!d.fraction.isEmpty()) s += '.' + d.fraction.toLatin1();
    const double result = parsePointNumber(std::string_view(s.constData(), size_t(s.size())));
    return result == 0.0 ? 0.0 : result; // never -0.0
}

QString money(double value, int decimals) {
    if (!std::isfinite(value)) return QString();
    return compose(toDecimal(value, decimals), true) + QStringLiteral("\u00A0€");
}

QString fixed(double value, int decimals) {
    if (!std::isfinite(value)) return QString();
    return compose(toDecimal(value, decimals), false);
}

QString grouped(double value, int decimals) {
    if (!std::isfinite(value)) return QString();
    return compose(toDecimal(value, decimals), true);
}

QString date(const QDate& value) {
    return value.isValid() ? value.toString(QStringLiteral("dd.MM.yyyy")) : QString();
}

QString dateTime(const QDateTime& value) {
    return value.isValid() ? value.toString(QStringLiteral("dd.MM.yyyy HH:mm")) : QString();
}

QString printf(const QString& format, double value) {
    // %[-][width][.decimals]kind with kind M (money), F (fixed), N (grouped number).
    static const QRegularExpression pattern(QStringLiteral("^%(-?)(\\d{0,3})(?:\\.(\\d{1,2}))?([MmFfNn])$"));
    const QRegularExpressionMatch m = pattern.match(format.trimmed());
    if (!m.hasMatch()) return fixed(value, 2);
    const bool leftAlign = !m.captured(1).isEmpty();
    const int width = m.captured(2).isEmpty() ? 0 : m.captured(2).toInt();
    const int decimals = m.captured(3).isEmpty() ? 2 : std::min(m.captured(3).toInt(), 15);
    const QChar kind = m.captured(4).at(0).toUpper();
    QString s;
    if (kind == QLatin1Char('M'))
        s = money(value, decimals);
    else if (kind == QLatin1Char('N'))
        s = grouped(value, decimals);
    else
        s = fixed(value, decimals);
    if (s.size() < width) s = leftAlign ? s.leftJustified(width) : s.rightJustified(width);
    return s;
}

double parse(const QString& input, bool* ok) {
    if (ok) *ok = false;
    QString s = input;
    s.replace(QChar(0x00A0), QLatin1Char(' '));
    s = s.trimmed();
    if (s.endsWith(QStringLiteral("€")))
        s.chop(1);
    else if (s.endsWith(QStringLiteral("EUR"), Qt::CaseInsensitive))
        s.chop(3);
    s = s.trimmed();
    // Sign, digits with "." as thousands separator in groups of three, optional decimal comma.
    static const QRegularExpression grouped(
        QStringLiteral("^([+-]?)(\\d{1,3}(?:\\.\\d{3})+|\\d+)?(?:,(\\d*))?$"));
    // A single point with other than three digits after it can only be a decimal point, as
    // typed on the numeric keypad ("12.5").
    static const QRegularExpression keypad(QStringLiteral("^([+-]?)(\\d*)\\.(\\d{1,2}|\\d{4,})$"));
    QString sign, integer, fraction;
    QRegularExpressionMatch m = grouped.match(s);
    if (m.hasMatch()) {
        sign = m.captured(1);
        integer = m.captured(2);
        fraction = m.captured(3);
    } else if ((m = keypad.match(s)).hasMatch()) {
        sign = m.captured(1);
        integer = m.captured(2);
        fraction = m.captured(3);
    } else {
        return 0.0;
    }
    integer.remove(QLatin1Char('.'));
    if (integer.isEmpty() && fraction.isEmpty()) return 0.0;
    const QByteArray c = (sign + (integer.isEmpty() ? QStringLiteral("0") : integer) + QLatin1Char('.') +
                          (fraction.isEmpty() ? QStringLiteral("0") : fraction))
                             .toLatin1();
    const double value = parsePointNumber(std::string_view(c.constData(), size_t(c.size())));
    if (!std::isfinite(value)) return 0.0;
    if (ok) *ok = true;
    return value == 0.0 ? 0.0 : value;
}

QDate parseDate(const QString& input) {
    static const QRegularExpression pattern(QStringLiteral("^(\\d{1,2})\\.(\\d{1,2})\\.(\\d{2}|\\d{4})$"));
    const QRegularExpressionMatch m = pattern.match(input.trimmed());
    if (!m.hasMatch()) return QDate();
    int year = m.captured(3).toInt();
    if (m.captured(3).size() == 2)
        year += year < 50 ? 2000 : 1900; // two-digit years: 00-49 this century, 50-99 the last
    return QDate(year, m.captured(2).toInt(), m.captured(1).toInt()); // invalid when no such day
}

double parsePointNumber(std::string_view s) {
    // strtod's rules (a number beyond the range gives infinity) under the C locale, not the
    // process's: a German one would take the comma as the decimal separator.
    static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", locale_t(nullptr));
    const std::string text(s);
    return strtod_l(text.c_str(), nullptr, cLocale);
}

} // namespace text
