#pragma once

// The two roundings that stored prices go through. Both work on the value in cents taken to 15
// significant digits first, so the noise of binary fractions never decides a cent:
// 1,1 x 10,00 = 11,000000000000002 is 11,00, while 12,3400001 lies truly above 12,34.
// Values not above 0 (and NaN) give 0.
namespace text {

// The pricing's round-up (take-overs, calculation): up to the next whole cent
// (0,001 -> 0,01; 1,231 -> 1,24; 12,3400001 -> 12,35; 12,34 stays).
double roundUpCents(double value);

// The repricing's rounding: to the nearest cent, halves upwards (13,574 -> 13,57; 1,005 -> 1,01).
double roundCentsHalfUp(double value);

} // namespace text
