#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace torvela {

// A short text kept in a table itself rather than behind a pointer: a table
// of pointers is relocated by the loader at every start, while one of these
// stays in the read-only data of the program file. Up to N bytes, given as
// a literal when the program is compiled.
template <std::size_t N>
class InlineText {
 public:
  template <std::size_t M>
  requires(M <= N + 1) consteval InlineText(const char (&text)[M])  // NOLINT: implicit on purpose
      : size_(static_cast<std::uint8_t>(M - 1)) {
    for (std::size_t k = 0; k + 1 < M; ++k) bytes_[k] = text[k];
  }

  constexpr std::string_view view() const { return {bytes_.data(), size_}; }
  constexpr bool operator==(const InlineText&) const = default;

 private:
  static_assert(N <= UINT8_MAX);
  std::array<char, N> bytes_{};
  std::uint8_t size_ = 0;
};

}  // namespace torvela
