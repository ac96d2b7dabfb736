#include "recordio/edit_input.h"

#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cstdint>
#include <cstdlib>
#include <random>
#include <string>
#include <string_view>

namespace {

uint32_t bitsOf(float value) { return std::bit_cast<uint32_t>(value); }

// Digits as text with `decimals` of them after a point (leading zeros added
// where needed) or without a point when `decimals` is 0.
std::string withPoint(uint64_t digits, int decimals, int leadingZeros) {
  std::string text = std::string(static_cast<std::size_t>(leadingZeros), '0') + std::to_string(digits);
  if (decimals == 0) return text;
  if (static_cast<int>(text.size()) <= decimals) {
    text.insert(0, static_cast<std::size_t>(decimals - static_cast<int>(text.size()) + 1), '0');
  }
  text.insert(text.size() - static_cast<std::size_t>(decimals), 1, '.');
  return text;
}

// Reals whose digits and power of ten are exact floats are worked out in
// float arithmetic; around and past that range strtof reads them. Both must
// give the bits strtof gives for the same text.
TEST(RealInput, ReadsTheBitsStrtofReads) {
  std::mt19937_64 random(20261230);
  for (int i = 0; i < 300000; ++i) {
    const uint64_t digits = random() % (uint64_t{1} << (1 + random() % 26));
    const int decimals = static_cast<int>(random() % 10);
    const int exponent = static_cast<int>(random() % 29) - 14;
    const bool negative = random() % 2 == 0;
    // Appended piece by piece: GCC 12 at -O3 warns falsely (-Wrestrict) on chains of operator+.
    std::string text = negative ? "-" : "";
    text += withPoint(digits, decimals, static_cast<int>(random() % 3));
    text += 'E';
    text += std::to_string(exponent);
    float value = 0;
    ASSERT_TRUE(rio::readListReal(text, value)) << text;
    ASSERT_EQ(bitsOf(value), bitsOf(std::strtof(text.c_str(), nullptr))) << text;

    std::string field = negative ? "-" : "";
    field += std::to_string(digits);
    const int implied = static_cast<int>(random() % 12);
    ASSERT_TRUE(rio::readRealField(field, implied, value)) << field;
    std::string scaled = field;
    scaled += "e-";
    scaled += std::to_string(implied);
    ASSERT_EQ(bitsOf(value), bitsOf(std::strtof(scaled.c_str(), nullptr))) << field << " with " << implied;
  }
}

// A field as a line data file holds it: blanks around (and now and then
// inside) a sign, digits and a point, read with implied decimals. Its value
// is what strtof reads of the same number without its blanks.
TEST(RealInput, FieldsReadTheBitsStrtofReads) {
  std::mt19937_64 random(20261231);
  for (int i = 0; i < 300000; ++i) {
    std::string number = random() % 3 == 0 ? (random() % 2 == 0 ? "-" : "+") : "";
    const int decimals = static_cast<int>(random() % 9);
    std::string digits =
        withPoint(random() % (uint64_t{1} << (1 + random() % 34)), decimals, static_cast<int>(random() % 3));
    if (random() % 16 == 0) digits.insert(0, 12 + random() % 12, '0');  // often more than 19 digits
    if (decimals == 0 && random() % 2 == 0) digits += '.';              // 12.
    if (digits.starts_with("0.") && digits.size() > 2 && random() % 2 == 0) digits.erase(0, 1);  // .5
    number += digits;
    std::string field(random() % 4, ' ');
    field += number;
    if (random() % 8 == 0) field.insert(field.size() - 1 - random() % number.size(), 1, ' ');
    field.append(random() % 4, ' ');
    const int implied = static_cast<int>(random() % 12);

    std::string reference;
    for (const char c : field) {
      if (c != ' ') reference += c;
    }
    if (reference.find('.') == std::string::npos) {
      reference += "e-";
      reference += std::to_string(implied);
    }
    float value = 0;
    ASSERT_TRUE(rio::readRealField(field, implied, value)) << '"' << field << '"';
    ASSERT_EQ(bitsOf(value), bitsOf(std::strtof(reference.c_str(), nullptr))) << '"' << field << "\" with " << implied;
  }
}

// A record of fields as a line data file holds them, and now and then
// anything else a field may hold: commas, exponents, letters, tabs.
std::string randomRecord(std::mt19937_64& random) {
  static constexpr std::string_view Odd = " ,.+-eEdD\tx0";
  std::string record;
  const std::size_t length = random() % 40;
  while (record.size() < length) {
    if (random() % 4 == 0) {
      record += Odd[random() % Odd.size()];
      continue;
    }
    record.append(random() % 4, ' ');
    if (random() % 4 == 0) record += random() % 2 == 0 ? '-' : '+';
    record += withPoint(random() % (uint64_t{1} << (1 + random() % 30)), static_cast<int>(random() % 6),
                        static_cast<int>(random() % 2));
    if (random() % 8 == 0) record.insert(0, 20 + random() % 4, '0');  // more than 19 digits
  }
  return record;
}

// A field read where it stands in the record must give what the field cut
// from the record gives: the same failure or the same bits, and the same
// position behind it.
TEST(RealInput, AFieldInItsRecordReadsAsTheFieldCutFromIt) {
  std::mt19937_64 random(20261232);
  for (int i = 0; i < 1000000; ++i) {
    const std::string record = randomRecord(random);
    const std::size_t from = random() % (record.size() + 2);
    const int width = 1 + static_cast<int>(random() % 12);
    const int decimals = static_cast<int>(random() % 10);

    std::size_t cutPosition = from;
    float cutValue = -7.0f;
    const bool cutRead = rio::readRealField(rio::takeField(record, cutPosition, width, true), decimals, cutValue);
    std::size_t position = from;
    float value = -7.0f;
    const bool read = rio::readRealFieldAt(record, position, width, decimals, value);

    const std::string where = '"' + record + "\" from " + std::to_string(from) + " F" + std::to_string(width) + "." +
                              std::to_string(decimals);
    ASSERT_EQ(read, cutRead) << where;
    ASSERT_EQ(bitsOf(value), bitsOf(cutValue)) << where;
    ASSERT_EQ(position, cutPosition) << where;
  }
}

// The reading works a quotient of digits by a small power of ten out as a
// product: it must be the float division's quotient for every digits and
// every power that it is used for.
TEST(RealInput, AQuotientByProductIsTheFloatDivisionsQuotient) {
  static constexpr std::array<float, rio::LargestProductPower + 1> Powers = {1e0f, 1e1f, 1e2f, 1e3f, 1e4f,
                                                                             1e5f, 1e6f, 1e7f, 1e8f};
  for (long k = 1; k <= rio::LargestProductPower; ++k) {
    uint64_t differing = 0;
    uint64_t firstDiffering = 0;
    for (uint64_t digits = 0; digits <= (uint64_t{1} << 24); ++digits) {
      const float quotient = static_cast<float>(digits) / Powers[static_cast<std::size_t>(k)];
      if (bitsOf(rio::quotientByProduct(digits, k)) != bitsOf(quotient) && differing++ == 0) firstDiffering = digits;
    }
    EXPECT_EQ(differing, 0u) << "10^-" << k << ", first at " << firstDiffering;
  }
}

TEST(RealInput, ZerosKeepTheirSign) {
  float value = 1;
  ASSERT_TRUE(rio::readListReal("-0.000", value));
  EXPECT_EQ(bitsOf(value), bitsOf(-0.0f));
  ASSERT_TRUE(rio::readRealField("  -  0  ", 2, value));
  EXPECT_EQ(bitsOf(value), bitsOf(-0.0f));
  ASSERT_TRUE(rio::readRealField(" 1 2 5", 1, value));
  EXPECT_EQ(value, 12.5f);
}

}  // namespace
