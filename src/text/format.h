#pragma once

#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QString>
#include <string_view>

// German number, money and date texts as the program shows and prints them. Every function takes
// the value to 15 significant digits first and then rounds half away from zero to the shown
// decimals (2,675 -> "2,68"); a result that rounds to zero never shows a minus sign.
namespace text {

// The locale of every text of the program, set explicitly and never taken from the system.
const QLocale& german();

// Rounds as described above; returns the rounded value (never -0.0).
double round(double value, int decimals);

// "1.234,56 €" (no-break space before the euro sign), screen money in grids and fields.
QString money(double value, int decimals = 2);
// "12,500": fixed, decimal comma, no thousands separator.
QString fixed(double value, int decimals);
// "1.234,56": decimal comma with thousands separators, no currency sign.
QString grouped(double value, int decimals);
// "05.03.2026"; an invalid date gives "".
QString date(const QDate& value);
QString dateTime(const QDateTime& value); // "05.03.2026 14:07"
// Report formats: "%9.2M" money, "%9.2F"/"%9.3F" fixed. The width pads on the left with blanks.
// Throws nothing: an unknown format prints the number with two decimals.
QString printf(const QString& format, double value);

// Parses German input ("1.234,56", "12,5", "-3", "12,50 €"); ok=false when it is no number.
double parse(const QString& input, bool* ok = nullptr);
// A number written with a decimal point ("-12.5", "1.5e3"), read as strtod reads it but the same
// whatever locale the system sets (strtod stops at the point under a German one): 0 when the
// text does not begin with a number, infinity beyond the range; text after the number is ignored.
double parsePointNumber(std::string_view s);
// Parses "05.03.2026" (also "5.3.26"); invalid date when it is none.
QDate parseDate(const QString& input);

} // namespace text
