/*
 * Both roundings go through Money in cents; the negated test also sends NaN to 0.
 */
#include "text/cents.h"

#include "text/money.h"

namespace text {

double roundUpCents(double value) {
    if (!(value > 0)) return 0;
    return Money::fromEuros(value, Rounding::Up).euros();
}

double roundCentsHalfUp(double value) {
    if (!(value > 0)) return 0;
    return Money::fromEuros(value, Rounding::HalfUp).euros();
}

} // namespace text
