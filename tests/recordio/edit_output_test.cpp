#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "recordio/edit_output.h"

namespace {

// The exact decimal expansion of a float (the C library prints it exactly),
// rounded to `decimals` decimals by hand, halfway away from zero: the text
// that Fw.d shows in a field wide enough.
std::string referenceReal(float value, int decimals) {
  std::vector<char> buffer(400);
  std::snprintf(buffer.data(), buffer.size(), "%.180f", static_cast<double>(std::fabs(value)));
  std::string exact(buffer.data());
  const std::size_t point = exact.find('.');
  std::string digits = exact.substr(0, point) + exact.substr(point + 1, static_cast<std::size_t>(decimals));
  const bool roundUp = exact[point + 1 + static_cast<std::size_t>(decimals)] >= '5';
  if (roundUp) {
    int i = static_cast<int>(digits.size()) - 1;
    for (; i >= 0 && digits[static_cast<std::size_t>(i)] == '9'; --i) digits[static_cast<std::size_t>(i)] = '0';
    if (i < 0) {
      digits.insert(digits.begin(), '1');
    } else {
      ++digits[static_cast<std::size_t>(i)];
    }
  }
  // Appended piece by piece: GCC 12 at -O3 warns falsely (-Wrestrict) on assignments and chains of operator+.
  const std::size_t integerDigits = digits.size() - static_cast<std::size_t>(decimals);
  const std::size_t firstSignificant = std::min(digits.find_first_not_of('0'), integerDigits);
  std::string text = std::signbit(value) ? "-" : "";
  if (firstSignificant == integerDigits) {
    text += '0';
  } else {
    text.append(digits, firstSignificant, integerDigits - firstSignificant);
  }
  text += '.';
  text.append(digits, integerDigits, std::string::npos);
  return text;
}

std::string edited(float value, int width, int decimals) {
  std::string out(static_cast<std::size_t>(width), '?');
  rio::editReal(out.data(), value, width, decimals);
  return out;
}

std::string trimmedLeft(const std::string& text) { return text.substr(text.find_first_not_of(' ')); }

// The whole F field from the exact text: right-justified; where it is one
// byte too long, the zero before the point goes (unless no decimal follows
// it); asterisks when it still does not fit.
std::string referenceField(const std::string& exact, int width, int decimals) {
  std::string text = exact;
  const std::size_t zeroAt = text[0] == '-' ? 1 : 0;
  const auto size = [&] { return static_cast<int>(text.size()); };
  if (size() > width && decimals > 0 && text.compare(zeroAt, 2, "0.") == 0) text.erase(zeroAt, 1);
  if (size() > width) return std::string(static_cast<std::size_t>(width), '*');
  return std::string(static_cast<std::size_t>(width - size()), ' ') + text;
}

// Every field width up to 20 for one value and number of decimals.
void expectEveryNarrowWidth(float value, int decimals) {
  const std::string exact = referenceReal(value, decimals);
  for (int width = 1; width <= 20; ++width) {
    ASSERT_EQ(edited(value, width, decimals), referenceField(exact, width, decimals))
        << value << " F" << width << "." << decimals;
  }
}

TEST(RealEditing, NarrowFieldsOverEveryBinaryExponentOfTheUsualValues) {
  std::mt19937 random(2468);
  for (int exponent = -40; exponent <= 34; ++exponent) {
    for (int i = 0; i < 12; ++i) {
      const auto mantissa = static_cast<float>((random() & 0x7FFFFF) | 0x800000);
      const float magnitude = std::ldexp(mantissa, exponent - 23);
      for (int decimals = 0; decimals <= 9; ++decimals) {
        expectEveryNarrowWidth(magnitude, decimals);
        expectEveryNarrowWidth(-magnitude, decimals);
      }
    }
  }
}

TEST(RealEditing, NarrowFieldsAtTiesAndWhereTheDigitCountChanges) {
  std::mt19937 random(1357);
  for (int decimals = 0; decimals <= 8; ++decimals) {
    // q / 2^(decimals + 1), q odd, is halfway between two values of `decimals` decimals.
    for (int i = 0; i < 300; ++i) {
      const int bits = 1 + static_cast<int>(random() % 24);
      const auto odd = static_cast<float>((random() & ((1u << bits) - 1)) | 1u);
      const float tie = std::ldexp(odd, -(decimals + 1));
      expectEveryNarrowWidth(tie, decimals);
      expectEveryNarrowWidth(-tie, decimals);
    }
    // Around 10^j - 10^-decimals / 2, where rounding up adds a digit, and
    // around 10^-decimals / 2, where a negative value stops rounding to zero.
    for (int j = 0; j <= 8; ++j) {
      for (const double around : {std::pow(10.0, j) - 0.5 * std::pow(10.0, -decimals), 0.5 * std::pow(10.0, -decimals)}) {
        float value = std::nextafter(std::nextafter(static_cast<float>(around), 0.0f), 0.0f);
        for (int step = 0; step < 5; ++step, value = std::nextafter(value, FLT_MAX)) {
          expectEveryNarrowWidth(value, decimals);
          expectEveryNarrowWidth(-value, decimals);
        }
      }
    }
  }
}

TEST(RealEditing, NarrowFieldsOfZerosAndOfValuesFarBelowTheLastDecimal) {
  for (const float magnitude : {0.0f, FLT_TRUE_MIN, FLT_MIN, 1.0e-30f, 3.0e-12f}) {
    for (int decimals = 0; decimals <= 9; ++decimals) {
      expectEveryNarrowWidth(magnitude, decimals);
      expectEveryNarrowWidth(-magnitude, decimals);
    }
  }
}

TEST(RealEditing, MatchesTheExactExpansionOverTheWholeRange) {
  std::mt19937 random(12345);
  for (int i = 0; i < 200000; ++i) {
    uint32_t bits = random();
    float value = 0;
    std::memcpy(&value, &bits, sizeof value);
    if (!std::isfinite(value)) continue;
    const int decimals = static_cast<int>(random() % 60);
    EXPECT_EQ(trimmedLeft(edited(value, 250, decimals)), referenceReal(value, decimals)) << bits << " " << decimals;
  }
}

TEST(RealEditing, MatchesTheExactExpansionWhereTheValuesOfTheReportsLie) {
  std::mt19937 random(54321);
  std::uniform_real_distribution<float> exponent(-8.0f, 9.0f);
  for (int i = 0; i < 200000; ++i) {
    const float magnitude = std::pow(10.0f, exponent(random));
    const float value = (random() & 1) != 0 ? -magnitude : magnitude;
    const int decimals = static_cast<int>(random() % 14);
    ASSERT_EQ(trimmedLeft(edited(value, 60, decimals)), referenceReal(value, decimals)) << value << " " << decimals;
  }
}

TEST(RealEditing, HalfwayValuesRoundAwayFromZero) {
  for (int k = 2; k <= 12; ++k) {
    for (int m = 1; m < 200; m += 2) {
      const float value = std::ldexp(static_cast<float>(m), -k);  // an exact tie at k - 1 decimals
      EXPECT_EQ(trimmedLeft(edited(value, 60, k - 1)), referenceReal(value, k - 1));
      EXPECT_EQ(trimmedLeft(edited(-value, 60, k - 1)), referenceReal(-value, k - 1));
    }
  }
}

TEST(RealEditing, ZerosOfBothSignsInEveryNumberOfDecimals) {
  for (int decimals = 0; decimals <= 60; ++decimals) {
    EXPECT_EQ(trimmedLeft(edited(0.0f, 80, decimals)), referenceReal(0.0f, decimals));
    EXPECT_EQ(trimmedLeft(edited(-0.0f, 80, decimals)), referenceReal(-0.0f, decimals));
  }
  EXPECT_EQ(edited(0.0f, 5, 4), ".0000");
  EXPECT_EQ(edited(-0.0f, 6, 4), "-.0000");
}

TEST(RealEditing, WholeFloatRangeInWideFields) {
  EXPECT_EQ(edited(1e20f, 25, 1), "  100000002004087734272.0");
  EXPECT_EQ(edited(FLT_MAX, 45, 1), "    340282346638528859811704183484516925440.0");
  EXPECT_EQ(edited(0.1f, 32, 20), std::string(10, ' ') + "0.10000000149011611938");
  EXPECT_EQ(edited(-FLT_MAX, 41, 0), "-340282346638528859811704183484516925440.");
  EXPECT_EQ(edited(FLT_MAX, 40, 1), std::string(40, '*'));
  EXPECT_EQ(edited(FLT_TRUE_MIN, 10, 8), "0.00000000");
  EXPECT_EQ(edited(-FLT_TRUE_MIN, 10, 8), "-.00000000");
}

TEST(RealEditing, WithoutDecimalsAValueBelowOneKeepsItsZero) {
  EXPECT_EQ(edited(0.4f, 2, 0), "0.");
  EXPECT_EQ(edited(0.4f, 1, 0), "*");
  EXPECT_EQ(edited(-0.4f, 2, 0), "**");
  EXPECT_EQ(edited(-0.4f, 4, 0), " -0.");
  EXPECT_EQ(edited(0.5f, 2, 0), "1.");
}

TEST(IntegerEditing, RightJustifiedOrStarsInEveryWidth) {
  for (const int32_t value : {0, 7, -7, 9, -9, 10, -10, 99, -99, 100, -100, 12345, -12345, INT32_MAX, INT32_MIN}) {
    char text[16];
    const int size = std::snprintf(text, sizeof text, "%d", value);
    for (int width = 1; width <= 16; ++width) {
      std::string out(static_cast<std::size_t>(width), '?');
      rio::editInteger(out.data(), value, width);
      const std::string expected = size > width ? std::string(static_cast<std::size_t>(width), '*')
                                                : std::string(static_cast<std::size_t>(width - size), ' ') + text;
      EXPECT_EQ(out, expected) << value << " I" << width;
    }
  }
}

}  // namespace
