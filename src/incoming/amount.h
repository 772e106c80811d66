#pragma once

// The arithmetic of the check of a received invoice, in one place: the decimal numbers of the XML
// read exactly (never through a binary fraction), amounts counted in the program's whole cents,
// and the two roundings the rules of e-invoices use (a line's quantity times its price, a VAT
// amount from its basis and rate), both to the cent with halves away from zero.

#include <QString>
#include <QStringView>
#include <QtGlobal>
#include <optional>

namespace incoming {

// Whole cents of a received invoice, counted with the exact integer arithmetic of its check
// (products of decimals at any scale, compared with a tolerance); none of it is booked.
using Cents = qint64;

// A decimal number as the XML writes it: units × 10^-scale ("12.50" is 1250 at scale 2).
struct Decimal {
    qint64 units = 0;
    int scale = 0;
    bool operator==(const Decimal&) const = default;
    bool isZero() const { return units == 0; }
    bool isNegative() const { return units < 0; }
    // The same value, compared across scales ("19" = "19.00").
    bool sameValue(const Decimal& other) const;
};

// "1234.5", "-0.75", "+3", " 12 " (blanks around are allowed, a decimal point, no thousands
// separator, no exponent); at most 18 digits. Empty when it is no such number.
std::optional<Decimal> parseDecimal(QStringView text);

// An amount to whole cents. Exact when it has at most two decimals; a longer one is rounded
// (halves away from zero) and *rounded is set.
std::optional<Cents> toCents(const Decimal& amount, bool* rounded = nullptr);

// quantity × price ÷ base quantity, to the cent. Empty when the base quantity is 0 or the result
// lies beyond what can be counted exactly.
std::optional<Cents> lineAmount(const Decimal& quantity, const Decimal& price, const Decimal& baseQuantity);

// How far a line amount may honestly lie from quantity × price: a price given with more than two
// decimals is itself a rounded figure (0,1973 € may stand for 0,19734 €), so the line's amount is
// only known to quantity × half a unit of the price's last decimal. A price in whole cents leaves
// no room (0). In cents, rounded up.
Cents lineAmountTolerance(const Decimal& quantity, const Decimal& price, const Decimal& baseQuantity);

// basis × percent ÷ 100, to the cent: the VAT of one rate, or an allowance given as a percentage.
std::optional<Cents> percentOf(Cents basis, const Decimal& percent);

// German texts: "1.234,56 €" (no-break space before the euro sign; "-0,00" never); a decimal
// number with the decimals it was given, at least `minDecimals` ("1.234,5", "0,125").
QString moneyText(Cents amount, const QString& currency = QStringLiteral("EUR"));
QString decimalText(const Decimal& value, int minDecimals = 0);

} // namespace incoming
