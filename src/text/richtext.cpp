#include "text/richtext.h"

#include <algorithm>
#include <vector>

namespace text {

namespace {

// Groups whose content is no text of the document.
bool isSkippedDestination(const QString& word) {
    static const char* const words[] = {"fonttbl", "colortbl", "stylesheet", "info",      "pict",
                                        "header",  "footer",   "object",     "listtable", "listoverridetable",
                                        "rsidtbl", "generator", "themedata", "datastore", "latentstyles"};
    for (const char* w : words)
        if (word == QLatin1String(w)) return true;
    return false;
}

QChar windows1252(uchar byte) {
    // The bytes 0x80..0x9F differ from Latin-1; the rest is the same.
    static const char16_t high[32] = {0x20AC, 0xFFFD, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                      0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0xFFFD, 0x017D, 0xFFFD,
                                      0xFFFD, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                      0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0xFFFD, 0x017E, 0x0178};
    if (byte >= 0x80 && byte < 0xA0) return QChar(high[byte - 0x80]);
    return QChar(byte);
}

int hexValue(QChar c) {
    const char16_t u = c.unicode();
    if (u >= '0' && u <= '9') return u - '0';
    if (u >= 'a' && u <= 'f') return u - 'a' + 10;
    if (u >= 'A' && u <= 'F') return u - 'A' + 10;
    return -1;
}

struct Group {
    bool skip = false;
    int unicodeSkip = 1; // \ucN: characters that stand in for a \u character
};

} // namespace

bool isRichText(const QString& text) {
    return text.trimmed().startsWith(QLatin1String("{\\rtf"));
}

QString plainTextOfRichText(const QString& stored) {
    const QString rtf = stored.trimmed(); // blanks around the outer group are no text
    QString out;
    std::vector<Group> groups{Group{}};
    int pendingSkip = 0; // stand-in characters still to drop after a \u
    const qsizetype n = rtf.size();
    qsizetype i = 0;
    auto put = [&](QChar c) {
        if (pendingSkip > 0) {
            --pendingSkip;
            return;
        }
        if (!groups.back().skip) out += c;
    };
    while (i < n) {
        const QChar c = rtf[i];
        if (c == QLatin1Char('{')) {
            groups.push_back(groups.back());
            pendingSkip = 0;
            ++i;
            continue;
        }
        if (c == QLatin1Char('}')) {
            if (groups.size() > 1) groups.pop_back(); // a stray brace is ignored
            pendingSkip = 0;
            ++i;
            continue;
        }
        if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) { // line breaks of the file are no text
            ++i;
            continue;
        }
        if (c != QLatin1Char('\\')) {
            put(c);
            ++i;
            continue;
        }
        // A control: "\" followed by a symbol, or by a word of letters with an optional number.
        ++i;
        if (i >= n) break;
        const QChar s = rtf[i];
        if (!s.isLetter() || s.unicode() > 127) {
            ++i;
            if (s == QLatin1Char('\\') || s == QLatin1Char('{') || s == QLatin1Char('}')) {
                put(s);
            } else if (s == QLatin1Char('\'')) {
                const int hi = i < n ? hexValue(rtf[i]) : -1;
                const int lo = i + 1 < n ? hexValue(rtf[i + 1]) : -1;
                if (hi >= 0 && lo >= 0) {
                    put(windows1252(uchar(hi * 16 + lo)));
                    i += 2;
                } else if (hi >= 0) {
                    ++i; // a cut escape prints nothing
                }
            } else if (s == QLatin1Char('*')) {
                groups.back().skip = true; // an optional destination this reader does not know
            } else if (s == QLatin1Char('~')) {
                put(QChar(0x00A0));
            } else if (s == QLatin1Char('-') || s == QLatin1Char('_')) {
                // optional and non-breaking hyphens: nothing / a hyphen
                if (s == QLatin1Char('_')) put(QLatin1Char('-'));
            } else if (s == QLatin1Char('\r') || s == QLatin1Char('\n')) {
                put(QLatin1Char('\n')); // "\" before a line break is a paragraph
            }
            continue;
        }
        const qsizetype start = i;
        while (i < n && rtf[i].unicode() < 128 && rtf[i].isLetter() && i - start < 32)
            ++i;
        const QString word = rtf.mid(start, i - start);
        bool hasNumber = false;
        long long number = 0;
        bool negative = false;
        if (i < n && rtf[i] == QLatin1Char('-')) {
            negative = true;
            ++i;
        }
        int digits = 0;
        while (i < n && rtf[i].isDigit() && rtf[i].unicode() < 128) {
            if (digits < 10) number = number * 10 + (rtf[i].unicode() - '0');
            ++digits;
            hasNumber = true;
            ++i;
        }
        if (negative) number = -number;
        if (i < n && rtf[i] == QLatin1Char(' ')) ++i; // the blank that ends a control word
        if (word == QLatin1String("par") || word == QLatin1String("line") || word == QLatin1String("sect") ||
            word == QLatin1String("row")) {
            put(QLatin1Char('\n'));
        } else if (word == QLatin1String("tab") || word == QLatin1String("cell")) {
            put(QLatin1Char('\t'));
        } else if (word == QLatin1String("u") && hasNumber) {
            long long code = number < 0 ? number + 65536 : number;
            if (code < 0 || code > 0xFFFF) code = 0xFFFD;
            const QChar ch{char16_t(code)};
            put(ch.isSurrogate() ? QChar(0xFFFD) : ch);
            pendingSkip = groups.back().unicodeSkip;
        } else if (word == QLatin1String("uc") && hasNumber) {
            groups.back().unicodeSkip = int(std::clamp<long long>(number, 0, 8));
        } else if (isSkippedDestination(word)) {
            groups.back().skip = true;
        } else if (word == QLatin1String("emdash")) {
            put(QChar(0x2014));
        } else if (word == QLatin1String("endash")) {
            put(QChar(0x2013));
        } else if (word == QLatin1String("bullet")) {
            put(QChar(0x2022));
        } else if (word == QLatin1String("lquote") || word == QLatin1String("rquote")) {
            put(QChar(word == QLatin1String("lquote") ? 0x2018 : 0x2019));
        } else if (word == QLatin1String("ldblquote") || word == QLatin1String("rdblquote")) {
            put(QChar(word == QLatin1String("ldblquote") ? 0x201C : 0x201D));
        }
        // Every other control word formats and prints nothing.
    }
    // Paragraphs keep their inner blank lines; the document's ends lose theirs.
    while (out.endsWith(QLatin1Char('\n')) || out.endsWith(QLatin1Char(' ')))
        out.chop(1);
    while (out.startsWith(QLatin1Char('\n')))
        out.remove(0, 1);
    return out;
}

QString printableText(const QString& text) {
    return isRichText(text) ? plainTextOfRichText(text) : text;
}

} // namespace text
