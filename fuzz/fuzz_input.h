#pragma once

#include <QByteArray>
#include <cstddef>
#include <cstdint>

// A fuzz input holding a table file and its memo file: a 4-byte length of the table part, then the
// table bytes, then the memo bytes.
inline void splitTableInput(const uint8_t* data, size_t size, QByteArray& table, QByteArray& memo) {
    if (size < 4) {
        table = QByteArray(reinterpret_cast<const char*>(data), qsizetype(size));
        memo.clear();
        return;
    }
    size_t n = size_t(data[0]) | size_t(data[1]) << 8 | size_t(data[2]) << 16 | size_t(data[3]) << 24;
    n = n > size - 4 ? size - 4 : n;
    table = QByteArray(reinterpret_cast<const char*>(data + 4), qsizetype(n));
    memo = QByteArray(reinterpret_cast<const char*>(data + 4 + n), qsizetype(size - 4 - n));
}

inline QByteArray joinTableInput(const QByteArray& table, const QByteArray& memo) {
    QByteArray out(4, '\0');
    const quint32 n = quint32(table.size());
    out[0] = char(n & 0xFF);
    out[1] = char(n >> 8 & 0xFF);
    out[2] = char(n >> 16 & 0xFF);
    out[3] = char(n >> 24 & 0xFF);
    return out + table + memo;
}
