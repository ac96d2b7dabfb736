#include "recordio/edit_output.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstring>

#include "recordio/short_bytes.h"

namespace rio {
namespace {

__extension__ typedef unsigned __int128 Wide;

void fillStars(char* field, int width) { fillBytes(field, '*', static_cast<std::size_t>(std::max(width, 0))); }

void placeRightJustified(char* field, std::string_view text, int width) {
  if (static_cast<int>(text.size()) > width) {
    fillStars(field, width);
    return;
  }
  const std::size_t blanks = static_cast<std::size_t>(width) - text.size();
  fillBlanks(field, blanks);
  copyBytes(field + blanks, text.data(), text.size());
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

// " 0" .. " 9", "10" .. "99": a number below 100 right-justified in two bytes.
constexpr std::array<char, 200> BlankedPairs = [] {
  std::array<char, 200> pairs = DigitPairs;
  for (std::size_t i = 0; i < 10; ++i) pairs[2 * i] = ' ';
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

// Digits of `value`, `count` of them with leading zeros, into `to`.
template <class Unsigned>
void fixedDigits(Unsigned value, int count, char* to) {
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

// |value| = mantissa / 2^shift, the mantissa an integer below 2^24.
struct BinaryMagnitude {
  uint64_t mantissa;
  int shift;
};

// The biased exponent of a float whose mantissa, as an integer, is its value.
constexpr int IntegerMantissaExponent = 127 + 23;

BinaryMagnitude magnitudeOf(uint32_t bits) {
  const auto biasedExponent = static_cast<int>((bits >> 23) & 0xFF);
  const uint64_t fraction = bits & 0x7FFFFF;
  return {biasedExponent == 0 ? fraction : fraction | 0x800000,
          IntegerMantissaExponent - (biasedExponent == 0 ? 1 : biasedExponent)};
}

// 2^24 * 10^12 is below 2^64: one 64-bit product holds the scaled value.
constexpr int MaxShortDecimals = 12;

// mantissa / 2^shift * unit rounded to an integer, ties away from zero, for
// a short magnitude and unit = 10^decimals.
// Halving the value doubled and truncated, plus one, is the value plus one
// half, truncated.
uint64_t roundedScaled(BinaryMagnitude magnitude, uint64_t unit) {
  const uint64_t doubled = (magnitude.mantissa * unit) >> (magnitude.shift - 1);
  return (doubled + 1) >> 1;
}

// The magnitude of a finite float that is not short, rounded to `decimals`
// decimals, ties away from zero, as decimal text: the integer digits (none
// when it is below 1) and the decimals, of which those past the stored ones
// are zeros.
class RoundedDecimal {
 public:
  RoundedDecimal(BinaryMagnitude magnitude, int decimals) {
    text_[PointAt] = '.';
    if (magnitude.mantissa == 0) return;  // zero: no integer digits, and its decimals are all zeros
    if (magnitude.shift <= 0) {
      setInteger(static_cast<Wide>(magnitude.mantissa) << -magnitude.shift);
    } else {
      roundLong(magnitude.mantissa, magnitude.shift, decimals);
    }
  }

  // The integer digits, the point and the stored decimals, in one text.
  std::string_view digitsWithPoint() const {
    return {text_.data() + integerFrom_, PointAt - integerFrom_ + 1 + static_cast<std::size_t>(decimalCount_)};
  }
  std::size_t integerDigitCount() const { return PointAt - integerFrom_; }

 private:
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

[[gnu::noinline]] void editSpecial(char* field, float value, int width) {
  if (std::isnan(value)) {
    placeRightJustified(field, "NaN", width);
  } else if (value > 0) {
    placeRightJustified(field, width >= 8 ? "Infinity" : "Inf", width);
  } else {
    placeRightJustified(field, width >= 9 ? "-Infinity" : "-Inf", width);
  }
}

// The layout of an F field: the sign, a zero before the point, the integer
// digits, the point and the decimals, right-justified.
struct RealLayout {
  bool leadingZero;
  int64_t length;  // above the width when the value does not fit
};

RealLayout layoutOf(bool negative, std::size_t integerDigits, int width, int decimals) {
  // Below 1 a zero stands before the point where there is room for it, and
  // must stand where no decimal follows the point either.
  const bool belowOne = integerDigits == 0;
  RealLayout layout{belowOne && decimals == 0, 0};
  layout.length = int64_t{negative} + int64_t{layout.leadingZero} + static_cast<int64_t>(integerDigits) + 1 + decimals;
  if (belowOne && !layout.leadingZero && layout.length < width) {
    layout.leadingZero = true;
    ++layout.length;
  }
  return layout;
}

// Puts the sign and the zero before `at`, blanks before them to the field's start.
[[gnu::always_inline]] inline void placeSignAndBlanks(char* field, char* at, bool negative, bool leadingZero) {
  if (leadingZero) *--at = '0';
  if (negative) *--at = '-';
  fillBlanks(field, static_cast<std::size_t>(at - field));
}

std::size_t digitCount(uint64_t value) {
  std::size_t count = 1;
  while (count < PowersOfTen.size() && value >= PowersOfTen[count]) ++count;
  return count;
}

// The digits of `rounded`, the value scaled by 10^decimals, straight into
// a field wider than its decimals: the decimals first, from the field's end,
// and what is left of `rounded` then is the integer part, below 2^23.
template <class Unsigned>
void placeShortReal(char* field, bool negative, Unsigned rounded, int width, int decimals) {
  char* at = field + width;
  int left = decimals;
  for (; left >= 2; left -= 2) at = pushPairBefore(rounded, at);
  if (left != 0) {
    *--at = static_cast<char>('0' + static_cast<int>(rounded % 10));
    rounded /= 10;
  }
  const auto integer = static_cast<uint32_t>(rounded);
  const RealLayout layout = layoutOf(negative, integer == 0 ? 0 : digitCount(integer), width, decimals);
  if (layout.length > width) {
    fillStars(field, width);
    return;
  }
  *--at = '.';
  if (integer != 0) at = digitsBefore(integer, at);
  placeSignAndBlanks(field, at, negative, layout.leadingZero);
}

// Four digits of `value` < 10^4, the first in the lowest byte (the first in memory).
uint32_t fourDigits(uint32_t value) {
  const uint32_t high = value / 100;
  uint16_t first;
  uint16_t second;
  std::memcpy(&first, &DigitPairs[2 * high], 2);
  std::memcpy(&second, &DigitPairs[2 * (value - high * 100)], 2);
  return first | (uint32_t{second} << 16);
}

// The last eight bytes of a field of `Decimals` (1 .. 7) decimals as one
// word, the first byte in the lowest: the decimals of `fraction` <
// 10^Decimals at its end, the point before them, blanks before the point.
template <int Decimals>
uint64_t pointAndDecimals(uint32_t fraction) {
  uint64_t digits;
  if constexpr (Decimals == 1) {
    digits = uint64_t{'0' + fraction} << 56;
  } else if constexpr (Decimals <= 4) {
    digits = uint64_t{fourDigits(fraction)} << 32;
  } else {
    const uint32_t high = fraction / 10000;
    digits = fourDigits(high) | (uint64_t{fourDigits(fraction - high * 10000)} << 32);
  }
  constexpr uint64_t DecimalBytes = ~uint64_t{0} << (8 * (8 - Decimals));
  constexpr uint64_t BlankBytes = (uint64_t{1} << (8 * (7 - Decimals))) - 1;
  constexpr uint64_t PointAfterBlanks = (0x2020202020202020u & BlankBytes) | (uint64_t{'.'} << (8 * (7 - Decimals)));
  return (digits & DecimalBytes) | PointAfterBlanks;
}

// The integers that fit in a room of -5 .. 13 digits (the index less 5):
// none where the room is negative, below 10^room else.
constexpr std::array<uint64_t, 19> IntegerLimits = [] {
  std::array<uint64_t, 19> limits{};
  for (std::size_t i = 5; i < limits.size(); ++i) limits[i] = PowersOfTen[i - 5];
  return limits;
}();

// The usual F field, 4 to 15 wide, with `Decimals` (1 .. 7) decimals, of a
// normal value below 2^23 (its binary point `shift` places into the
// mantissa, 1 .. 63): its last eight bytes stored as one word and the bytes
// before them blanked, then the integer digits, the zero and the sign put
// before the point. The integer part must fit in the room that the sign,
// the point and the decimals leave.
template <int Decimals>
[[gnu::always_inline]] inline void placeNarrowReal(char* field, uint32_t bits, int shift, int width) {
  constexpr uint64_t Unit = PowersOfTen[Decimals];
  const bool negative = (bits >> 31) != 0;
  const uint64_t rounded = roundedScaled({(bits & 0x7FFFFF) | 0x800000, shift}, Unit);
  const auto integer = static_cast<uint32_t>(rounded / Unit);  // below 2^24
  const int room = width - 1 - Decimals - int{negative};  // for the integer digits
  if (integer >= IntegerLimits[static_cast<std::size_t>(room + 5)]) {
    fillStars(field, width);
    return;
  }
  const uint64_t last = pointAndDecimals<Decimals>(static_cast<uint32_t>(rounded - integer * Unit));
  char* const end = field + width;
  if (width >= 8) {
    constexpr uint64_t EightBlanks = 0x2020202020202020u;
    std::memcpy(field, &EightBlanks, 8);
    std::memcpy(end - 8, &last, 8);
  } else {  // the field is the end of `last`
    const uint64_t fieldStart = last >> (8 * (8 - width));
    const auto lastFour = static_cast<uint32_t>(last >> 32);
    std::memcpy(field, &fieldStart, 4);
    std::memcpy(end - 4, &lastFour, 4);
  }
  char* at = end - Decimals - 1;
  if (integer < 100 && room >= 2) {  // mostly: one pair, " 0" for zero
    std::memcpy(at - 2, &BlankedPairs[2 * integer], 2);
    at -= integer >= 10 ? 2 : 1;
  } else if (integer != 0) {
    at = digitsBefore(integer, at);
  } else if (room > 0) {  // the zero before the point, where there is room for it
    *--at = '0';
  }
  if (negative) *--at = '-';
}

// A short value in any field: the rounded value scaled by 10^decimals fits
// in 64 bits, in 32 bits mostly, where a division by 100 costs less.
void editShortReal(char* field, bool negative, BinaryMagnitude magnitude, int width, int decimals) {
  if (decimals >= width) {  // no room for the point and the decimals
    fillStars(field, width);
    return;
  }
  const uint64_t rounded = roundedScaled(magnitude, PowersOfTen[static_cast<std::size_t>(decimals)]);
  if (rounded <= UINT32_MAX) {
    placeShortReal(field, negative, static_cast<uint32_t>(rounded), width, decimals);
  } else {
    placeShortReal(field, negative, rounded, width, decimals);
  }
}

// Kept out of line, so that the short case needs few registers.
[[gnu::noinline]] void editLongReal(char* field, bool negative, BinaryMagnitude magnitude, int width, int decimals) {
  const RoundedDecimal rounded(magnitude, decimals);
  const RealLayout layout = layoutOf(negative, rounded.integerDigitCount(), width, decimals);
  if (layout.length > width) {
    fillStars(field, width);
    return;
  }
  // The digits stand at the field's end; the decimals past the stored ones are zeros.
  const std::string_view digits = rounded.digitsWithPoint();
  char* const end = field + width;
  char* at = end - layout.length + int64_t{negative} + int64_t{layout.leadingZero};
  std::copy(digits.begin(), digits.end(), at);
  std::fill(at + digits.size(), end, '0');
  placeSignAndBlanks(field, at, negative, layout.leadingZero);
}

// Every F field but the narrow usual ones: wide fields, zeros, many or no
// decimals, large, subnormal and special values.
[[gnu::noinline]] void editOtherReal(char* field, float value, int width, int decimals) {
  const auto bits = std::bit_cast<uint32_t>(value);
  const bool negative = (bits >> 31) != 0;
  const auto biasedExponent = static_cast<int>((bits >> 23) & 0xFF);
  // The usual value: normal, with its binary point 1 to 63 places into the
  // mantissa. Zero rounds as any such value does.
  const int shift = IntegerMantissaExponent - biasedExponent;
  const bool usual = shift >= 1 && shift <= 63;
  if (decimals <= MaxShortDecimals && (usual || (bits << 1) == 0)) {
    const BinaryMagnitude magnitude{usual ? (bits & 0x7FFFFF) | 0x800000 : 0, usual ? shift : 1};
    editShortReal(field, negative, magnitude, width, decimals);
    return;
  }
  if (biasedExponent == 0xFF) {
    editSpecial(field, value, width);
  } else {
    editLongReal(field, negative, magnitudeOf(bits), width, decimals);
  }
}

}  // namespace

void editInteger(char* field, int32_t value, int width) {
  const bool negative = value < 0;
  if (static_cast<uint32_t>(value) + 99u < 199u && width >= 2 + int{negative}) {  // mostly: one pair
    const auto magnitude = static_cast<uint32_t>(negative ? -value : value);
    char* const end = field + width;
    fillBlanks(field, static_cast<std::size_t>(width - 2));
    std::memcpy(end - 2, &BlankedPairs[2 * magnitude], 2);
    if (negative) end[magnitude >= 10 ? -3 : -2] = '-';
    return;
  }
  std::array<char, 24> buffer;  // only the digits set are read
  const auto magnitude = static_cast<uint64_t>(value < 0 ? -static_cast<int64_t>(value) : value);
  char* const end = buffer.data() + buffer.size();
  char* at = digitsBefore(magnitude, end);
  if (value < 0) *--at = '-';
  placeRightJustified(field, std::string_view(at, static_cast<std::size_t>(end - at)), width);
}

// The fields of the reports take the first way: a normal value below 2^23,
// 1 to 7 decimals and a width of 4 to 15; the rest is kept out of line, so
// that this way needs few registers.
void editReal(char* field, float value, int width, int decimals) {
  const auto bits = std::bit_cast<uint32_t>(value);
  const int shift = IntegerMantissaExponent - static_cast<int>((bits >> 23) & 0xFF);
  if (static_cast<unsigned>(shift - 1) < 63u && static_cast<unsigned>(width - 4) < 12u) {
    switch (decimals) {
      case 1: return placeNarrowReal<1>(field, bits, shift, width);
      case 2: return placeNarrowReal<2>(field, bits, shift, width);
      case 3: return placeNarrowReal<3>(field, bits, shift, width);
      case 4: return placeNarrowReal<4>(field, bits, shift, width);
      case 5: return placeNarrowReal<5>(field, bits, shift, width);
      case 6: return placeNarrowReal<6>(field, bits, shift, width);
      case 7: return placeNarrowReal<7>(field, bits, shift, width);
      default: break;
    }
  }
  editOtherReal(field, value, width, decimals);
}

void editText(char* field, std::string_view text, int width) {
  if (text.size() >= static_cast<std::size_t>(width)) {
    copyBytes(field, text.data(), static_cast<std::size_t>(width));
  } else {
    placeRightJustified(field, text, width);
  }
}

}  // namespace rio
