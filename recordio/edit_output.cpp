#include "recordio/edit_output.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstring>

#include "recordio/decimal_digits.h"
#include "recordio/fast_paths.h"
#include "recordio/short_bytes.h"

namespace rio {
namespace {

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

// " 0" .. " 9", "10" .. "99": a number below 100 right-justified in two bytes.
constexpr std::array<char, 200> BlankedPairs = [] {
  std::array<char, 200> pairs = DigitPairs;
  for (std::size_t i = 0; i < 10; ++i) pairs[2 * i] = ' ';
  return pairs;
}();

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
      setLargeInteger(magnitude.mantissa, -magnitude.shift);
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
  // mantissa * 2^exponent, an integer of at most 24 + 104 bits, in 32-bit
  // limbs (lowest first), divided by ten for each digit.
  void setLargeInteger(uint64_t mantissa, int exponent) {
    std::array<uint32_t, 5> limbs{};
    const uint64_t shifted = mantissa << (exponent % 32);
    const auto lowest = static_cast<std::size_t>(exponent / 32);
    limbs[lowest] = static_cast<uint32_t>(shifted);
    limbs[lowest + 1] = static_cast<uint32_t>(shifted >> 32);
    char* at = text_.data() + PointAt;
    while (std::any_of(limbs.begin(), limbs.end(), [](uint32_t limb) { return limb != 0; })) {
      uint64_t remainder = 0;
      for (auto limb = limbs.rbegin(); limb != limbs.rend(); ++limb) {
        const uint64_t part = (remainder << 32) | *limb;
        *limb = static_cast<uint32_t>(part / 10);
        remainder = part % 10;
      }
      *--at = static_cast<char>('0' + remainder);
    }
    integerFrom_ = static_cast<std::size_t>(at - text_.data());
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

// Every F field but the usual ones (see placeUsualReal): fields narrower
// than 4 or wider than 16, no or many decimals, large, special values, and
// the usual values whose text does not fit in the field's last eight bytes.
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

// The usual F field: 1 to 6 decimals, 4 to 16 wide, a value whose integer
// part rounds below 1000 (below 100 where negative). Its text (the sign, the
// integer digits, the point and the decimals) fits mostly in the field's
// last eight bytes: they are made as one word, the first byte in the lowest,
// and stored with the blanks before them. What does not fit there, or in the
// field, goes the other way, which also puts the stars and takes the zero
// before the point away where it alone does not fit.

// The words are laid out first byte lowest: elsewhere every field goes the other way.
constexpr bool UsualFieldsAsWords = std::endian::native == std::endian::little;

constexpr uint64_t EightBlanks = 0x2020202020202020u;

// The integers below the usual limit with their sign, as the text before
// the decimals: right-justified in three bytes and the point, the first in
// the lowest; index 2 * integer + (1 when negative). "  0.", " -0.",
// "999.", "-99."; 0 where the text needs four bytes ("-100" on).
constexpr int UsualIntegerLimit = 1000;
constexpr std::array<uint32_t, 2 * UsualIntegerLimit> IntegerPointTexts = [] {
  std::array<uint32_t, 2 * UsualIntegerLimit> texts{};
  for (std::size_t integer = 0; integer < UsualIntegerLimit; ++integer) {
    for (std::size_t negative = 0; negative < 2; ++negative) {
      if (negative != 0 && integer >= 100) continue;
      std::array<char, 4> text{' ', ' ', ' ', '.'};
      std::size_t at = 3;
      std::size_t rest = integer;
      do {
        text[--at] = static_cast<char>('0' + rest % 10);
        rest /= 10;
      } while (rest != 0);
      if (negative != 0) text[--at] = '-';
      uint32_t word = 0;
      for (std::size_t i = 0; i < text.size(); ++i) word |= uint32_t{static_cast<unsigned char>(text[i])} << (8 * i);
      texts[2 * integer + negative] = word;
    }
  }
  return texts;
}();

// value / Divisor for a value below Limit, by one multiplication whose
// factor fits in 31 bits: with m = ceil(2^k / d) and e = m d - 2^k, the
// quotient is exact where value * e < 2^k.
template <uint64_t Divisor, uint64_t Limit>
constexpr uint32_t quotientBelow(uint64_t value) {
  constexpr int Shift = [] {
    int shift = 0;
    while (((uint64_t{1} << (shift + 1)) + Divisor - 1) / Divisor < (uint64_t{1} << 31)) ++shift;
    return shift;
  }();
  constexpr uint64_t Factor = ((uint64_t{1} << Shift) + Divisor - 1) / Divisor;
  static_assert((Limit - 1) * (Factor * Divisor - (uint64_t{1} << Shift)) < (uint64_t{1} << Shift));
  return static_cast<uint32_t>((value * Factor) >> Shift);
}

// "00" .. "99" as words placed at byte 2, 4 or 6 of a word whose first byte
// is the lowest: the digits of a field's last eight bytes without shifts.
// Index [byte / 2 - 1][pair].
constexpr std::array<std::array<uint64_t, 100>, 3> PlacedDigitPairs = [] {
  std::array<std::array<uint64_t, 100>, 3> placed{};
  for (std::size_t at = 0; at < placed.size(); ++at) {
    for (std::size_t i = 0; i < 100; ++i) {
      const uint64_t pair = static_cast<unsigned char>(DigitPairs[2 * i]) |
                            (uint64_t{static_cast<unsigned char>(DigitPairs[2 * i + 1])} << 8);
      placed[at][i] = pair << (16 * (at + 1));
    }
  }
  return placed;
}();

// The `Count` (1 .. 6) digits of `value` < 10^Count, with leading zeros,
// placed from byte `At` (2 .. 7) on, the last at most at byte 7.
template <int Count, int At>
uint64_t placedDigits(uint32_t value) {
  static_assert(At >= 2 && At + Count <= 8);
  if constexpr (Count == 1) {
    return uint64_t{'0' + value} << (8 * At);
  } else if constexpr (Count == 2 && At % 2 == 0) {
    return PlacedDigitPairs[At / 2 - 1][value];
  } else {
    constexpr int Low = Count <= 4 ? 2 : 4;  // the last digits, split off by one division
    constexpr uint64_t Split = Low == 2 ? 100 : 10000;
    const uint32_t high = quotientBelow<Split, PowersOfTen[Count]>(value);
    return placedDigits<Count - Low, At>(high) | placedDigits<Low, At + Count - Low>(value - static_cast<uint32_t>(high * Split));
  }
}

// The least float whose magnitude rounds to the usual limit at `Decimals`
// decimals: the bits of the magnitudes below it compare below it.
template <int Decimals>
constexpr uint32_t usualMagnitudeBound() {
  const double unit = static_cast<double>(PowersOfTen[Decimals]);
  const auto roundsToLimit = [unit](uint32_t bits) {
    return 2 * static_cast<double>(std::bit_cast<float>(bits)) * unit >= 2 * UsualIntegerLimit * unit - 1;
  };
  uint32_t bits = std::bit_cast<uint32_t>(static_cast<float>(UsualIntegerLimit));
  while (roundsToLimit(bits - 1)) --bits;
  return bits;
}

// The usual field, or false with nothing written where the value or the
// field is not usual. The magnitude times 2 * 10^Decimals is exact in a
// double (24 significant bits by at most 14: 5^6 < 2^14); truncated, plus
// one, halved, it is the magnitude rounded, ties away from zero.
template <int Decimals>
[[gnu::always_inline]] inline bool placeUsualReal(char* field, float value, int width) {
  constexpr auto Unit = static_cast<uint32_t>(PowersOfTen[Decimals]);
  constexpr uint32_t MagnitudeBound = usualMagnitudeBound<Decimals>();
  const auto bits = std::bit_cast<uint32_t>(value);
  if (bits * 2 >= MagnitudeBound * 2) return false;  // the magnitude's bits, doubled; also NaN and infinities
  const uint32_t negative = bits >> 31;
  const double magnitude = std::fabs(static_cast<double>(value));
  const auto doubled = static_cast<uint64_t>(static_cast<int64_t>(magnitude * (2.0 * Unit)));
  const uint64_t rounded = (doubled + 1) >> 1;
  const uint32_t integer = quotientBelow<Unit, UsualIntegerLimit * Unit>(rounded);
  const uint32_t integerText = IntegerPointTexts[2 * integer + negative];
  // The last eight bytes: the integer text and the point, the decimals; the
  // first bytes of the text are dropped where there is less room, blanks
  // put before it where there is more.
  constexpr int PointAt = 7 - Decimals;
  uint64_t last = placedDigits<Decimals, 8 - Decimals>(static_cast<uint32_t>(rounded) - integer * Unit);
  if constexpr (PointAt >= 3) {
    constexpr uint64_t BlanksAhead = EightBlanks & ((uint64_t{1} << (8 * (PointAt - 3))) - 1);
    last |= (uint64_t{integerText} << (8 * (PointAt - 3))) | BlanksAhead;
  } else {
    last |= integerText >> (8 * (3 - PointAt));
  }
  if constexpr (PointAt >= 3) {
    if (integerText == 0) return false;
  }
  if (static_cast<unsigned>(width - 8) <= 8u) {  // 8 .. 16 wide: blanks, then the last eight bytes
    if constexpr (PointAt < 3) {  // the dropped bytes must be blanks
      constexpr uint32_t Dropped = (uint32_t{1} << (8 * (3 - PointAt))) - 1;
      if ((integerText & Dropped) != (0x20202020u & Dropped)) return false;
    }
    std::memcpy(field, &EightBlanks, 8);
    std::memcpy(field + width - 8, &last, 8);
    return true;
  }
  // 4 .. 7 wide: the field is the end of `last`, stored as two words of
  // four; the bytes before it must be blanks (the first byte is not where a
  // byte of the text was dropped, nor where the table has no text).
  const auto end = static_cast<uint32_t>(last >> 32);
  if (width == 7) {  // the most frequent: no shift by the width
    if ((last & 0xFF) != ' ') return false;
    const auto start = static_cast<uint32_t>(last >> 8);
    std::memcpy(field, &start, 4);
    std::memcpy(field + 3, &end, 4);
    return true;
  }
  if (static_cast<unsigned>(width - 4) >= 3u) return false;
  const int fieldBits = 8 * width;
  if (((last ^ EightBlanks) << fieldBits) != 0) return false;
  const auto start = static_cast<uint32_t>(last >> (64 - fieldBits));
  std::memcpy(field, &start, 4);
  std::memcpy(field + width - 4, &end, 4);
  return true;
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

// The fields of the reports take the first way (see placeUsualReal), the
// decimals they have most tested first; the rest is kept out of line, so
// that this way needs few registers.
void editReal(char* field, float value, int width, int decimals) {
  // Fast path, the usual field made as one word: 30 % of the batch's
  // instructions against editOtherReal, the plain form; the F editing tests
  // compare the fields of both builds with the exact decimal expansion.
  if (TORVELA_PLAIN || !UsualFieldsAsWords) {
    editOtherReal(field, value, width, decimals);
    return;
  }
  if (decimals == 4) {
    if (placeUsualReal<4>(field, value, width)) return;
  } else if (decimals == 3) {
    if (placeUsualReal<3>(field, value, width)) return;
  } else {
    switch (decimals) {
      case 1: if (placeUsualReal<1>(field, value, width)) return; break;
      case 2: if (placeUsualReal<2>(field, value, width)) return; break;
      case 5: if (placeUsualReal<5>(field, value, width)) return; break;
      case 6: if (placeUsualReal<6>(field, value, width)) return; break;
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
