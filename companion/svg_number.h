#pragma once

// Numbers of the drawing: fixed-point text with a few decimals.

#include <cstddef>
#include <string>

namespace torvela::datos {

// `value` with `decimals` places, rounded from its exact binary value as
// std::to_chars rounds it; a value that rounds to zero has no minus sign,
// and a NaN or an infinity is written as 0.
void appendNumber(std::string& out, double value, int decimals);

// The same by std::to_chars with a precision alone: the plain way (the
// only one with TORVELA_PLAIN), and the way of the values that cannot be
// written by an integer (too large, or too near a half).
void appendExactNumber(std::string& out, double value, int decimals);

// The most characters writeNumber writes: a sign, the 309 digits of the
// largest double, the point and 3 decimals.
inline constexpr std::size_t NumberRoom = 320;

// The text of appendNumber written at `at`, its end returned; `decimals`
// from 0 to 3.
char* writeNumber(char* at, double value, int decimals);

}  // namespace torvela::datos
