#include "text/cents.h"

#include <charconv>
#include <cmath>

namespace text {

namespace {

// value x 100 written with 15 significant digits and read back: the decimal value the program
// means, without the 16th and 17th digits of its binary form. Independent of the C locale.
double cents(double value) {
    const double raw = value * 100;
    if (!std::isfinite(raw)) return raw;
    char buffer[32];
    const auto written =
        std::to_chars(buffer, buffer + sizeof buffer, raw, std::chars_format::scientific, 14);
    double result = raw;
    std::from_chars(buffer, written.ptr, result);
    return result;
}

} // namespace

double roundUpCents(double value) {
    if (!(value > 0)) return 0;
    return std::ceil(cents(value)) / 100;
}

double roundCentsHalfUp(double value) {
    if (!(value > 0)) return 0;
    const double c = cents(value);
    double whole = std::trunc(c);
    if (c - whole >= 0.5) whole += 1;
    return whole / 100;
}

} // namespace text
