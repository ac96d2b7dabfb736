#include "recordio/edit_output.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>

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

// "00" .. "99": the digits are made two at a time, from one division by 100.
constexpr std::array<char, 200> DigitPairs = [] {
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
  *--at = DigitPairs[pair + 1];
  *--at = DigitPairs[pair];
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

// Digits of `value`, `count` of them with leading zeros, into `to`.
void fixedDigits(uint64_t value, int count, char* to) {
  char* at = to + count;
  for (; at - to >= 2;) at = pushPairBefore(value, at);
  if (at != to) *--at = static_cast<char>('0' + value % 10);
}

// 10^0 .. 10^19, all that 64 bits hold.
constexpr std::array<uint64_t, 20> PowersOfTen = [] {
  std::array<uint64_t, 20> powers{};
  uint64_t power = 1;
  for (uint64_t& p : powers) {
    p = power;
    power *= 10;
  }
  return powers;
}();

// The magnitude of a finite float rounded to `decimals` decimals, ties away
// from zero, as decimal text: the integer digits (none when it is below 1)
// and the decimals, of which those past the stored ones are zeros.
class RoundedDecimal {
 public:
  RoundedDecimal(float value, int decimals) {
    text_[PointAt] = '.';
    // |value| = mantissa * 2^binaryExponent, the mantissa an integer below 2^24.
    const auto bits = std::bit_cast<uint32_t>(value);
    const auto biasedExponent = static_cast<int>((bits >> 23) & 0xFF);
    const uint64_t fraction = bits & 0x7FFFFF;
    const uint64_t mantissa = biasedExponent == 0 ? fraction : fraction | 0x800000;
    const int binaryExponent = (biasedExponent == 0 ? 1 : biasedExponent) - 127 - 23;
    if (mantissa == 0) return;  // zero: no integer digits, and its decimals are all zeros
    if (binaryExponent >= 0) {
      setInteger(static_cast<Wide>(mantissa) << binaryExponent);
    } else if (-binaryExponent < 64 && decimals <= MaxShortDecimals) {
      roundShort(mantissa, -binaryExponent, decimals);
    } else {
      roundLong(mantissa, -binaryExponent, decimals);
    }
  }

  // The integer digits, the point and the stored decimals, in one text.
  std::string_view digitsWithPoint() const {
    return {text_.data() + integerFrom_, PointAt - integerFrom_ + 1 + static_cast<std::size_t>(decimalCount_)};
  }
  std::size_t integerDigitCount() const { return PointAt - integerFrom_; }

 private:
  // 2^24 * 10^12 is below 2^64: one 64-bit product holds the scaled value.
  static constexpr int MaxShortDecimals = 12;
  // The binary fraction of a float has at most 24 + 149 places.
  static constexpr int MaxFractionBits = 24 + 149;

  template <class Unsigned>
  void setIntegerDigits(Unsigned value) {
    integerFrom_ = static_cast<std::size_t>(digitsBefore(value, text_.data() + PointAt) - text_.data());
  }
  void setInteger(uint64_t value) {
    if (value != 0) setIntegerDigits(value);
  }
  void setInteger(Wide value) {
    if (value <= UINT64_MAX) {
      setInteger(static_cast<uint64_t>(value));
    } else {
      setIntegerDigits(value);
    }
  }
  char* decimals() { return text_.data() + PointAt + 1; }

  // mantissa / 2^shift * 10^decimals in 64 bits, with shift < 64.
  void roundShort(uint64_t mantissa, int shift, int decimals) {
    const uint64_t unit = PowersOfTen[static_cast<std::size_t>(decimals)];
    const uint64_t scaled = mantissa * unit;
    uint64_t rounded = scaled >> shift;
    const uint64_t remainder = scaled - (rounded << shift);
    if (remainder >= uint64_t{1} << (shift - 1)) ++rounded;
    setInteger(rounded / unit);
    fixedDigits(rounded % unit, decimals, this->decimals());
    decimalCount_ = decimals;
  }

  // Digit by digit from the exact binary fraction: it has `shift` decimal
  // places, so the digits past them are zeros.
  void roundLong(uint64_t mantissa, int shift, int decimals) {
    uint64_t integer = shift < 64 ? mantissa >> shift : 0;
    BinaryFraction fraction(shift < 64 ? mantissa & ((uint64_t{1} << shift) - 1) : mantissa, shift);
    decimalCount_ = std::min(decimals, shift);
    for (int i = 0; i < decimalCount_; ++i) this->decimals()[i] = fraction.nextDigit();
    if (decimals < shift && fraction.atLeastHalf() && carryIntoDecimals()) ++integer;
    setInteger(integer);
  }

  // Adds one unit in the last stored decimal; true when it carries out.
  bool carryIntoDecimals() {
    for (int i = decimalCount_ - 1; i >= 0; --i) {
      char& digit = decimals()[i];
      if (digit != '9') {
        ++digit;
        return false;
      }
      digit = '0';
    }
    return true;
  }

  // value / 2^bits with value < 2^bits, in 32-bit limbs, lowest first.
  class BinaryFraction {
   public:
    BinaryFraction(uint64_t value, int bits) : bits_(bits) {
      limbs_[0] = static_cast<uint32_t>(value);
      limbs_[1] = static_cast<uint32_t>(value >> 32);
    }
    // Multiplies by ten and takes off the integer digit.
    char nextDigit() {
      uint64_t carry = 0;
      for (uint32_t& limb : limbs_) {
        const uint64_t product = uint64_t{limb} * 10 + carry;
        limb = static_cast<uint32_t>(product);
        carry = product >> 32;
      }
      const int digit = static_cast<int>(bitsFrom(bits_, 4));
      clearFrom(bits_);
      return static_cast<char>('0' + digit);
    }
    bool atLeastHalf() const { return bitsFrom(bits_ - 1, 1) != 0; }

   private:
    uint32_t bitsFrom(int bit, int count) const {
      uint32_t result = 0;
      for (int i = count - 1; i >= 0; --i) result = (result << 1) | bitAt(bit + i);
      return result;
    }
    uint32_t bitAt(int bit) const { return (limbs_[static_cast<std::size_t>(bit / 32)] >> (bit % 32)) & 1u; }
    void clearFrom(int bit) {
      std::size_t limb = static_cast<std::size_t>(bit / 32);
      limbs_[limb] &= (uint32_t{1} << (bit % 32)) - 1;
      for (++limb; limb < limbs_.size(); ++limb) limbs_[limb] = 0;
    }

    int bits_;
    std::array<uint32_t, (MaxFractionBits + 4) / 32 + 1> limbs_{};
  };

  // The integer digits end at the point and the decimals follow it. Not
  // filled ahead: only the digits set are ever read.
  static constexpr std::size_t PointAt = 48;
  std::array<char, PointAt + 1 + MaxFractionBits> text_;
  std::size_t integerFrom_ = PointAt;
  int decimalCount_ = 0;
};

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
  std::array<char, 24> buffer;  // only the digits set are read
  const auto magnitude = static_cast<uint64_t>(value < 0 ? -static_cast<int64_t>(value) : value);
  char* const end = buffer.data() + buffer.size();
  char* at = digitsBefore(magnitude, end);
  if (value < 0) *--at = '-';
  appendRightJustified(out, std::string_view(at, static_cast<std::size_t>(end - at)), width);
}

void editReal(std::string& out, float value, int width, int decimals) {
  if (!std::isfinite(value)) {
    editSpecial(out, value, width);
    return;
  }
  const RoundedDecimal rounded(value, decimals);
  const std::string_view digits = rounded.digitsWithPoint();
  const bool negative = std::signbit(value);
  // Below 1 a zero stands before the point where there is room for it, and
  // must stand where no decimal follows the point either.
  const bool belowOne = rounded.integerDigitCount() == 0;
  bool leadingZero = belowOne && decimals == 0;
  int64_t length =
      int64_t{negative} + int64_t{leadingZero} + static_cast<int64_t>(rounded.integerDigitCount()) + 1 + decimals;
  if (length > width) {
    appendRepeated(out, '*', width);
    return;
  }
  if (belowOne && !leadingZero && length < width) {
    leadingZero = true;
    ++length;
  }
  // The field is made blank at once and its digits are placed at its end.
  const std::size_t from = out.size();
  out.resize(from + static_cast<std::size_t>(width), ' ');
  char* const end = out.data() + out.size();
  char* at = end - length;
  if (negative) *at++ = '-';
  if (leadingZero) *at++ = '0';
  at = std::copy(digits.begin(), digits.end(), at);
  std::fill(at, end, '0');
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
