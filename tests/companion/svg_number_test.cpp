#include "companion/svg_number.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <limits>
#include <random>
#include <string>

namespace torvela::datos {
namespace {

std::string written(double value, int decimals) {
  std::string text;
  appendNumber(text, value, decimals);
  return text;
}

// What std::to_chars gives, with the minus sign of a zero dropped.
std::string reference(double value, int decimals) {
  char buffer[400];
  const auto end = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals).ptr;
  std::string text(buffer, end);
  if (text.front() == '-' && text.find_first_not_of("-0.") == std::string::npos) text.erase(0, 1);
  return text;
}

TEST(SvgNumber, TiesAndZerosAsTheExactValueRounds) {
  struct Case {
    double value;
    int decimals;
    const char* text;
  };
  // Exact halves round to even as the exact formatting does; values just
  // off a half by their binary value go the way that value lies.
  const Case cases[] = {
      {0.125, 2, "0.12"},  {0.375, 2, "0.38"},   {-0.125, 2, "-0.12"}, {2.5, 0, "2"},
      {3.5, 0, "4"},       {80.625, 2, "80.62"}, {1.005, 2, "1.00"},   {0.005, 2, "0.01"},
      {-0.004, 2, "0.00"}, {-0.0, 0, "0"},       {-0.4, 0, "0"},       {1234.5675, 3, "1234.568"},
      {7.0, 1, "7.0"},     {-12.06, 1, "-12.1"}, {1e300, 2, nullptr},  {-9007199254740993.0, 2, nullptr},
  };
  for (const Case& c : cases) {
    const std::string expected = c.text != nullptr ? c.text : reference(c.value, c.decimals);
    EXPECT_EQ(written(c.value, c.decimals), expected) << c.value << " with " << c.decimals << " decimals";
  }
}

// Every digit of the largest doubles: the longest texts there are.
TEST(SvgNumber, TheLargestValuesInFull) {
  for (const double value : {-std::numeric_limits<double>::max(), std::numeric_limits<double>::max()}) {
    for (int decimals = 0; decimals <= 3; ++decimals) {
      EXPECT_EQ(written(value, decimals), reference(value, decimals)) << decimals << " decimals";
    }
  }
}

TEST(SvgNumber, NotFiniteIsZero) {
  EXPECT_EQ(written(std::numeric_limits<double>::quiet_NaN(), 2), "0.00");
  EXPECT_EQ(written(-std::numeric_limits<double>::infinity(), 0), "0");
}

// The integer way gives the bytes of the exact way for values of every
// size a drawing has, and for values made of few binary digits, which
// often fall on a half.
TEST(SvgNumber, SameBytesAsTheExactFormatting) {
  std::mt19937_64 random(23);
  std::uniform_real_distribution<double> exponent(-6, 16);
  std::uniform_int_distribution<int> eighths(-80000, 80000);
  for (int k = 0; k < 200000; ++k) {
    const int decimals = k % 4;
    const double wide = std::copysign(std::pow(10.0, exponent(random)), k % 3 == 0 ? -1.0 : 1.0);
    const double onEighths = eighths(random) / 8.0 / (k % 2 == 0 ? 1 : 125);
    for (const double value : {wide, onEighths}) {
      ASSERT_EQ(written(value, decimals), reference(value, decimals)) << value << " with " << decimals << " decimals";
    }
  }
}

}  // namespace
}  // namespace torvela::datos
