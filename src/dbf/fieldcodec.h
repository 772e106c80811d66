#pragma once

// How the values of fields stand in a record's bytes and how they read at the interface: numbers
// as dBase ASCII digits, dates as yyyyMMdd, memo texts with CR LF line ends in the file's code
// page. For the component's own use; logical values are read and written as logical.h says.

#include "codepage.h"
#include "field.h"
#include "order.h"

#include <QByteArray>
#include <QDate>
#include <QString>

namespace dbf {

inline bool isNumericType(FieldType t) {
    return t == FieldType::Numeric || t == FieldType::Float;
}

// Nothing written: blanks only (or nothing at all).
inline bool isBlankBytes(const char* d, int n) {
    return skipBlanks(d, d + n) == d + n;
}

// A number as the program shows it: a decimal comma, no trailing zeros, at most 15 significant
// digits, never "-0".
QString numberText(double v);

// The text of a numeric field of this width: "" when blank, otherwise as numberText shows it.
QString numberFieldText(const char* d, int width);

// The digits a numeric field stores for a value, right-aligned within the field's width by the
// caller; rounded to the field's decimals. A value that is not finite or does not fit the width
// throws dbf::Error instead of losing digits.
QByteArray numberFieldBytes(double value, const FieldDef& def);

// The date a date field holds; invalid when its eight bytes are no date (blanks: empty).
QDate parseStoredDate(const char* d);

// Whether a numeric field's characters are a number as dBase writes one (sign, digits, a decimal
// point or comma, an exponent) or blank; anything else ("12a,5xyz!", the "***" of an overflow) is
// damage that must not be read as some number.
bool isNumberOrBlank(const char* d, int width);
// Whether a date field's eight characters are a date or empty (blanks or zeros).
bool isDateOrBlank(const char* d);

// Memo texts keep dBase's CR LF line ends in the file and Qt's LF at the interface; a lone CR (some
// texts use it as their own separator) stays as it is.
QString memoToText(const QString& stored);

// Memo text as stored: line ends CR LF (a lone LF becomes CR LF), in the file's code page, with
// no end mark (0x1A) inside, which a dBase III memo would end at.
QByteArray textToMemo(const CodePage& cp, const QString& text);

} // namespace dbf
