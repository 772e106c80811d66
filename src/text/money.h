#pragma once

#include <QString>
#include <QtGlobal>
#include <compare>

// The program's one type for an amount of money: whole cents in an integer. Nothing turns a double
// or a plain integer into money silently: an amount in euros comes in through `fromEuros`, which
// names its rounding, a number of cents through `fromCents`. A multiplication by a quantity or a
// rate names its rounding at the call site (`times`, `percent`), so every cent that is printed,
// stored as a total or booked was rounded once and in a way one can read off the code.
namespace text {

// The ways an amount is taken to whole cents. Each works on the value in cents taken to 15
// significant digits first, so that the noise of binary fractions never decides a cent
// (1,1 x 10,00 = 11,000000000000002 is 11,00; 2,675 is a half).
enum class Rounding {
    HalfAwayFromZero, // halves away from zero, as amounts are shown: 0,005 -> 0,01; -1,005 -> -1,01
    HalfUp,           // halves towards plus infinity: the repricing; -1,005 -> -1,00
    Up,               // up to the next whole cent: the pricing's derived unit prices; 1,231 -> 1,24
};

class Money {
public:
    constexpr Money() = default;
    static constexpr Money fromCents(qint64 cents) {
        Money m;
        m.cents_ = cents;
        return m;
    }
    // An amount in euros (a stored double, a typed value) to whole cents. Not finite gives 0.
    static Money fromEuros(double euros, Rounding rounding);

    constexpr qint64 cents() const { return cents_; }
    // The amount in euros for a table's number field or a numeric edit; exact to the cent.
    double euros() const { return double(cents_) / 100.0; }

    // This amount times a factor (a quantity, a ratio), to the cent with the named rounding.
    Money times(double factor, Rounding rounding) const;
    // This amount times `percent` / 100 (a VAT rate, a markup), to the cent with the named rounding.
    Money percent(double percent, Rounding rounding) const;

    constexpr bool isZero() const { return cents_ == 0; }
    constexpr bool isNegative() const { return cents_ < 0; }
    constexpr bool isPositive() const { return cents_ > 0; }
    constexpr Money abs() const { return fromCents(cents_ < 0 ? -cents_ : cents_); }

    constexpr Money operator-() const { return fromCents(-cents_); }
    constexpr Money& operator+=(Money other) {
        cents_ += other.cents_;
        return *this;
    }
    constexpr Money& operator-=(Money other) {
        cents_ -= other.cents_;
        return *this;
    }
    friend constexpr Money operator+(Money a, Money b) { return fromCents(a.cents_ + b.cents_); }
    friend constexpr Money operator-(Money a, Money b) { return fromCents(a.cents_ - b.cents_); }
    friend constexpr bool operator==(Money a, Money b) = default;
    friend constexpr std::strong_ordering operator<=>(Money a, Money b) = default;

private:
    qint64 cents_ = 0;
};

// The rule of a line: quantity times unit price, rounded once to the cent with halves away from
// zero. The unit price is in cents already, so what a document prints as quantity and unit price
// gives its printed line total (1,125 x 47,33 = 53,24625 -> 53,25; 13,5 x 15,67 = 211,545 -> 211,55).
Money lineTotal(double quantity, Money unitPrice);

// A stored unit price as documents and the job's sums count with it: to the cent, halves away from
// zero, as it is printed (22,9326 -> 22,93). Prices are kept in cents wherever they are set; older
// data and other programs may hold more decimals, which are read as they are and rounded here.
Money storedPrice(double euros);

// The pricing's markup, one rule for the calculation, the material take-over, the service texts
// and the demo firm: a percentage of the master data is a factor up to the next hundredth
// (12,5 % -> 0,13; 45 % -> 0,45), and a cost marked up by a factor is a price up to the next whole
// cent (10,00 x 1,13 = 11,30; 0,991 x 1,45 = 1,43695 -> 1,44). Not above 0 gives 0.
double markupFactor(double percent);
Money markedUp(double cost, double factor);

// German texts of an amount through the program's format functions: "1.234,56 €" and "1.234,56".
QString money(Money amount);
QString grouped(Money amount);

// A quantity with the decimals it has, at least `minDecimals` and at most three, decimal comma
// and no thousands separator: 2 -> "2,00", 1,125 -> "1,125", 13,5 -> "13,50" (minDecimals 2).
// More decimals than three are rounded half away from zero.
QString quantity(double value, int minDecimals = 2);

} // namespace text
