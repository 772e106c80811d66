/*
 * Maps a logical field's stored byte and text given by a user to the three-valued Logical, and
 * back. An unset value is written as a blank and read as empty text, so it reads back as Unset.
 */
#include "logical.h"

namespace dbf {

Logical logicalFromByte(char stored) {
    switch (stored) {
    case 'T':
    case 't':
    case 'Y':
    case 'y':
        return Logical::True;
    case 'F':
    case 'f':
    case 'N':
    case 'n':
        return Logical::False;
    default:
        return Logical::Unset;
    }
}

std::optional<Logical> logicalFromText(const QString& text) {
    // Trimming and upper-casing first lets " ja " match "JA". A text outside both lists yields
    // nullopt, not Unset.
    const QString t = text.trimmed().toUpper();
    if (t.isEmpty() || t == QLatin1String("?")) return Logical::Unset;
    for (const char* yes : {"T", "J", "Y", "JA", "TRUE", "1", ".T."})
        if (t == QLatin1String(yes)) return Logical::True;
    for (const char* no : {"F", "N", "NEIN", "FALSE", "0", ".F."})
        if (t == QLatin1String(no)) return Logical::False;
    return std::nullopt;
}

char logicalByte(Logical value) {
    switch (value) {
    case Logical::True:
        return 'T';
    case Logical::False:
        return 'F';
    case Logical::Unset:
        break;
    }
    return ' ';
}

QString logicalText(Logical value) {
    return value == Logical::Unset ? QString() : QString(QLatin1Char(logicalByte(value)));
}

} // namespace dbf
