#include "text/money.h"

#include "text/format.h"

#include <charconv>
#include <cmath>

namespace text {

namespace {

// A value written with 15 significant digits and read back: the decimal value the program means,
// without the 16th and 17th digits of its binary form. Independent of the C locale.
double significant15(double value) {
    if (!std::isfinite(value) || value == 0) return value;
    char buffer[32];
    const auto written =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific, 14);
    double result = value;
    std::from_chars(buffer, written.ptr, result);
    return result;
}

// A number of cents with a fraction to whole cents.
Money roundCents(double cents, Rounding rounding) {
    const double c = significant15(cents);
    if (!std::isfinite(c)) return Money();
    double whole = 0;
    switch (rounding) {
    case Rounding::HalfAwayFromZero:
        whole = std::round(c); // std::round takes halves away from zero
        break;
    case Rounding::HalfUp:
        whole = std::floor(c);
        if (c - whole >= 0.5) whole += 1;
        break;
    case Rounding::Up:
        whole = std::ceil(c);
        break;
    }
    // Beyond what a table's number field holds: a damaged value, counted as nothing.
    if (!(std::fabs(whole) < 1e17)) return Money();
    return Money::fromCents(static_cast<qint64>(whole));
}

} // namespace

Money Money::fromEuros(double euros, Rounding rounding) {
    return roundCents(euros * 100.0, rounding);
}

Money Money::times(double factor, Rounding rounding) const {
    return roundCents(double(cents_) * factor, rounding);
}

Money Money::percent(double percent, Rounding rounding) const {
    return roundCents(double(cents_) * percent / 100.0, rounding);
}

Money lineTotal(double quantity, Money unitPrice) {
    return unitPrice.times(quantity, Rounding::HalfAwayFromZero);
}

Money storedPrice(double euros) {
    return Money::fromEuros(euros, Rounding::HalfAwayFromZero);
}

double markupFactor(double percent) {
    if (!(percent > 0)) return 0;
    return Money::fromEuros(percent * 0.01, Rounding::Up).euros();
}

Money markedUp(double cost, double factor) {
    const double price = (factor + 1) * cost;
    if (!(price > 0)) return Money();
    return Money::fromEuros(price, Rounding::Up);
}

QString money(Money amount) {
    return money(amount.euros(), 2);
}

QString grouped(Money amount) {
    return grouped(amount.euros(), 2);
}

QString quantity(double value, int minDecimals) {
    const double shown = round(value, 3);
    int decimals = 3;
    while (decimals > minDecimals && round(shown, decimals - 1) == shown)
        --decimals;
    return fixed(shown, decimals);
}

} // namespace text
