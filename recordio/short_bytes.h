#pragma once

// Copies and fills of a few bytes, inlined: the fields and literals of a
// record are mostly shorter than 16 bytes, where a call of the C library
// costs more than the copy itself. Source and destination never overlap.

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace rio {

inline void copyBytes(char* to, const char* from, std::size_t count) {
  if (count > 16) {
    std::memcpy(to, from, count);
  } else if (count >= 8) {
    std::memcpy(to, from, 8);
    std::memcpy(to + count - 8, from + count - 8, 8);
  } else if (count >= 4) {
    std::memcpy(to, from, 4);
    std::memcpy(to + count - 4, from + count - 4, 4);
  } else if (count > 0) {
    to[0] = from[0];
    to[count / 2] = from[count / 2];
    to[count - 1] = from[count - 1];
  }
}

inline void fillBytes(char* to, char c, std::size_t count) {
  if (count > 32) {
    std::memset(to, c, count);
    return;
  }
  const uint64_t eight = 0x0101010101010101u * static_cast<unsigned char>(c);
  if (count >= 8) {
    for (std::size_t at = 0; at + 8 < count; at += 8) std::memcpy(to + at, &eight, 8);
    std::memcpy(to + count - 8, &eight, 8);
  } else if (count >= 4) {
    std::memcpy(to, &eight, 4);
    std::memcpy(to + count - 4, &eight, 4);
  } else if (count > 0) {
    to[0] = c;
    to[count / 2] = c;
    to[count - 1] = c;
  }
}

inline void fillBlanks(char* to, std::size_t count) { fillBytes(to, ' ', count); }

}  // namespace rio
