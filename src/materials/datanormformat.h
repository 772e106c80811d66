#pragma once

// The record format of DATANORM files as the import reads it: lines, their fields, the code pages
// of the text. For the import's own use; the public pieces (convert, Fields, parseNumber,
// priceFromCents) are declared in datanorm.h.

#include "materials/datanorm.h"

#include <QByteArrayView>
#include <QFile>
#include <QString>
#include <array>
#include <vector>

namespace materials::datanorm {

// Far beyond any price, and still within the width of the amount fields.
constexpr double largestNumber = 1e10;
// A line longer than this is no DATANORM record; it is skipped so that memory stays bounded.
constexpr qsizetype longestLine = 64 * 1024;

// The letters of the DOS code pages as Windows letters, byte by byte (see convert).
const std::array<char16_t, 256>& dosTable();
// Valid UTF-8 with at least one multi-byte sequence.
bool isUtf8Text(QByteArrayView b);
// The text of a field without surrounding blanks.
QString trimmedText(QByteArrayView b);
// The field holds this one-character code (blanks around it allowed).
bool isCode(QByteArrayView field, char code);
// The records of a file: its lines but the empty ones and the header ("V"); 0 when it cannot be
// opened.
qint64 countRecords(const QString& path);

// Reads a file line by line through a fixed buffer. Lines end with LF or CR LF; the CR is dropped.
class LineReader {
public:
    explicit LineReader(const QString& path) : file_(path), buffer_(1 << 20) {}

    bool open() { return file_.open(QIODevice::ReadOnly); }
    qint64 size() const { return file_.size(); }
    qint64 consumed() const { return consumed_; }
    QString errorString() const { return file_.errorString(); }

    // The next line; false at the end. overlong is set for a line that did not fit the buffer
    // limit (its text is then cut).
    bool next(QByteArrayView& line, bool& overlong);

private:
    QFile file_;
    std::vector<char> buffer_;
    qsizetype start_ = 0;
    qsizetype end_ = 0;
    qint64 consumed_ = 0;
    bool eof_ = false;
    bool skipping_ = false;
};

} // namespace materials::datanorm
