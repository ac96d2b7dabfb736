#pragma once

// The usual real field of a line data file, read in one pass: blanks, an
// optional sign, at most 19 digits (their integer fits in 64 bits) with at
// most one point, and blanks. It is read so when one float operation gives
// its value exactly; the digits and the power of ten are those the general
// reading finds (leading zeros add nothing to the digits, and at most 19
// digits leave at most 19 significant ones), so the value is the same.
// Inline, so that a statement reads its fields without a call each.

#include <array>
#include <cfloat>
#include <cstdint>
#include <cstdlib>

#include "recordio/byte_scan.h"

namespace rio {

// A decimal number as its digits, an integer, and a power of ten.
struct DecimalValue {
  uint64_t digits = 0;
  int digitCount = 0;  // significant digits, leading zeros not counted
  long exponent = 0;
};

// When the digits and the power of ten are both exact floats, one float
// multiplication or division of them is the decimal value correctly rounded
// (IEEE arithmetic rounds its exact result), as strtof rounds it. Only where
// the compiler evaluates float expressions in float itself.
inline bool exactFloatOf(const DecimalValue& decimal, bool negative, float& value) {
  static constexpr std::array<float, 11> ExactPowersOfTen = {1e0f, 1e1f, 1e2f, 1e3f, 1e4f, 1e5f,
                                                             1e6f, 1e7f, 1e8f, 1e9f, 1e10f};
  constexpr uint64_t LargestExactInteger = uint64_t{1} << 24;
  constexpr long LargestExactPower = static_cast<long>(ExactPowersOfTen.size()) - 1;
  if (FLT_EVAL_METHOD != 0 || decimal.digitCount > 19 || decimal.digits > LargestExactInteger ||
      decimal.exponent < -LargestExactPower || decimal.exponent > LargestExactPower) {
    return false;
  }
  const float digits = static_cast<float>(decimal.digits);
  const float power = ExactPowersOfTen[static_cast<std::size_t>(std::abs(decimal.exponent))];
  const float magnitude = decimal.exponent < 0 ? digits / power : digits * power;
  value = negative ? -magnitude : magnitude;
  return true;
}

// The field that starts at `at` and ends at `end` or at its first comma,
// which it uses up (a field of blanks only is 0), read in the pass that
// looks for its end: the steps stop at the first byte that is no part of a
// plain number, and only a comma may stand there. Returns where the next
// field starts, or nullptr, with `value` untouched, to leave the field to
// the general reading.
[[gnu::always_inline]] inline const char* readPlainFieldAt(const char* at, const char* end, int decimals, float& value) {
  at = firstOtherThan(at, end, ' ');
  if (at == end || *at == ',') {
    value = 0.0f;
    return at == end ? end : at + 1;
  }
  const bool negative = *at == '-';
  if (negative || *at == '+') ++at;
  const char* const mantissa = at;
  const char* point = nullptr;
  DecimalValue decimal;
  for (; at != end; ++at) {
    const auto digit = static_cast<unsigned>(static_cast<unsigned char>(*at) - '0');
    if (digit < 10) {
      decimal.digits = decimal.digits * 10 + digit;
    } else if (*at == '.' && point == nullptr) {
      point = at;
    } else {
      break;
    }
  }
  const char* const mantissaEnd = at;
  decimal.digitCount = static_cast<int>(mantissaEnd - mantissa) - (point != nullptr ? 1 : 0);
  if (decimal.digitCount == 0 || decimal.digitCount > 19) return nullptr;
  at = firstOtherThan(at, end, ' ');
  const char* next = end;
  if (at != end) {
    if (*at != ',') return nullptr;
    next = at + 1;
  }
  decimal.exponent = point != nullptr ? -(mantissaEnd - point - 1) : -decimals;
  return exactFloatOf(decimal, negative, value) ? next : nullptr;
}

}  // namespace rio
