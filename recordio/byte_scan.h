#pragma once

// Searches of a short text for one byte value, eight bytes at a time where
// the machine is little-endian (the first byte of a word is its lowest).

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace rio {

namespace byte_scan {

inline constexpr uint64_t EachByte = 0x0101010101010101;
inline constexpr bool ByWords = std::endian::native == std::endian::little;

inline uint64_t wordAt(const char* at) {
  uint64_t word = 0;
  std::memcpy(&word, at, sizeof word);
  return word;
}

// The word with every byte equal to `c` made 0.
inline uint64_t zeroWhereEqual(const char* at, char c) {
  return wordAt(at) ^ (EachByte * static_cast<unsigned char>(c));
}

}  // namespace byte_scan

// The first byte of [at, end) that is not `c`; `end` when there is none.
inline const char* firstOtherThan(const char* at, const char* end, char c) {
  using namespace byte_scan;
  if constexpr (ByWords) {
    for (; end - at >= 8; at += 8) {
      const uint64_t differing = zeroWhereEqual(at, c);
      if (differing != 0) return at + std::countr_zero(differing) / 8;
    }
  }
  while (at != end && *at == c) ++at;
  return at;
}

// The end of [at, end) once the bytes `c` at its end are taken off: `at`
// when every byte is `c`.
inline const char* endWithout(const char* at, const char* end, char c) {
  using namespace byte_scan;
  if constexpr (ByWords) {
    for (; end - at >= 8; end -= 8) {
      const uint64_t differing = zeroWhereEqual(end - 8, c);
      if (differing != 0) return end - std::countl_zero(differing) / 8;
    }
  }
  while (end != at && end[-1] == c) --end;
  return end;
}

// The first byte of [at, end) that is `c`; `end` when there is none. The
// lowest byte that the test marks is always a zero byte: a false mark only
// arises from a borrow out of a zero byte below it.
inline const char* firstOf(const char* at, const char* end, char c) {
  using namespace byte_scan;
  if constexpr (ByWords) {
    for (; end - at >= 8; at += 8) {
      const uint64_t word = zeroWhereEqual(at, c);
      const uint64_t zeroBytes = (word - EachByte) & ~word & (EachByte << 7);
      if (zeroBytes != 0) return at + std::countr_zero(zeroBytes) / 8;
    }
  }
  while (at != end && *at != c) ++at;
  return at;
}

// The first byte of [at, end) that is LF or CR; `end` when there is none.
// Sixteen bytes at a time where the machine compares them so.
inline const char* firstLineEnd(const char* at, const char* end) {
#if defined(__SSE2__)
  const __m128i lf = _mm_set1_epi8('\n');
  const __m128i cr = _mm_set1_epi8('\r');
  for (std::size_t blocks = static_cast<std::size_t>(end - at) / 16; blocks != 0; --blocks, at += 16) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
    const int marks = _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(bytes, lf), _mm_cmpeq_epi8(bytes, cr)));
    if (marks != 0) return at + std::countr_zero(static_cast<unsigned>(marks));
  }
#endif
  while (at != end && *at != '\n' && *at != '\r') ++at;
  return at;
}

}  // namespace rio
