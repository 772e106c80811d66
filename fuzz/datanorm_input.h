#pragma once

#include "materials/datanorm.h"

#include <QByteArray>
#include <QString>
#include <cstddef>
#include <cstdint>

// A fuzz input for the DATANORM import: one byte that chooses the kind of file (its two low bits)
// and whether the numbers get the prefix "G" (bit 2), then the bytes of the file.
struct DatanormInput {
    materials::datanorm::FileKind kind = materials::datanorm::FileKind::Articles;
    QString prefix;
    QByteArray file;
};

inline DatanormInput splitDatanormInput(const uint8_t* data, size_t size) {
    DatanormInput in;
    if (size == 0) return in;
    static constexpr materials::datanorm::FileKind kinds[] = {
        materials::datanorm::FileKind::Articles, materials::datanorm::FileKind::Prices,
        materials::datanorm::FileKind::ProductGroups, materials::datanorm::FileKind::DiscountGroups};
    in.kind = kinds[data[0] & 3];
    if (data[0] & 4) in.prefix = QStringLiteral("G");
    in.file = QByteArray(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    return in;
}

inline QByteArray joinDatanormInput(materials::datanorm::FileKind kind, bool prefix, const QByteArray& file) {
    return QByteArray(1, char(int(kind) | (prefix ? 4 : 0))) + file;
}
