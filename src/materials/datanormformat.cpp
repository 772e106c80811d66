/*
 * Provides the low-level reading of DATANORM files. LineReader hands out lines from a 1 MiB
 * buffer, and Fields splits a line's rest at semicolons into numbered fields. convert, trimmedText
 * and isCode turn field bytes into text or one-letter codes. convert chooses, field by field,
 * between ASCII, UTF-8 (checked by isUtf8Text) and a per-byte DOS table from dosTable, so one file
 * may mix encodings. parseNumber and priceFromCents turn amount fields into prices, and
 * countRecords gives a header's record total by scanning the file in chunks.
 */
#include "materials/datanormformat.h"

#include "dbf/codepage.h"
#include "dbf/error.h"
#include "dbf/order.h"

#include <QDir>
#include <algorithm>
#include <cmath>
#include <cstring>

namespace materials::datanorm {

namespace {

} // namespace

// Built once on first use. Each byte is decoded through code page 1252; the bytes listed below are
// first replaced by another byte, and all other bytes decode as their own 1252 character.
const std::array<char16_t, 256>& dosTable() {
    static const std::array<char16_t, 256> table = [] {
        std::array<unsigned char, 256> bytes{};
        for (int i = 0; i < 256; ++i)
            bytes[i] = static_cast<unsigned char>(i);
        bytes[0x81] = 0xFC;
        bytes[0x84] = 0xE4;
        bytes[0x8E] = 0xC4;
        bytes[0x90] = 0xFC;
        bytes[0x94] = 0xF6;
        bytes[0x99] = 0xD6;
        bytes[0x9A] = 0xDC;
        bytes[0xE1] = 0xDF;
        bytes[0xFF] = 0x20; // the no-break space of the DOS code page ("z.\xFFB.") is a blank
        const dbf::CodePage& cp = dbf::CodePage::get(1252);
        std::array<char16_t, 256> out{};
        for (int i = 0; i < 256; ++i) {
            const char c = static_cast<char>(bytes[i]);
            const QString s = cp.decode(&c, 1);
            // A byte that code page 1252 decodes to nothing keeps its own value as the UTF-16 code
            // unit.
            out[i] = s.isEmpty() ? char16_t(bytes[i]) : s.at(0).unicode();
        }
        return out;
    }();
    return table;
}

// Only a field with at least one well-formed multi-byte sequence counts as UTF-8. Pure ASCII gives
// false, so convert and the import's byte paths handle it as a single-byte encoding.
bool isUtf8Text(QByteArrayView b) {
    bool multi = false;
    for (qsizetype i = 0; i < b.size();) {
        // Plain ASCII, most of any line, eight bytes at a time.
        if (i + 8 <= b.size() && (dbf::bytes::load(b.data() + i) & 0x8080808080808080ull) == 0) {
            i += 8;
            continue;
        }
        const auto c = static_cast<unsigned char>(b[i]);
        if (c < 0x80) {
            ++i;
            continue;
        }
        int n = 0;
        // The check rejects lead bytes C0, C1 and F5 and above, as well as any continuation byte
        // met without a lead.
        if ((c & 0xE0) == 0xC0 && c >= 0xC2)
            n = 1;
        else if ((c & 0xF0) == 0xE0)
            n = 2;
        else if ((c & 0xF8) == 0xF0 && c <= 0xF4)
            n = 3;
        else
            return false;
        for (int k = 1; k <= n; ++k) {
            // A sequence cut off by the end of the field, such as a lone C3 at the end, makes the
            // whole field non-UTF-8.
            if (i + k >= b.size()) return false;
            if ((static_cast<unsigned char>(b[i + k]) & 0xC0) != 0x80) return false;
        }
        multi = true;
        i += n + 1;
    }
    return multi;
}

QString trimmedText(QByteArrayView b) {
    return convert(b).trimmed();
}

// For example, "  1 " matches code '1', while "12" and an empty field do not.
bool isCode(QByteArrayView field, char code) {
    const QByteArrayView t = field.trimmed();
    return t.size() == 1 && t[0] == code;
}

// Reads the file in 1 MiB chunks and tracks only whether the next byte starts a line, so a line
// split across two chunks is counted once. A last line without a newline still counts.
qint64 countRecords(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return 0;
    std::vector<char> buf(1 << 20);
    qint64 records = 0;
    bool atLineStart = true;
    for (;;) {
        const qint64 n = f.read(buf.data(), qint64(buf.size()));
        if (n <= 0) break;
        const char* p = buf.data();
        const char* const end = p + n;
        while (p < end) {
            if (atLineStart) {
                atLineStart = false;
                // A record begins with its letter; an empty line and the header ("V") are none.
                if (*p != '\n' && *p != '\r' && *p != 'V') ++records;
            }
            const void* nl = std::memchr(p, '\n', size_t(end - p));
            // When no newline remains in the chunk, atLineStart stays false, so the bytes that
            // open the next chunk continue the same line.
            if (!nl) break;
            p = static_cast<const char*>(nl) + 1;
            atLineStart = true;
        }
    }
    return records;
}

// Returns views into buffer_. These stay valid only until the next call, which may move or
// overwrite the buffer.
bool LineReader::next(QByteArrayView& line, bool& overlong) {
    overlong = false;
    for (;;) {
        const char* begin = buffer_.data() + start_;
        const void* nl = std::memchr(begin, '\n', size_t(end_ - start_));
        if (nl) {
            const qsizetype len = static_cast<const char*>(nl) - begin;
            line = QByteArrayView(begin, len);
            start_ += len + 1;
            // consumed_ counts the newline too, so at the end it equals the file size and can be
            // reported as progress against size().
            consumed_ += len + 1;
            if (skipping_) {
                skipping_ = false;
                overlong = true;
                // The end of an overlong line is reported with at most 4 bytes and overlong set;
                // the import counts such a line as too long and skips it.
                line = line.first(std::min<qsizetype>(line.size(), 4));
            }
            if (line.endsWith('\r')) line.chop(1);
            return true;
        }
        if (eof_) {
            // The file ended while an overlong line was being dropped; that line is still reported
            // once, as empty and overlong.
            if (end_ == start_) {
                if (skipping_) {
                    skipping_ = false;
                    overlong = true;
                    line = {};
                    return true;
                }
                return false;
            }
            // A last line without a newline is returned as it stands.
            line = QByteArrayView(begin, end_ - start_);
            consumed_ += end_ - start_;
            start_ = end_;
            if (skipping_) {
                skipping_ = false;
                overlong = true;
            }
            if (line.endsWith('\r')) line.chop(1);
            return true;
        }
        // No newline within longestLine bytes. The bytes seen so far are counted as consumed and
        // dropped, so the buffer never has to grow.
        if (end_ - start_ > longestLine) {
            // Keep the first bytes for the record type, drop the rest up to the line's end.
            consumed_ += end_ - start_;
            if (!skipping_) {
                std::memmove(buffer_.data(), begin, 4);
                start_ = 0;
                end_ = 0;
                skipping_ = true;
            } else {
                start_ = end_ = 0;
            }
        }
        // Unread bytes move to the front so that the read below can fill the rest of the buffer.
        if (start_ > 0) {
            std::memmove(buffer_.data(), buffer_.data() + start_, size_t(end_ - start_));
            end_ -= start_;
            start_ = 0;
        }
        const qint64 n = file_.read(buffer_.data() + end_, qint64(buffer_.size()) - end_);
        if (n < 0)
            throw dbf::Error(QStringLiteral("Die Datei %1 kann nicht gelesen werden: %2")
                                 .arg(QDir::toNativeSeparators(file_.fileName()), file_.errorString()));
        // A read of 0 bytes marks the end. The loop then returns whatever remains as the last
        // line.
        if (n == 0) eof_ = true;
        end_ += n;
    }
}

// The result has one character per byte unless the field is UTF-8. For example, a byte the table
// maps gives exactly one QChar.
QString convert(QByteArrayView bytes) {
    if (std::all_of(bytes.begin(), bytes.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
        return QString::fromLatin1(bytes); // plain ASCII reads the same in every code page
    if (isUtf8Text(bytes)) return QString::fromUtf8(bytes);
    const auto& table = dosTable();
    QString out(bytes.size(), Qt::Uninitialized);
    QChar* d = out.data();
    for (qsizetype i = 0; i < bytes.size(); ++i)
        d[i] = QChar(table[static_cast<unsigned char>(bytes[i])]);
    return out;
}

// Only text followed by a ';' becomes a field. In "a;b;c", only "a" and "b" are kept, and c is
// dropped. first is the number the first part gets.
Fields::Fields(QByteArrayView rest, int first) : first_(first) {
    const char* const begin = rest.data();
    const char* const end = begin + rest.size();
    for (const char* from = begin; from < end;) {
        const char* semi = static_cast<const char*>(std::memchr(from, ';', size_t(end - from)));
        if (!semi) break;
        parts_.push_back(QByteArrayView(from, semi - from));
        from = semi + 1;
    }
}

// A number below first or past the last field gives an empty view. Callers that need a field
// therefore check has() first.
QByteArrayView Fields::raw(int number) const {
    const int i = number - first_;
    if (i < 0 || i >= int(parts_.size())) return {};
    return parts_[size_t(i)];
}

// Accepts an optional leading sign, digits and at most one dot, with at least one digit, all in
// under 64 characters. For example, "-12.50" reads as -12.5, while "1e5", "1.2.3", "-" and "1-2"
// set ok to false and return 0. An empty field is 0 with ok true.
double parseNumber(QByteArrayView field, bool* ok) {
    const QByteArrayView t = field.trimmed();
    *ok = true;
    if (t.isEmpty()) return 0;
    bool good = !t.isEmpty() && t.size() < 64, digit = false;
    int dots = 0;
    for (qsizetype i = 0; i < t.size() && good; ++i) {
        const char c = t[i];
        if (c == '.')
            ++dots;
        else if ((c == '-' || c == '+') && i == 0)
            continue;
        else if (c < '0' || c > '9')
            good = false;
        else
            digit = true;
    }
    double v = 0;
    if (good && digit && dots <= 1)
        v = dbf::parseNumber(t.data(), int(t.size())); // exact for what was just checked
    else
        good = false;
    if (!good || !std::isfinite(v) || std::fabs(v) >= largestNumber) {
        *ok = false;
        return 0;
    }
    return v;
}

// The price unit code divides the raw amount. For example, code "2" turns 12345 into 1.2345, and
// any code other than 0 to 3 returns the amount unchanged.
double priceFromCents(double cents, const QString& priceUnitCode) {
    const QString c = priceUnitCode.trimmed();
    if (c == QLatin1String("0")) return cents * 0.01;
    if (c == QLatin1String("1")) return cents * 0.001;
    if (c == QLatin1String("2")) return cents * 0.0001;
    if (c == QLatin1String("3")) return cents * 0.00001;
    return cents;
}

} // namespace materials::datanorm
