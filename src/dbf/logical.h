#pragma once

#include <QString>
#include <optional>

namespace dbf {

// The three values a dBase logical field can hold. Other dBase tools write an unset field as a
// blank or "?".
enum class Logical { Unset, False, True };

// The one reading of logical values, used alike when a field is written, read, located and
// filtered, so that what was written as "JA" is also found as "JA".
//
// Stored byte: T, t, Y, y are true; F, f, N, n are false; anything else is unset.
Logical logicalFromByte(char stored);
// A value given as text, trimmed and without regard to case: T, J, Y, JA, TRUE, 1 and .T. are
// true; F, N, NEIN, FALSE, 0 and .F. are false; the empty text and "?" are unset. Any other text
// is no logical value: nullopt.
std::optional<Logical> logicalFromText(const QString& text);
// The byte written for a value: "T", "F", or a blank for unset.
char logicalByte(Logical value);
// The text the field reads as: "T", "F" or "".
QString logicalText(Logical value);

} // namespace dbf
