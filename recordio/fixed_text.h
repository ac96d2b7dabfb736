#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <string_view>
#include <type_traits>

#include "recordio/byte_scan.h"

namespace rio {

// The text without its trailing blanks.
constexpr std::string_view withoutTrailingBlanks(std::string_view text) {
  if (!std::is_constant_evaluated() && !text.empty()) {
    const char* const end = endWithout(text.data(), text.data() + text.size(), ' ');
    return text.substr(0, static_cast<std::size_t>(end - text.data()));
  }
  std::size_t n = text.size();
  while (n > 0 && text[n - 1] == ' ') --n;
  return text.substr(0, n);
}

// A fixed-length text field padded with blanks. Texts are compared and
// measured with their trailing blanks ignored; bytes are code page 437.
template <std::size_t N>
struct FixedText {
  static constexpr std::size_t length = N;
  std::array<char, N> bytes;

  constexpr FixedText() { bytes.fill(' '); }
  constexpr FixedText(std::string_view text) { assign(text); }  // NOLINT: implicit on purpose

  // Left-justified copy, cut to N characters, padded with blanks.
  constexpr void assign(std::string_view text) {
    bytes.fill(' ');
    std::copy_n(text.begin(), std::min(text.size(), N), bytes.begin());
  }

  constexpr std::string_view view() const { return {bytes.data(), N}; }
  std::string_view trimmed() const { return withoutTrailingBlanks(view()); }
  std::size_t trimmedLength() const { return trimmed().size(); }
  char* data() { return bytes.data(); }
  const char* data() const { return bytes.data(); }

  // Equality of the whole field, as two fixed texts of this length compare.
  bool operator==(const FixedText& other) const { return bytes == other.bytes; }
  // Equality with a text: trailing blanks on either side are not significant.
  bool operator==(std::string_view text) const { return trimmed() == withoutTrailingBlanks(text); }
};

}  // namespace rio
