#pragma once

#include "field.h"

#include <QByteArray>
#include <QIODevice>
#include <QString>
#include <bit>
#include <cstdint>
#include <cstring>
#include <vector>

namespace dbf {

class CodePage;

// How a key is made from a record: a list of parts, each one field, optionally folded to upper
// case (UPPER(F)). Character and date fields give their bytes, numbers an 8-byte form that sorts
// like the number, logical fields their byte.
struct KeyPart {
    int field = -1;
    int offset = 0; // in the record
    int width = 0;  // in the record
    FieldType type = FieldType::Character;
    bool upper = false;
    int keyWidth() const { return type == FieldType::Numeric || type == FieldType::Float ? 8 : width; }
};

struct FieldLayout {
    FieldDef def;
    int offset = 0; // in the record, after the deletion byte
};

struct KeyExpression {
    QString text;
    std::vector<KeyPart> parts;
    int width = 0;
    // Parses "F", "F1+F2", "UPPER(F)", "STR(F,5)", "DTOS(F)"; throws dbf::Error for unknown fields.
    static KeyExpression parse(const QString& text, const std::vector<FieldLayout>& fields);
    void make(const char* record, const CodePage& cp, char* out) const;
};

// The byte form of a number that sorts as the number does.
void encodeNumber(double value, char* out8);
double parseNumber(const char* data, int width, bool* blank = nullptr);

// Bytes looked at eight at a time, as one word.
namespace bytes {
// The top bit of each byte of w that equals value (exact: no carries between the bytes).
inline uint64_t equalTo(uint64_t w, unsigned char value) {
    constexpr uint64_t low7 = 0x7F7F7F7F7F7F7F7FULL;
    const uint64_t x = w ^ (0x0101010101010101ULL * value);
    return ~(((x & low7) + low7) | x | low7);
}
inline uint64_t load(const char* p) {
    uint64_t w;
    std::memcpy(&w, p, 8);
    if constexpr (std::endian::native == std::endian::big) w = __builtin_bswap64(w);
    return w;
}
constexpr uint64_t tops = 0x8080808080808080ULL;
} // namespace bytes

// Where the blanks (spaces or NUL bytes) at the start of [begin, end) end, and where those at its
// end begin. Fields are mostly blank-padded: they are looked at eight bytes at a time.
namespace blanks {
inline uint64_t others(const char* p) { // top bits of the bytes that are no blank
    const uint64_t w = bytes::load(p);
    return ~(bytes::equalTo(w, ' ') | bytes::equalTo(w, 0)) & bytes::tops;
}
} // namespace blanks

inline const char* skipBlanks(const char* begin, const char* end) {
    while (end - begin >= 8) {
        const uint64_t other = blanks::others(begin);
        if (other) return begin + std::countr_zero(other) / 8;
        begin += 8;
    }
    while (begin < end && (*begin == ' ' || *begin == '\0'))
        ++begin;
    return begin;
}
inline const char* trimBlanks(const char* begin, const char* end) {
    while (end - begin >= 8) {
        const uint64_t other = blanks::others(end - 8);
        if (other) return end - 8 + (63 - std::countl_zero(other)) / 8 + 1;
        end -= 8;
    }
    while (end > begin && (end[-1] == ' ' || end[-1] == '\0'))
        --end;
    return end;
}

// A sorted set of fixed-width entries (key bytes followed by the record number, big-endian), kept in
// A transient buffer of megabytes (the entries of an index being built, a cache file being
// read), taken straight from the operating system and given back whole when done: the
// allocator's heap neither grows by it nor keeps it as a hole, so building an index twice costs
// no more memory than building it once.
class BigBuffer {
public:
    explicit BigBuffer(qint64 bytes);
    ~BigBuffer();
    BigBuffer(const BigBuffer&) = delete;
    BigBuffer& operator=(const BigBuffer&) = delete;
    char* data() { return data_; }
    const char* data() const { return data_; }
    qint64 size() const { return size_; }

private:
    char* data_ = nullptr;
    qint64 size_ = 0;
};

// chunks so that inserting and removing stays cheap on a million records.
class SortedIndex {
public:
    explicit SortedIndex(int keyWidth) : keyWidth_(keyWidth), entryWidth_(keyWidth + 4) {}

    int keyWidth() const { return keyWidth_; }
    int entryWidth() const { return entryWidth_; }
    qint64 size() const { return size_; }

    // Builds from unsorted entries (count * entryWidth bytes).
    void build(const char* entries, qint64 count);
    void insert(const char* key, int recordNumber);
    bool remove(const char* key, int recordNumber);
    void clear();
    // Writes the entries in order (the order cache beside the table); false when writing fails.
    bool writeTo(QIODevice& out) const;
    // Takes count sorted entries from data; false when a record number is outside 1..maxRecord.
    bool readFrom(const char* data, qint64 count, int maxRecord);

    struct Pos {
        qint64 chunk = 0;
        qint64 index = 0;
    };
    // First entry not less than (key, recordNumber).
    Pos lowerBound(const char* key, int recordNumber) const;
    bool valid(Pos p) const { return p.chunk < qint64(chunks_.size()); }
    // Whether p names an entry at all (a position kept from before a rebuild may not).
    bool holds(Pos p) const {
        return p.chunk >= 0 && p.chunk < qint64(chunks_.size()) && p.index >= 0 &&
               p.index < qint64(chunks_[size_t(p.chunk)].size()) / entryWidth_;
    }
    Pos begin() const { return normalize({0, 0}); }
    Pos end() const { return {qint64(chunks_.size()), 0}; }
    Pos next(Pos p) const { return normalize({p.chunk, p.index + 1}); }
    Pos prior(Pos p) const; // returns end() before the first
    Pos last() const;
    const char* key(Pos p) const { return chunks_[p.chunk].data() + p.index * entryWidth_; }
    int recordNumber(Pos p) const;
    // An entry may carry a mark in the top bit of its record number (insert and remove take the
    // number with the mark); the mark sorts such an entry after the unmarked ones of its key.
    static constexpr quint32 Mark = 0x80000000u;
    bool marked(Pos p) const;

private:
    Pos normalize(Pos p) const;
    void chunksChanged() { fenceValid_ = false; }
    int keyWidth_;
    int entryWidth_;
    qint64 size_ = 0;
    std::vector<std::vector<char>> chunks_;
    // The first entry of every chunk side by side, so that finding the chunk touches one small
    // array rather than a page of each chunk it passes; made again after chunks begin elsewhere.
    mutable std::vector<char> fence_;
    mutable bool fenceValid_ = false;
    // Per chunk, every SampleStep-th entry side by side (empty: to be made again after a change
    // of the chunk). Made with the chunks when they are built or read, so that a search in a
    // chunk waits for memory about twice (the samples, then the entries between two of them)
    // instead of at every step of a binary search.
    mutable std::vector<std::vector<char>> samples_;
    const std::vector<char>& samplesOf(qint64 chunk) const;
};

} // namespace dbf
