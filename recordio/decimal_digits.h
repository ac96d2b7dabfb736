#pragma once

// Decimal digits of whole numbers, made two at a time from the last: one
// division by 100 for each pair.

#include <array>
#include <cstddef>
#include <cstring>

namespace rio {

// "00" .. "99": the digits are made two at a time, from one division by 100.
inline constexpr std::array<char, 200> DigitPairs = [] {
  std::array<char, 200> pairs{};
  for (std::size_t i = 0; i < 100; ++i) {
    pairs[2 * i] = static_cast<char>('0' + i / 10);
    pairs[2 * i + 1] = static_cast<char>('0' + i % 10);
  }
  return pairs;
}();

// Puts the two last digits of `value` before `at` and takes them off `value`.
template <class Unsigned>
char* pushPairBefore(Unsigned& value, char* at) {
  const auto pair = 2 * static_cast<std::size_t>(value % 100);
  value /= 100;
  at -= 2;
  std::memcpy(at, &DigitPairs[pair], 2);
  return at;
}

// Decimal digits of `value` placed before `end`; returns where they begin.
template <class Unsigned>
char* digitsBefore(Unsigned value, char* end) {
  char* at = end;
  while (value >= 100) at = pushPairBefore(value, at);
  if (value >= 10) {
    at = pushPairBefore(value, at);
  } else {
    *--at = static_cast<char>('0' + static_cast<int>(value));
  }
  return at;
}

}  // namespace rio
