#include "recordio/edit_output.h"

#include <array>
#include <cmath>
#include <cstring>

namespace rio {
namespace {

__extension__ typedef unsigned __int128 Wide;

void appendRepeated(std::string& out, char c, int count) {
  if (count > 0) out.append(static_cast<std::size_t>(count), c);
}

void appendRightJustified(std::string& out, std::string_view text, int width) {
  if (static_cast<int>(text.size()) > width) {
    appendRepeated(out, '*', width);
    return;
  }
  appendRepeated(out, ' ', width - static_cast<int>(text.size()));
  out.append(text);
}

// Decimal digits of `value` into the end of `buffer`; returns the first used index.
template <std::size_t N>
std::size_t digitsOf(Wide value, std::array<char, N>& buffer) {
  std::size_t at = N;
  do {
    buffer[--at] = static_cast<char>('0' + static_cast<int>(value % 10));
    value /= 10;
  } while (value != 0);
  return at;
}

Wide powerOfTen(int exponent) {
  Wide result = 1;
  for (int i = 0; i < exponent; ++i) result *= 10;
  return result;
}

// |value| * 10^decimals rounded to an integer, halfway cases away from zero,
// computed from the exact binary value. |value| < 1e20, decimals <= 18.
Wide scaledMagnitude(float value, int decimals) {
  int exponent = 0;
  const float fraction = std::frexp(std::fabs(value), &exponent);
  // |value| = mantissa * 2^(exponent - 24), mantissa an integer below 2^24.
  const auto mantissa = static_cast<Wide>(std::ldexp(fraction, 24));
  const int binaryExponent = exponent - 24;
  const Wide scale = powerOfTen(decimals);
  if (binaryExponent >= 0) return (mantissa << binaryExponent) * scale;
  const int shift = -binaryExponent;
  if (shift > 120) return 0;  // far below any printable decimal
  const Wide numerator = mantissa * scale;
  const Wide quotient = numerator >> shift;
  const Wide remainder = numerator - (quotient << shift);
  const Wide half = static_cast<Wide>(1) << (shift - 1);
  return remainder >= half ? quotient + 1 : quotient;
}

void editSpecial(std::string& out, float value, int width) {
  if (std::isnan(value)) {
    appendRightJustified(out, "NaN", width);
  } else if (value > 0) {
    appendRightJustified(out, width >= 8 ? "Infinity" : "Inf", width);
  } else {
    appendRightJustified(out, width >= 9 ? "-Infinity" : "-Inf", width);
  }
}

}  // namespace

void editInteger(std::string& out, int32_t value, int width) {
  std::array<char, 24> buffer{};
  const auto magnitude = static_cast<Wide>(value < 0 ? -static_cast<int64_t>(value) : value);
  std::size_t at = digitsOf(magnitude, buffer);
  if (value < 0) buffer[--at] = '-';
  appendRightJustified(out, std::string_view(buffer.data() + at, buffer.size() - at), width);
}

void editReal(std::string& out, float value, int width, int decimals) {
  if (!std::isfinite(value)) {
    editSpecial(out, value, width);
    return;
  }
  if (std::fabs(value) >= 1e20f) {
    appendRepeated(out, '*', width);
    return;
  }
  std::array<char, 48> digits{};
  const std::size_t first = digitsOf(scaledMagnitude(value, decimals), digits);
  const auto count = static_cast<int>(digits.size() - first);
  const char* digitText = digits.data() + first;
  const int integerDigits = count > decimals ? count - decimals : 0;

  std::array<char, 64> text{};
  int length = 0;
  if (std::signbit(value)) text[length++] = '-';
  const int leadingZeroAt = length;
  std::memcpy(text.data() + length, digitText, static_cast<std::size_t>(integerDigits));
  length += integerDigits;
  text[length++] = '.';
  for (int i = 0; i < decimals - count; ++i) text[length++] = '0';
  const int fractionFrom = integerDigits;
  std::memcpy(text.data() + length, digitText + fractionFrom, static_cast<std::size_t>(count - fractionFrom));
  length += count - fractionFrom;

  if (length > width) {
    appendRepeated(out, '*', width);
    return;
  }
  if (integerDigits == 0 && length < width) {
    std::memmove(text.data() + leadingZeroAt + 1, text.data() + leadingZeroAt,
                 static_cast<std::size_t>(length - leadingZeroAt));
    text[leadingZeroAt] = '0';
    ++length;
  }
  appendRightJustified(out, std::string_view(text.data(), static_cast<std::size_t>(length)), width);
}

void editText(std::string& out, std::string_view text, int width) {
  if (width <= 0) {
    out.append(text);
  } else if (static_cast<int>(text.size()) >= width) {
    out.append(text.substr(0, static_cast<std::size_t>(width)));
  } else {
    appendRepeated(out, ' ', width - static_cast<int>(text.size()));
    out.append(text);
  }
}

}  // namespace rio
