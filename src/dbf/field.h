/*
 * Describes a table's fields as the header stores them: a type letter, a width and a count of
 * decimals. The helper functions build descriptors, fixing the width for dates at 8, logicals at 1
 * and memos at 10.
 */
#pragma once

#include <QString>
#include <vector>

namespace dbf {

enum class FieldType : char {
    Character = 'C',
    Numeric = 'N',
    Float = 'F',
    Date = 'D',
    Logical = 'L',
    Memo = 'M',
};

// One field descriptor as it stands in the table header.
struct FieldDef {
    QString name; // upper case, at most 10 characters
    FieldType type = FieldType::Character;
    // Bytes the field takes in each record.
    int width = 0;
    int decimals = 0;
};

using FieldList = std::vector<FieldDef>;

inline FieldDef charField(const QString& name, int width) {
    return {name, FieldType::Character, width, 0};
}
inline FieldDef numField(const QString& name, int width, int decimals = 0) {
    return {name, FieldType::Numeric, width, decimals};
}
inline FieldDef dateField(const QString& name) {
    return {name, FieldType::Date, 8, 0};
}
inline FieldDef logicalField(const QString& name) {
    return {name, FieldType::Logical, 1, 0};
}
inline FieldDef memoField(const QString& name) {
    return {name, FieldType::Memo, 10, 0};
}

} // namespace dbf
