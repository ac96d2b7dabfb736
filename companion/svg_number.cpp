#include "companion/svg_number.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string_view>

#include "recordio/decimal_digits.h"
#include "recordio/fast_paths.h"

namespace torvela::datos {
namespace {

constexpr std::array<double, 4> DecimalScales{1, 10, 100, 1000};

// std::to_chars with a precision, a zero without its minus sign.
char* exactNumber(char* at, char* limit, double value, int decimals) {
  if (!std::isfinite(value)) value = 0;
  char* const end = std::to_chars(at, limit, value, std::chars_format::fixed, decimals).ptr;
  if (*at == '-' &&
      std::string_view(at, static_cast<std::size_t>(end - at)).find_first_not_of("-0.") == std::string_view::npos) {
    std::memmove(at, at + 1, static_cast<std::size_t>(end - at - 1));
    return end - 1;
  }
  return end;
}

char* writePair(char* at, std::uint64_t pair) {
  std::memcpy(at, &rio::DigitPairs[static_cast<std::size_t>(2 * pair)], 2);
  return at + 2;
}

// The decimal digits of `whole`, below 10^16.
char* writeWhole(char* at, std::uint64_t whole) {
  // Most numbers of a drawing are below 1000: written straight.
  if (whole < 10) {
    *at = static_cast<char>('0' + whole);
    return at + 1;
  }
  if (whole < 100) return writePair(at, whole);
  if (whole < 1000) {
    *at = static_cast<char>('0' + whole / 100);
    return writePair(at + 1, whole % 100);
  }
  char digits[16];
  char* const end = digits + sizeof digits;
  const char* first = rio::digitsBefore(whole, end);
  std::memcpy(at, first, static_cast<std::size_t>(end - first));
  return at + (end - first);
}

// The value scaled to a whole number of its last place, its digits written
// two at a time: a fraction of the cost of the formatting with a precision
// (the drawing's numbers took a third of --svg that way). Where the scaled
// value lies too near a half to tell how the exact value rounds, or is too
// large for the integer (a NaN or an infinity too), the caller writes it
// the exact way.
char* shortNumber(char* at, double value, int decimals) {
  if (decimals < 0 || static_cast<std::size_t>(decimals) >= DecimalScales.size()) return nullptr;
  const double scaled = std::fabs(value) * DecimalScales[static_cast<std::size_t>(decimals)];
  if (!(scaled < 0x1p52)) return nullptr;
  // Below 2^52 and not negative, the conversion truncates as floor does.
  const double fraction = scaled - static_cast<double>(static_cast<std::int64_t>(scaled));
  if (std::fabs(fraction - 0.5) <= 4 * std::numeric_limits<double>::epsilon() * scaled) return nullptr;
  const auto units = static_cast<std::uint64_t>(static_cast<std::int64_t>(scaled + 0.5));
  if (value < 0 && units != 0) *at++ = '-';
  switch (decimals) {
    case 0:
      return writeWhole(at, units);
    case 1:
      at = writeWhole(at, units / 10);
      at[0] = '.';
      at[1] = static_cast<char>('0' + units % 10);
      return at + 2;
    case 2:
      at = writeWhole(at, units / 100);
      *at = '.';
      return writePair(at + 1, units % 100);
    default:
      at = writeWhole(at, units / 1000);
      at[0] = '.';
      at[1] = static_cast<char>('0' + units % 1000 / 100);
      return writePair(at + 2, units % 100);
  }
}

}  // namespace

char* writeNumber(char* at, double value, int decimals) {
  // Fast path: 211 K of the 283 K instructions of a drawing, against std::to_chars with a precision.
  if (!TORVELA_PLAIN) {
    if (char* end = shortNumber(at, value, decimals)) return end;
  }
  return exactNumber(at, at + NumberRoom, value, decimals);
}

void appendExactNumber(std::string& out, double value, int decimals) {
  char buffer[400];
  out.append(buffer, exactNumber(buffer, buffer + sizeof buffer, value, decimals));
}

void appendNumber(std::string& out, double value, int decimals) {
  if (decimals < 0 || static_cast<std::size_t>(decimals) >= DecimalScales.size()) {
    return appendExactNumber(out, value, decimals);
  }
  char buffer[NumberRoom];
  out.append(buffer, writeNumber(buffer, value, decimals));
}

}  // namespace torvela::datos
