#include "order.h"

#include "codepage.h"
#include "error.h"

#include <QRegularExpression>
#include <QtEndian>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <new>
#include <numeric>
#include <sys/mman.h>

namespace dbf {

namespace {
constexpr qint64 ChunkMax = 2048;
constexpr qint64 ChunkFill = 1024;
constexpr qint64 SampleStep = 32;

constexpr quint64 Zeros = 0x3030303030303030ull; // eight '0'

// The eight bytes before end as they lie in memory (the first byte lowest).
quint64 eightBefore(const char* end) {
    quint64 v;
    std::memcpy(&v, end - 8, 8);
    return qFromLittleEndian(v);
}

// Whether all eight bytes are digits.
bool allDigits(quint64 v) {
    return (v & 0xF0F0F0F0F0F0F0F0ull) == Zeros &&
           ((v + 0x0606060606060606ull) & 0xF0F0F0F0F0F0F0F0ull) == Zeros;
}

// The value of eight digits, the first of them in the lowest byte.
quint64 eightDigitsValue(quint64 v) {
    v -= Zeros;
    v = v * 10 + (v >> 8);
    return ((v & 0x000000FF000000FFull) * (100 + (1000000ull << 32)) +
            ((v >> 16) & 0x000000FF000000FFull) * (1 + (10000ull << 32))) >>
           32;
}

// The n digits (0..8) that end at end, as a number; the bytes before them are not looked at.
// false when one of them is not a digit.
bool digitsEndingAt(const char* end, int n, quint64& value) {
    if (n == 0) {
        value = 0;
        return true;
    }
    const int junk = (8 - n) * 8; // bits of the bytes before the digits
    quint64 v = eightBefore(end);
    if (junk > 0) v = (v & ~((quint64(1) << junk) - 1)) | (Zeros & ((quint64(1) << junk) - 1));
    if (!allDigits(v)) return false;
    value = eightDigitsValue(v);
    return true;
}

// The n digits (0..8) that end at end, followed by zeros to eight places (a fraction's digits in
// units of 10^-8). false when one of them is not a digit.
bool fractionEndingAt(const char* end, int n, quint64& value) {
    if (n == 0) {
        value = 0;
        return true;
    }
    const int junk = (8 - n) * 8;
    quint64 v = eightBefore(end);
    if (junk > 0) v = (v >> junk) | (Zeros << (64 - junk));
    if (!allDigits(v)) return false;
    value = eightDigitsValue(v);
    return true;
}

} // namespace

void encodeNumber(double value, char* out8) {
    if (value == 0) value = 0; // -0 sorts with 0
    quint64 bits;
    std::memcpy(&bits, &value, 8);
    bits = (bits & 0x8000000000000000ull) ? ~bits : bits | 0x8000000000000000ull;
    qToBigEndian(bits, out8);
}

double parseNumber(const char* data, int width, bool* blank) {
    const char* p = skipBlanks(data, data + width);
    const char* end = trimBlanks(p, data + width);
    if (blank) *blank = p == end;
    if (p == end) return 0;
    const bool negative = *p == '-';
    if (*p == '-' || *p == '+') ++p;
    // Plain digits with a point (or comma) and at most 15 of them, as the format prescribes: exact
    // in a double, and so is their quotient by a power of ten.
    static constexpr double tens[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                      1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    // The usual case, a field at least eight wide: both parts eight digits at a time.
    if (width >= 8) {
        const char* point = end;
        while (point > p && static_cast<unsigned char>(point[-1] - '0') < 10)
            --point;
        const char* intEnd = end;
        bool hasPoint = false;
        if (point > p && (point[-1] == '.' || point[-1] == ',')) {
            intEnd = point - 1;
            hasPoint = true;
        } else if (point != p) {
            intEnd = nullptr; // something else than digits: the general way below
        }
        const int intDigits = intEnd ? int(intEnd - p) : 99;
        const int fracDigits = hasPoint ? int(end - point) : 0;
        quint64 whole = 0, fraction = 0;
        if (intDigits <= 7 && fracDigits <= 8 && intDigits + fracDigits > 0 && intEnd - data >= 8 &&
            (!hasPoint || end - data >= 8) && digitsEndingAt(intEnd, intDigits, whole) &&
            fractionEndingAt(end, fracDigits, fraction)) {
            // whole * 10^8 + fraction stays below 10^15: exact, and so is the quotient's rounding.
            // Whole numbers (zeros, counts, most quantities) need no division.
            const double v = fraction == 0 ? double(whole) : double(whole * 100000000ull + fraction) / 1e8;
            return negative ? -v : v;
        }
    }
    uint64_t mantissa = 0;
    int digits = 0, decimals = 0;
    bool point = false, plain = p < end;
    for (const char* q = p; q < end; ++q) {
        if (*q >= '0' && *q <= '9') {
            mantissa = mantissa * 10 + uint64_t(*q - '0');
            ++digits;
            decimals += point;
        } else if ((*q == '.' || *q == ',') && !point) {
            point = true;
        } else {
            plain = false;
            break;
        }
    }
    if (plain && digits > 0 && digits <= 15) {
        const double v = decimals == 0 ? double(mantissa) : double(mantissa) / tens[decimals];
        return negative ? -v : v;
    }
    // Any other form through the general conversion, which unlike strtod does not depend on the
    // locale (a German one would stop at the decimal point). Blanks inside are left out, text
    // after the number is ignored.
    char buf[64];
    int n = 0;
    for (const char* q = p; q < end && n < 63; ++q)
        if (*q != ' ' && *q != '\0') buf[n++] = *q == ',' ? '.' : *q;
    if (n == 0 || buf[0] == '-' || buf[0] == '+') return 0;
    double v = 0;
    const auto r = std::from_chars(buf, buf + n, v);
    if (r.ec != std::errc() || r.ptr == buf || !std::isfinite(v)) return 0;
    return negative ? -v : v;
}

KeyExpression KeyExpression::parse(const QString& text, const std::vector<FieldLayout>& fields) {
    KeyExpression k;
    k.text = text;
    static const QRegularExpression func(
        QStringLiteral("^\\s*([A-Za-z]+)\\s*\\(\\s*([A-Za-z_][A-Za-z0-9_]*)\\s*(,[^)]*)?\\)\\s*$"));
    const QStringList terms = text.split('+', Qt::SkipEmptyParts);
    for (QString term : terms) {
        term = term.trimmed();
        QString fieldName = term;
        bool upper = false;
        if (const auto m = func.match(term); m.hasMatch()) {
            const QString f = m.captured(1).toUpper();
            fieldName = m.captured(2);
            upper = f == QLatin1String("UPPER");
        }
        int index = -1;
        for (size_t i = 0; i < fields.size(); ++i)
            if (fields[i].def.name.compare(fieldName, Qt::CaseInsensitive) == 0) index = int(i);
        if (index < 0)
            throw Error(QStringLiteral("Der Indexausdruck \"%1\" nennt das unbekannte Feld %2.")
                            .arg(text, fieldName));
        const FieldLayout& f = fields[index];
        if (f.def.type == FieldType::Memo)
            throw Error(
                QStringLiteral("Ein Memofeld (%1) kann nicht Teil eines Index sein.").arg(f.def.name));
        KeyPart part;
        part.field = index;
        part.offset = f.offset;
        part.width = f.def.width;
        part.type = f.def.type;
        part.upper = upper;
        k.parts.push_back(part);
        k.width += part.keyWidth();
    }
    if (k.parts.empty()) throw Error(QStringLiteral("Der Indexausdruck \"%1\" ist leer.").arg(text));
    return k;
}

void KeyExpression::make(const char* record, const CodePage& cp, char* out) const {
    for (const KeyPart& p : parts) {
        const char* src = record + p.offset;
        if (p.type == FieldType::Numeric || p.type == FieldType::Float) {
            encodeNumber(parseNumber(src, p.width), out);
            out += 8;
            continue;
        }
        if (p.upper) {
            for (int i = 0; i < p.width; ++i)
                out[i] = static_cast<char>(cp.fold(static_cast<unsigned char>(src[i])));
        } else {
            std::memcpy(out, src, p.width);
        }
        // A NUL written by another program counts as the blank it stands for.
        for (int i = 0; i < p.width; ++i)
            if (out[i] == '\0') out[i] = ' ';
        out += p.width;
    }
}

// ---- SortedIndex

int SortedIndex::recordNumber(Pos p) const {
    return static_cast<int>(qFromBigEndian<quint32>(key(p) + keyWidth_) & ~Mark);
}

bool SortedIndex::marked(Pos p) const {
    return (qFromBigEndian<quint32>(key(p) + keyWidth_) & Mark) != 0;
}

void SortedIndex::clear() {
    chunks_.clear();
    samples_.clear();
    size_ = 0;
    chunksChanged();
}

BigBuffer::BigBuffer(qint64 bytes) : size_(bytes) {
    if (bytes <= 0) return;
    // Filled at once: the pages come in with the mapping instead of a fault each.
    void* p = ::mmap(nullptr, size_t(bytes), PROT_READ | PROT_WRITE,
                     MAP_PRIVATE | MAP_ANONYMOUS | MAP_POPULATE, -1, 0);
    if (p == MAP_FAILED) throw std::bad_alloc();
    data_ = static_cast<char*>(p);
}

BigBuffer::~BigBuffer() {
    if (data_) ::munmap(data_, size_t(size_));
}

void SortedIndex::build(const char* entries, qint64 count) {
    clear();
    const int w = entryWidth_;
    BigBuffer orderBytes(count * qint64(sizeof(quint32)));
    quint32* order = reinterpret_cast<quint32*>(orderBytes.data());
    std::iota(order, order + count, 0u);
    const char* base = entries;
    std::sort(order, order + count, [base, w](quint32 a, quint32 b) {
        return std::memcmp(base + qint64(a) * w, base + qint64(b) * w, w) < 0;
    });
    for (qint64 i = 0; i < count; i += ChunkFill) {
        const qint64 n = std::min(ChunkFill, count - i);
        std::vector<char> chunk(n * w);
        for (qint64 j = 0; j < n; ++j)
            std::memcpy(chunk.data() + j * w, base + qint64(order[i + j]) * w, w);
        chunks_.push_back(std::move(chunk));
        samples_.emplace_back();
        samplesOf(qint64(chunks_.size()) - 1);
    }
    size_ = count;
    chunksChanged();
}

bool SortedIndex::writeTo(QIODevice& out) const {
    for (const auto& chunk : chunks_)
        if (out.write(chunk.data(), qint64(chunk.size())) != qint64(chunk.size())) return false;
    return true;
}

bool SortedIndex::readFrom(const char* data, qint64 count, int maxRecord) {
    clear();
    const int w = entryWidth_;
    for (qint64 i = 0; i < count; ++i) {
        const quint32 r = qFromBigEndian<quint32>(data + i * w + keyWidth_) & ~Mark;
        if (r < 1 || r > quint32(maxRecord)) return false;
    }
    for (qint64 i = 0; i < count; i += ChunkFill) {
        const qint64 n = std::min(ChunkFill, count - i);
        chunks_.emplace_back(data + i * w, data + (i + n) * w);
        samples_.emplace_back();
        samplesOf(qint64(chunks_.size()) - 1);
    }
    size_ = count;
    chunksChanged();
    return true;
}

SortedIndex::Pos SortedIndex::lowerBound(const char* key, int recordNumber) const {
    thread_local std::vector<char> probe;
    probe.resize(entryWidth_);
    std::memcpy(probe.data(), key, keyWidth_);
    qToBigEndian<quint32>(static_cast<quint32>(recordNumber), probe.data() + keyWidth_);
    const int w = entryWidth_;
    // Beyond the last entry (keys looked up in the order they were appended): no search.
    if (!chunks_.empty() && !chunks_.back().empty() &&
        std::memcmp(chunks_.back().data() + chunks_.back().size() - w, probe.data(), size_t(w)) < 0)
        return end();
    if (chunks_.empty()) return end();
    if (!fenceValid_) {
        fence_.resize(chunks_.size() * size_t(w));
        for (size_t i = 0; i < chunks_.size(); ++i)
            std::memcpy(fence_.data() + i * size_t(w), chunks_[i].data(), size_t(w));
        fenceValid_ = true;
    }
    // Last chunk whose first entry is <= probe.
    qint64 lo = 0, hi = qint64(chunks_.size());
    while (lo < hi) {
        const qint64 mid = (lo + hi) / 2;
        if (std::memcmp(fence_.data() + mid * w, probe.data(), size_t(w)) <= 0)
            lo = mid + 1;
        else
            hi = mid;
    }
    qint64 c = lo == 0 ? 0 : lo - 1;
    // First entry of the chunk not less than the probe: first among the chunk's samples, then
    // among the entries between two of them, each small range asked for from memory as a whole.
    const std::vector<char>& chunk = chunks_[c];
    const char* base = chunk.data();
    const qint64 n = qint64(chunk.size()) / w;
    const std::vector<char>& sample = samplesOf(c);
    const qint64 m = qint64(sample.size()) / w;
    for (qint64 off = 0; off < m * w; off += 64)
        __builtin_prefetch(sample.data() + off);
    qint64 s = 0, t = m;
    while (s < t) {
        const qint64 mid = (s + t) / 2;
        if (std::memcmp(sample.data() + mid * w, probe.data(), size_t(w)) < 0)
            s = mid + 1;
        else
            t = mid;
    }
    if (s == 0) return normalize({c, 0});
    // Sample s - 1 is less than the probe, sample s (if there is one) is not.
    qint64 a = (s - 1) * SampleStep + 1, b = std::min(n, s * SampleStep);
    for (const char* p = base + a * w; p < base + b * w; p += 64)
        __builtin_prefetch(p);
    while (a < b) {
        const qint64 mid = (a + b) / 2;
        if (std::memcmp(base + mid * w, probe.data(), size_t(w)) < 0)
            a = mid + 1;
        else
            b = mid;
    }
    return normalize({c, a});
}

const std::vector<char>& SortedIndex::samplesOf(qint64 chunk) const {
    std::vector<char>& sample = samples_[size_t(chunk)];
    const std::vector<char>& data = chunks_[size_t(chunk)];
    const int w = entryWidth_;
    const qint64 n = qint64(data.size()) / w;
    if (sample.empty() && n > 0) {
        sample.resize(size_t((n + SampleStep - 1) / SampleStep * w));
        for (qint64 j = 0; j * SampleStep < n; ++j)
            std::memcpy(sample.data() + j * w, data.data() + j * SampleStep * w, size_t(w));
    }
    return sample;
}

SortedIndex::Pos SortedIndex::normalize(Pos p) const {
    while (p.chunk < qint64(chunks_.size()) && p.index >= qint64(chunks_[p.chunk].size()) / entryWidth_) {
        ++p.chunk;
        p.index = 0;
    }
    if (p.chunk >= qint64(chunks_.size())) return end();
    return p;
}

SortedIndex::Pos SortedIndex::prior(Pos p) const {
    if (!valid(p)) return last();
    if (p.index > 0) return {p.chunk, p.index - 1};
    for (qint64 c = p.chunk - 1; c >= 0; --c)
        if (!chunks_[c].empty()) return {c, qint64(chunks_[c].size()) / entryWidth_ - 1};
    return end();
}

SortedIndex::Pos SortedIndex::last() const {
    for (qint64 c = qint64(chunks_.size()) - 1; c >= 0; --c)
        if (!chunks_[c].empty()) return {c, qint64(chunks_[c].size()) / entryWidth_ - 1};
    return end();
}

void SortedIndex::insert(const char* key, int recordNumber) {
    const int w = entryWidth_;
    char small[256];
    std::vector<char> large;
    char* e = small;
    if (w > int(sizeof small)) {
        large.resize(size_t(w));
        e = large.data();
    }
    std::memcpy(e, key, size_t(keyWidth_));
    qToBigEndian<quint32>(static_cast<quint32>(recordNumber), e + keyWidth_);
    if (chunks_.empty()) {
        chunks_.emplace_back(e, e + w);
        samples_.assign(1, {});
        size_ = 1;
        chunksChanged();
        return;
    }
    // Beyond the last entry (records appended in key order, as catalogues come): no search, and
    // a full last chunk is followed by a new one instead of being split in halves.
    std::vector<char>& back = chunks_.back();
    if (!back.empty() && std::memcmp(back.data() + back.size() - w, e, size_t(w)) < 0) {
        if (back.empty() || qint64(back.size()) / w >= ChunkMax) {
            chunks_.emplace_back();
            chunks_.back().reserve(size_t(ChunkMax) * size_t(w));
            samples_.emplace_back();
            chunksChanged();
        }
        chunks_.back().insert(chunks_.back().end(), e, e + w);
        samples_.back().clear();
        ++size_;
        return;
    }
    Pos p = lowerBound(key, recordNumber);
    if (!valid(p)) {
        // After the last entry: append to the last chunk.
        p.chunk = qint64(chunks_.size()) - 1;
        p.index = qint64(chunks_[p.chunk].size()) / w;
    }
    std::vector<char>& chunk = chunks_[p.chunk];
    chunk.insert(chunk.begin() + p.index * w, e, e + w);
    samples_[size_t(p.chunk)].clear();
    ++size_;
    if (p.index == 0) chunksChanged();
    if (qint64(chunk.size()) / w > ChunkMax) {
        std::vector<char> tail(chunk.begin() + ChunkFill * w, chunk.end());
        chunk.resize(ChunkFill * w);
        chunks_.insert(chunks_.begin() + p.chunk + 1, std::move(tail));
        samples_.insert(samples_.begin() + p.chunk + 1, std::vector<char>());
        chunksChanged();
    }
}

bool SortedIndex::remove(const char* key, int recordNumber) {
    const Pos p = lowerBound(key, recordNumber);
    if (!valid(p) ||
        qFromBigEndian<quint32>(this->key(p) + keyWidth_) != static_cast<quint32>(recordNumber) ||
        std::memcmp(this->key(p), key, keyWidth_) != 0)
        return false;
    std::vector<char>& chunk = chunks_[p.chunk];
    chunk.erase(chunk.begin() + p.index * entryWidth_, chunk.begin() + (p.index + 1) * entryWidth_);
    samples_[size_t(p.chunk)].clear();
    if (chunk.empty()) {
        chunks_.erase(chunks_.begin() + p.chunk);
        samples_.erase(samples_.begin() + p.chunk);
    }
    if (p.index == 0) chunksChanged(); // the chunk begins with another entry, or is gone
    --size_;
    return true;
}

} // namespace dbf
