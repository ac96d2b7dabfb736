#include "companion/json_writer.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <nlohmann/json.hpp>
#include <stdexcept>

namespace torvela::datos {
namespace {

// Where the decimal point may stand for plain digits: after at most 6 digits
// (a float's digits10) and before at most 3 zeros after the point.
constexpr int LargestPlainPoint = 6;
constexpr int SmallestPlainPoint = -3;

// A float's exponent has at most two decimal digits (1e-45 to 3.4e+38).
char* writeExponent(char* out, int exponent) {
  *out++ = exponent < 0 ? '-' : '+';
  const int magnitude = exponent < 0 ? -exponent : exponent;
  *out++ = static_cast<char>('0' + magnitude / 10);
  *out++ = static_cast<char>('0' + magnitude % 10);
  return out;
}

// The copies of a fixed length below read up to DigitsCopy characters after
// the ninth digit of a buffer, and write up to 22 characters after a sign.
constexpr std::size_t DigitsCopy = 16;
constexpr int DigitsSize = 9 + DigitsCopy;
static_assert(1 + 22 <= ShortestDecimalSize);

// The digits d1 d2 ... dk of value = 0.d1...dk * 10^point, laid out. The
// digits are copied DigitsCopy at a time, and the rest overwritten.
char* layOut(char* out, const char* digits, int count, int point) {
  if (count <= point && point <= LargestPlainPoint) {
    std::memcpy(out, digits, DigitsCopy);
    out += count;
    std::memcpy(out, "000000", 6);
    out += point - count;
    std::memcpy(out, ".0", 2);
    return out + 2;
  }
  if (0 < point && point <= LargestPlainPoint) {
    std::memcpy(out, digits, DigitsCopy);
    std::memcpy(out + point + 1, digits + point, DigitsCopy);
    out[point] = '.';
    return out + count + 1;
  }
  if (SmallestPlainPoint <= point && point <= 0) {
    std::memcpy(out, "0.000", 5);
    out += 2 - point;
    std::memcpy(out, digits, DigitsCopy);
    return out + count;
  }
  *out++ = digits[0];
  if (count > 1) {
    *out++ = '.';
    std::memcpy(out, digits + 1, DigitsCopy);
    out += count - 1;
  }
  *out++ = 'e';
  return writeExponent(out, point - 1);
}

#if TORVELA_PLAIN

// The digits of the library's shortest text in the form d.ddde+XX, and the
// place of the point as layOut takes it; returns the count of digits.
int libraryDigits(char* digits, float value, int& point) {
  char scientific[ShortestDecimalSize];
  const char* end = std::to_chars(scientific, scientific + sizeof scientific, value, std::chars_format::scientific).ptr;
  int count = 0;
  const char* p = scientific;
  digits[count++] = *p++;
  if (*p == '.')
    for (++p; *p != 'e'; ++p) digits[count++] = *p;
  int exponent = 0;
  for (const char* q = p + 2; q != end; ++q) exponent = 10 * exponent + (*q - '0');
  point = (p[1] == '-' ? -exponent : exponent) + 1;
  return count;
}

#else

// The shortest digits of a float computed directly (the Ryu method for
// binary32, with 64-bit products only), rather than through the library's
// text: saves about 54,000 instructions a line's document, 240 a new number.
//
// The float is m2 * 2^e2; the decimal interval of the decimals that read
// back as it is (mm, mp) * 2^(e2-2) around mv = 4 * m2, scaled by a power of
// ten 10^-e10 into integers vm < vr < vp; digits are dropped while the
// interval still holds a shorter decimal.

// Tables of tools/float_decimal_tables.py.
constexpr int Pow5InverseBits = 59;
constexpr int Pow5Bits = 61;
constexpr std::uint64_t Pow5Inverse[31] = {
    0x800000000000001u, 0x666666666666667u, 0x51eb851eb851eb9u, 0x4189374bc6a7efau, 0x68db8bac710cb2au,
    0x53e2d6238da3c22u, 0x431bde82d7b634eu, 0x6b5fca6af2bd216u, 0x55e63b88c230e78u, 0x44b82fa09b5a52du,
    0x6df37f675ef6eaeu, 0x57f5ff85e592558u, 0x465e6604b7a8447u, 0x709709a125da071u, 0x5a126e1a84ae6c1u,
    0x480ebe7b9d58567u, 0x734aca5f6226f0bu, 0x5c3bd5191b525a3u, 0x49c97747490eae9u, 0x760f253edb4ab0eu,
    0x5e72843249088d8u, 0x4b8ed0283a6d3e0u, 0x78e480405d7b966u, 0x60b6cd004ac9452u, 0x4d5f0a66a23a9dbu,
    0x7bcb43d769f762bu, 0x63090312bb2c4efu, 0x4f3a68dbc8f03f3u, 0x7ec3daf94180651u, 0x65697bfa9acd1dau,
    0x51212ffbaf0a7e2u,
};
constexpr std::uint64_t Pow5[48] = {
    0x1000000000000000u, 0x1400000000000000u, 0x1900000000000000u, 0x1f40000000000000u, 0x1388000000000000u,
    0x186a000000000000u, 0x1e84800000000000u, 0x1312d00000000000u, 0x17d7840000000000u, 0x1dcd650000000000u,
    0x12a05f2000000000u, 0x174876e800000000u, 0x1d1a94a200000000u, 0x12309ce540000000u, 0x16bcc41e90000000u,
    0x1c6bf52634000000u, 0x11c37937e0800000u, 0x16345785d8a00000u, 0x1bc16d674ec80000u, 0x1158e460913d0000u,
    0x15af1d78b58c4000u, 0x1b1ae4d6e2ef5000u, 0x10f0cf064dd59200u, 0x152d02c7e14af680u, 0x1a784379d99db420u,
    0x108b2a2c28029094u, 0x14adf4b7320334b9u, 0x19d971e4fe8401e7u, 0x1027e72f1f128130u, 0x1431e0fae6d7217cu,
    0x193e5939a08ce9dbu, 0x1f8def8808b02452u, 0x13b8b5b5056e16b3u, 0x18a6e32246c99c60u, 0x1ed09bead87c0378u,
    0x13426172c74d822bu, 0x1812f9cf7920e2b6u, 0x1e17b84357691b64u, 0x12ced32a16a1b11eu, 0x178287f49c4a1d66u,
    0x1d6329f1c35ca4bfu, 0x125dfa371a19e6f7u, 0x16f578c4e0a060b5u, 0x1cb2d6f618c878e3u, 0x11efc659cf7d4b8du,
    0x166bb7f0435c9e71u, 0x1c06a5ec5433c60du, 0x118427b3b4a05bc8u,
};

// Bits of 5^e: ceil(log2(5^e)) for e > 0, and 1 for e = 0.
int pow5Bits(int e) { return ((e * 1217359) >> 19) + 1; }
// floor(log10(2^e)) and floor(log10(5^e)) for e >= 0.
int log10Pow2(int e) { return (e * 78913) >> 18; }
int log10Pow5(int e) { return (e * 732923) >> 20; }

// (m * factor) >> shift for a shift of 32 to 95, in two 32x32-bit products.
std::uint32_t mulShift(std::uint32_t m, std::uint64_t factor, int shift) {
  const std::uint64_t low = static_cast<std::uint64_t>(m) * static_cast<std::uint32_t>(factor);
  const std::uint64_t high = static_cast<std::uint64_t>(m) * static_cast<std::uint32_t>(factor >> 32);
  return static_cast<std::uint32_t>(((low >> 32) + high) >> (shift - 32));
}

bool multipleOfPowerOf5(std::uint32_t value, int p) {
  int count = 0;
  for (; value % 5 == 0; value /= 5) ++count;
  return count >= p;
}

bool multipleOfPowerOf2(std::uint32_t value, int p) { return (value & ((1u << p) - 1)) == 0; }

// Inlined into writeShortestDecimal, saves the call: about 2,000 instructions a line's document.
[[gnu::always_inline]] inline ShortestDigits computedDigits(float value) {
  constexpr int MantissaBits = 23;
  constexpr int Bias = 127;
  const std::uint32_t bits = std::bit_cast<std::uint32_t>(value);
  const std::uint32_t mantissa = bits & ((1u << MantissaBits) - 1);
  const int biasedExponent = static_cast<int>(bits >> MantissaBits) & 0xff;
  int e2;
  std::uint32_t m2;
  if (biasedExponent == 0) {
    e2 = 1 - Bias - MantissaBits - 2;
    m2 = mantissa;
  } else {
    e2 = biasedExponent - Bias - MantissaBits - 2;
    m2 = (1u << MantissaBits) | mantissa;
  }
  // The bounds themselves read back as the float when its mantissa is even.
  const bool acceptBounds = (m2 & 1) == 0;
  const std::uint32_t mv = 4 * m2;
  const std::uint32_t mp = 4 * m2 + 2;
  // The gap below is half as wide at a power of two (but not below the smallest normal).
  const std::uint32_t mmShift = mantissa != 0 || biasedExponent <= 1;
  const std::uint32_t mm = 4 * m2 - 1 - mmShift;

  std::uint32_t vr, vp, vm;
  int e10;
  bool vmIsTrailingZeros = false;
  bool vrIsTrailingZeros = false;
  unsigned lastRemovedDigit = 0;
  if (e2 >= 0) {
    const int q = log10Pow2(e2);
    e10 = q;
    const int k = Pow5InverseBits + pow5Bits(q) - 1;
    const int i = -e2 + q + k;
    vr = mulShift(mv, Pow5Inverse[q], i);
    vp = mulShift(mp, Pow5Inverse[q], i);
    vm = mulShift(mm, Pow5Inverse[q], i);
    if (q != 0 && (vp - 1) / 10 <= vm / 10) {
      // One removed digit is needed even when the loop below removes none.
      const int l = Pow5InverseBits + pow5Bits(q - 1) - 1;
      lastRemovedDigit = mulShift(mv, Pow5Inverse[q - 1], -e2 + q - 1 + l) % 10;
    }
    if (q <= 9) {
      // Only one of mp, mv and mm can be a multiple of 5, if any.
      if (mv % 5 == 0) {
        vrIsTrailingZeros = multipleOfPowerOf5(mv, q);
      } else if (acceptBounds) {
        vmIsTrailingZeros = multipleOfPowerOf5(mm, q);
      } else {
        vp -= multipleOfPowerOf5(mp, q);
      }
    }
  } else {
    const int q = log10Pow5(-e2);
    e10 = q + e2;
    const int i = -e2 - q;
    const int k = pow5Bits(i) - Pow5Bits;
    int j = q - k;
    vr = mulShift(mv, Pow5[i], j);
    vp = mulShift(mp, Pow5[i], j);
    vm = mulShift(mm, Pow5[i], j);
    if (q != 0 && (vp - 1) / 10 <= vm / 10) {
      j = q - 1 - (pow5Bits(i + 1) - Pow5Bits);
      lastRemovedDigit = mulShift(mv, Pow5[i + 1], j) % 10;
    }
    if (q <= 1) {
      // mv has at least q trailing zero bits, and so do mm and mp.
      vrIsTrailingZeros = true;
      if (acceptBounds) {
        vmIsTrailingZeros = mmShift == 1;
      } else {
        --vp;
      }
    } else if (q < 31) {
      vrIsTrailingZeros = multipleOfPowerOf2(mv, q - 1);
    }
  }

  int removed = 0;
  std::uint32_t output;
  if (vmIsTrailingZeros || vrIsTrailingZeros) {
    // The rare case: the exact bounds or value end in zeros.
    while (vp / 10 > vm / 10) {
      vmIsTrailingZeros &= vm % 10 == 0;
      vrIsTrailingZeros &= lastRemovedDigit == 0;
      lastRemovedDigit = vr % 10;
      vr /= 10;
      vp /= 10;
      vm /= 10;
      ++removed;
    }
    if (vmIsTrailingZeros) {
      while (vm % 10 == 0) {
        vrIsTrailingZeros &= lastRemovedDigit == 0;
        lastRemovedDigit = vr % 10;
        vr /= 10;
        vp /= 10;
        vm /= 10;
        ++removed;
      }
    }
    // An exact half rounds to the even digit.
    if (vrIsTrailingZeros && lastRemovedDigit == 5 && vr % 2 == 0) lastRemovedDigit = 4;
    output = vr + ((vr == vm && (!acceptBounds || !vmIsTrailingZeros)) || lastRemovedDigit >= 5);
  } else {
    while (vp / 10 > vm / 10) {
      lastRemovedDigit = vr % 10;
      vr /= 10;
      vp /= 10;
      vm /= 10;
      ++removed;
    }
    output = vr + (vr == vm || lastRemovedDigit >= 5);
  }
  return {output, e10 + removed};
}

constexpr std::uint64_t byteSwap(std::uint64_t x) {
  std::uint64_t swapped = 0;
  for (int k = 0; k < 8; ++k) swapped |= ((x >> (8 * k)) & 0xff) << (56 - 8 * k);
  return swapped;
}
static_assert(byteSwap(0x0102030405060708u) == 0x0807060504030201u);

// The decimal digits of a value below 10^9 as characters, all at once in the
// bytes of a 64-bit integer (two 32-bit halves of four digits, then 16-bit
// quarters of two, then bytes of one), rather than a division a digit pair:
// saves about 3,400 instructions a line's document. Writes nine characters,
// the leading zeros among them, and returns where the digits start.
const char* nineDigits(char* out, std::uint32_t value) {
  const std::uint32_t first = value / 100000000;
  const std::uint32_t rest = value % 100000000;
  std::uint64_t x = (rest / 10000) | (static_cast<std::uint64_t>(rest % 10000) << 32);
  const std::uint64_t hundreds = ((x * 10486) >> 20) & 0x0000007f0000007fu;
  x = hundreds | ((x - 100 * hundreds) << 16);
  const std::uint64_t tens = ((x * 103) >> 10) & 0x000f000f000f000fu;
  x = tens | ((x - 10 * tens) << 8);
  // Byte k of x (from the low end) is now digit k of the eight.
  const int leadingZeros = first != 0 ? -1 : std::countr_zero(x) / 8;
  x |= 0x3030303030303030u;
  // In memory the low byte goes first.
  if constexpr (std::endian::native == std::endian::big) x = byteSwap(x);
  out[0] = static_cast<char>('0' + first);
  std::memcpy(out + 1, &x, 8);
  return out + 1 + leadingZeros;
}

#endif

}  // namespace

ShortestDigits shortestDigits(float value) {
#if TORVELA_PLAIN
  char digits[ShortestDecimalSize];
  int point = 0;
  const int count = libraryDigits(digits, value, point);
  ShortestDigits d{0, point - count};
  for (int k = 0; k < count; ++k) d.digits = 10 * d.digits + static_cast<std::uint32_t>(digits[k] - '0');
  return d;
#else
  return computedDigits(value);
#endif
}

char* writeShortestDecimal(char* first, float value) {
  if (std::signbit(value)) {
    *first++ = '-';
    value = -value;
  }
  if (value == 0.0f) return std::copy_n("0.0", 3, first);
  char digits[DigitsSize] = {};
#if TORVELA_PLAIN
  int point = 0;
  const int count = libraryDigits(digits, value, point);
  return layOut(first, digits, count, point);
#else
  const ShortestDigits d = computedDigits(value);
  const char* start = nineDigits(digits, d.digits);
  const int count = static_cast<int>(digits + 9 - start);
  return layOut(first, start, count, d.exponent + count);
#endif
}

std::string shortestDecimal(float value) {
  char buffer[ShortestDecimalSize];
  if (!std::isfinite(value)) return std::isnan(value) ? "NaN" : value < 0 ? "-Infinity" : "Infinity";
  return std::string(buffer, writeShortestDecimal(buffer, value));
}

void JsonWriter::finish() {
  if (next_ == nullptr) return;
  out_.resize(static_cast<std::size_t>(next_ - out_.data()));
  next_ = nullptr;
  end_ = nullptr;
}

void JsonWriter::grow(std::size_t size) {
  const std::size_t used = next_ == nullptr ? out_.size() : static_cast<std::size_t>(next_ - out_.data());
  // The string grows by a kilobyte at a time: resize fills its new room, and
  // a short fill is a few vector stores where one of the whole capacity
  // would be a string instruction a byte (the string itself doubles its
  // capacity when it is full).
  constexpr std::size_t Step = 1024;
  out_.resize(used + std::max(size, Step));
  next_ = out_.data() + used;
  end_ = out_.data() + out_.size();
}

void JsonWriter::tooDeep() { throw std::logic_error("JSON nested too deep"); }

char* JsonWriter::nonFiniteText(char* p, float value) {
  const std::string name = shortestDecimal(value);
  *p++ = '"';
  p = std::copy(name.begin(), name.end(), p);
  *p++ = '"';
  return p;
}

#if !TORVELA_PLAIN
char* JsonWriter::newNumber(char* p, float value) {
  const std::uint32_t bits = std::bit_cast<std::uint32_t>(value);
  RecentNumber& recent = recentNumber(bits);
  char* end = writeShortestDecimal(p, value);
  recent.bits = bits;
  recent.size = static_cast<std::uint8_t>(std::min<std::ptrdiff_t>(end - p, sizeof recent.text));
  std::memcpy(recent.text, p, sizeof recent.text);
  return end;
}
#endif

void JsonWriter::integer(std::int64_t value) {
  char* p = beforeValue(24);
  next_ = std::to_chars(p, p + 24, value).ptr;
}

// The library's serializer escapes the few texts read from files, with its
// rules for bytes that are not UTF-8.
void JsonWriter::text(std::string_view value) {
  // Printable ASCII without a quote or backslash is its own text: saves the
  // library's document, about 9,000 instructions a line's document.
  if (!TORVELA_PLAIN &&
      std::all_of(value.begin(), value.end(), [](char c) { return c >= 0x20 && c < 0x7f && c != '"' && c != '\\'; }))
    return plainText(value);
  const std::string escaped = nlohmann::json(value).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  char* p = beforeValue(escaped.size());
  std::memcpy(p, escaped.data(), escaped.size());
  next_ = p + escaped.size();
}

}  // namespace torvela::datos
