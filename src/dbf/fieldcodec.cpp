#include "fieldcodec.h"

#include "error.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace dbf {

QString numberText(double v) {
    QString s = QString::number(v, 'g', 15);
    if (s.contains('e')) s = QString::number(v, 'f', 6);
    if (s.contains('.')) {
        while (s.endsWith('0'))
            s.chop(1);
        if (s.endsWith('.')) s.chop(1);
    }
    if (s == "-0") s = "0";
    return s.replace('.', ',');
}

QDate parseStoredDate(const char* d) {
    for (int i = 0; i < 8; ++i)
        if (d[i] < '0' || d[i] > '9') return {};
    return QDate::fromString(QString::fromLatin1(d, 8), QStringLiteral("yyyyMMdd"));
}

bool isNumberOrBlank(const char* d, int width) {
    int b = 0, e = width;
    while (b < e && (d[b] == ' ' || d[b] == '\0'))
        ++b;
    while (e > b && (d[e - 1] == ' ' || d[e - 1] == '\0'))
        --e;
    if (b == e) return true;
    int i = b;
    if (d[i] == '-' || d[i] == '+') ++i;
    int digits = 0;
    while (i < e && d[i] >= '0' && d[i] <= '9') {
        ++i;
        ++digits;
    }
    if (i < e && (d[i] == '.' || d[i] == ',')) {
        ++i;
        while (i < e && d[i] >= '0' && d[i] <= '9') {
            ++i;
            ++digits;
        }
    }
    if (digits == 0) return false;
    if (i < e && (d[i] == 'e' || d[i] == 'E')) {
        ++i;
        if (i < e && (d[i] == '-' || d[i] == '+')) ++i;
        int exponent = 0;
        while (i < e && d[i] >= '0' && d[i] <= '9') {
            ++i;
            ++exponent;
        }
        if (exponent == 0) return false;
    }
    return i == e;
}

bool isDateOrBlank(const char* d) {
    bool blank = true, zeros = true;
    for (int i = 0; i < 8; ++i) {
        blank = blank && (d[i] == ' ' || d[i] == '\0');
        zeros = zeros && d[i] == '0';
    }
    return blank || zeros || parseStoredDate(d).isValid();
}

QString memoToText(const QString& stored) {
    QString t = stored;
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return t;
}

QByteArray textToMemo(const CodePage& cp, const QString& text) {
    const char16_t* in = reinterpret_cast<const char16_t*>(text.constData());
    const qsizetype n = text.size();
    QByteArray bytes(2 * n, Qt::Uninitialized); // room for a CR before every character
    char* out = bytes.data();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t u = in[i];
        if (u >= 0x20 && u < 0x80) { // plain ASCII, the most of any text
            *out++ = static_cast<char>(u);
            continue;
        }
        if (u == u'\n' && (i == 0 || in[i - 1] != u'\r')) *out++ = '\r';
        const char c = cp.encode(u);
        *out++ = c == '\x1A' ? ' ' : c;
    }
    bytes.truncate(out - bytes.constData());
    return bytes;
}

QString numberFieldText(const char* d, int w) {
    // The stored digits are the number's text already; only a form other than plain digits
    // with a point goes through the number.
    int b = 0, e = w;
    while (b < e && (d[b] == ' ' || d[b] == '\0'))
        ++b;
    while (e > b && (d[e - 1] == ' ' || d[e - 1] == '\0'))
        --e;
    if (b == e) return {};
    bool plain = true, point = false, digit = false;
    for (int i = b; i < e && plain; ++i) {
        const char c = d[i];
        if (c >= '0' && c <= '9')
            digit = true;
        else if (c == '.' && !point)
            point = true;
        else if (!(c == '-' && i == b))
            plain = false;
    }
    // Characters that are no number are shown as they stand, never as some number made of them.
    if (!isNumberOrBlank(d, w)) return QString::fromLatin1(d + b, e - b);
    if (!plain || !digit) return numberText(parseNumber(d, w));
    if (point) {
        while (d[e - 1] == '0')
            --e;
        if (d[e - 1] == '.') --e;
    }
    const bool negative = d[b] == '-';
    int first = negative ? b + 1 : b;
    while (first < e - 1 && d[first] == '0' && d[first + 1] != '.')
        ++first; // "007" reads as 7, "0.5" keeps its zero
    QString out;
    out.reserve(e - first + 2);
    bool zero = true;
    for (int i = first; i < e; ++i)
        if (d[i] >= '1' && d[i] <= '9') zero = false;
    if (negative && !zero) out += QChar('-');
    if (first < e && d[first] == '.') out += QChar('0');
    for (int i = first; i < e; ++i)
        out += QChar(d[i] == '.' ? ',' : d[i]);
    return out.isEmpty() || out == QLatin1String("-") ? QStringLiteral("0") : out;
}

QByteArray numberFieldBytes(double value, const FieldDef& def) {
    if (!std::isfinite(value))
        throw Error(QStringLiteral("Ungültiger Zahlenwert für das Feld %1.").arg(def.name));
    // Qt's fixed form rounds a value exactly halfway away from zero (12.5 -> "13"), as stored
    // files have it. Most values (prices, quantities) are shorter: their shortest form, padded
    // with zeros, is that same text when a unit in the last place of the double is below the last
    // decimal (|value| * 10^decimals < 2^52), as the double then lies closer than half a decimal
    // to it; it is found without Qt's general conversion.
    QByteArray s;
    char shortest[64];
    const auto r = def.decimals <= 9 && std::fabs(value) * std::pow(10.0, def.decimals) < 4.5e15
                       ? std::to_chars(shortest, shortest + sizeof shortest, value, std::chars_format::fixed)
                       : std::to_chars_result{shortest, std::errc::value_too_large};
    const char* point = r.ec == std::errc() ? std::find(shortest, r.ptr, '.') : nullptr;
    const qsizetype decimals = point && point != r.ptr ? r.ptr - point - 1 : 0;
    if (point && decimals <= def.decimals) {
        s.reserve(r.ptr - shortest + def.decimals + 1);
        s.append(shortest, r.ptr - shortest);
        if (def.decimals > 0) {
            if (point == r.ptr) s.append('.');
            s.append(QByteArray(def.decimals - decimals, '0'));
        }
    } else {
        s = QByteArray::number(value, 'f', def.decimals);
    }
    if (s.startsWith('-') && s.count('0') + s.count('.') == s.size() - 1) s.remove(0, 1); // never "-0.00"
    if (s.size() > def.width)
        throw Error(
            QStringLiteral("Der Wert %1 passt nicht in das Feld %2 (%3 Stellen, davon %4 Nachkommastellen).")
                .arg(numberText(value), def.name)
                .arg(def.width)
                .arg(def.decimals));
    return s;
}

} // namespace dbf
