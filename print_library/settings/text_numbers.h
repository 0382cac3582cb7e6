// Numbers in the texts the library reads and writes: read by the rules of
// atoi/atof (leading blanks, sign, digits, stop at the first misfit, no digits
// gives 0), written as "%d" and "%f". The decimal point is always a full stop.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// Leading decimal integer; out-of-range values are clamped to the 32-bit range.
int32_t TextToInt(const std::string& text);
// Leading decimal number with optional point and exponent.
double TextToDouble(const std::string& text);
// "%d": signed decimal.
std::string IntToText(int32_t value);
// "%.Nd": signed decimal of at least `digits` digits, zeros in front.
std::string PaddedIntText(int32_t value, size_t digits);
// "%f": fixed point, six decimals (0.75 gives "0.750000").
std::string DoubleToText(double value);
