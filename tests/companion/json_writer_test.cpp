#include "companion/json_writer.h"

#include <gtest/gtest.h>

#include <bit>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace torvela::datos {
namespace {

TEST(ShortestDecimal, LaysOutTheDigitsAsTheLibraryDoes) {
  const struct {
    float value;
    const char* text;
  } cases[] = {
      {0.1f, "0.1"},
      {100.0f, "100.0"},
      {123456.0f, "123456.0"},
      {1234567.0f, "1.234567e+06"},
      {0.0001f, "0.0001"},
      {0.00001f, "1e-05"},
      {0.00012f, "0.00012"},
      {-0.0f, "-0.0"},
      {0.0f, "0.0"},
      {1e-45f, "1e-45"},
      {3.4028235e38f, "3.4028235e+38"},
      {-2.5f, "-2.5"},
      {1e10f, "1e+10"},
      {1.17549435e-38f, "1.1754944e-38"},
      {128.453125f, "128.45312"},  // a tie between two shortest decimals: the even one
      // The edges of the plain layout.
      {999999.0f, "999999.0"},
      {999999.94f, "999999.94"},
      {1e6f, "1e+06"},
      {9.999999e-5f, "9.999999e-05"},
      {0.00010000001f, "0.00010000001"},
      {-1.5e-7f, "-1.5e-07"},
      {16777216.0f, "1.6777216e+07"},
      {7.0e-45f, "7e-45"},
  };
  for (const auto& c : cases) EXPECT_EQ(shortestDecimal(c.value), c.text) << c.text;
}

// The digits in the library's scientific form, "1.2345e-07", as std::to_chars
// writes the shortest decimal of a float.
std::string scientific(ShortestDigits d) {
  const std::string digits = std::to_string(d.digits);
  const int exponent = d.exponent + static_cast<int>(digits.size()) - 1;
  std::string text(1, digits[0]);
  if (digits.size() > 1) text.append(".").append(digits, 1);
  const int magnitude = std::abs(exponent);
  text.append(exponent < 0 ? "e-" : "e+").append(magnitude < 10 ? "0" : "").append(std::to_string(magnitude));
  return text;
}

std::string libraryScientific(float value) {
  char text[48];
  return std::string(text, std::to_chars(text, text + sizeof text, value, std::chars_format::scientific).ptr);
}

// The floats where digit generation goes wrong first: every power of two
// (the gap below is half the gap above), the floats next to the powers of
// ten, the subnormals at both ends, the largest float and the smallest
// normal one with their neighbours, exact halves between two decimals.
TEST(ShortestDecimal, HardFloatsHaveTheLibrarysDigits) {
  std::vector<float> values;
  for (int e = -149; e <= 127; ++e) values.push_back(std::ldexp(1.0f, e));
  for (int e = -45; e <= 38; ++e) {
    const float ten = std::strtof(("1e" + std::to_string(e)).c_str(), nullptr);
    values.insert(values.end(),
                  {ten, std::nextafter(ten, 0.0f), std::nextafter(ten, std::numeric_limits<float>::infinity())});
  }
  for (std::uint32_t bits : {0x00000001u, 0x00000002u, 0x00000003u, 0x007fffffu, 0x007ffffeu, 0x00400000u, 0x00800000u,
                             0x00800001u, 0x00ffffffu, 0x7f7fffffu, 0x7f7ffffeu, 0x7f000000u})
    values.push_back(std::bit_cast<float>(bits));
  values.insert(values.end(), {128.453125f, 0.3f, 2.5f, 16777215.0f, 33554430.0f, 8.589973e9f, 1.0e-44f});
  for (float value : values) {
    if (value == 0.0f) continue;  // below the smallest subnormal
    EXPECT_EQ(scientific(shortestDigits(value)), libraryScientific(value)) << std::bit_cast<std::uint32_t>(value);
  }
}

// Three million floats over the whole range, a different low mantissa at each step.
TEST(ShortestDecimal, FloatsOverTheRangeHaveTheLibrarysDigits) {
  constexpr std::uint32_t Step = 701;  // a prime: the low bits differ
  int differing = 0;
  for (std::uint32_t bits = 1; bits < 0x7f800000u; bits += Step) {
    const float value = std::bit_cast<float>(bits);
    if (scientific(shortestDigits(value)) != libraryScientific(value) && ++differing <= 5)
      ADD_FAILURE() << std::hex << bits << ": " << libraryScientific(value) << " written as "
                    << scientific(shortestDigits(value));
  }
  EXPECT_EQ(differing, 0);
}

// The digits of a decimal text without its sign, point, exponent and the
// zeros that lead or trail.
std::size_t significantDigits(std::string_view text) {
  std::string digits;
  for (char c : text.substr(0, text.find('e')))
    if (std::isdigit(static_cast<unsigned char>(c))) digits += c;
  const std::size_t first = digits.find_first_not_of('0');
  return first == std::string::npos ? 0 : digits.find_last_not_of('0') - first + 1;
}

// Every float reads back from its text, and one digit fewer would not do.
TEST(ShortestDecimal, ReadsBackAndIsShortest) {
  std::uint32_t bits = 2463534242u;
  for (int k = 0; k < 200000; ++k) {
    bits ^= bits << 13;
    bits ^= bits >> 17;
    bits ^= bits << 5;
    const float value = std::bit_cast<float>(bits);
    if (!std::isfinite(value)) continue;
    const std::string text = shortestDecimal(value);
    ASSERT_EQ(std::bit_cast<std::uint32_t>(std::strtof(text.c_str(), nullptr)), bits) << text;
    const std::size_t significant = significantDigits(text);
    if (significant < 2) continue;
    char shorter[32];
    const auto end = std::to_chars(shorter, shorter + sizeof shorter, value, std::chars_format::scientific,
                                   static_cast<int>(significant) - 2);
    *end.ptr = '\0';
    EXPECT_NE(std::strtof(shorter, nullptr), value) << text << " could be " << shorter;
  }
}

TEST(ShortestDecimal, NonFiniteValuesHaveNamesOfTheirOwn) {
  EXPECT_EQ(shortestDecimal(std::numeric_limits<float>::quiet_NaN()), "NaN");
  EXPECT_EQ(shortestDecimal(std::numeric_limits<float>::infinity()), "Infinity");
  EXPECT_EQ(shortestDecimal(-std::numeric_limits<float>::infinity()), "-Infinity");
}

// Numbers that come back, after others that share their place among the
// texts kept or not, are written as they were the first time.
TEST(JsonWriter, RepeatedNumbersKeepTheirTexts) {
  std::vector<float> values;
  std::uint32_t bits = 12345;
  for (int k = 0; k < 600; ++k) {
    bits = bits * 1664525u + 1013904223u;
    values.push_back(std::bit_cast<float>((bits >> 9) | 0x3f000000u) * static_cast<float>(k % 7 - 3));
  }
  std::string out;
  JsonWriter w(out);
  w.beginArray();
  for (int pass = 0; pass < 2; ++pass)
    for (float v : values) w.number(v);
  w.endArray();
  std::string expected = "[";
  for (int pass = 0; pass < 2; ++pass)
    for (float v : values) expected += (expected.size() > 1 ? ",\n  " : "\n  ") + shortestDecimal(v);
  EXPECT_EQ(out, expected + "\n]");
}

// A document that outgrows the string's room several times, after text
// already there; once the outermost array closes, the string is the
// caller's, and a later item goes after what the caller added.
TEST(JsonWriter, GrowsTheStringAndLeavesItToTheCaller) {
  std::string out = "before ";
  std::string expected = out + "[";
  JsonWriter w(out);
  w.beginArray();
  for (int k = 0; k < 3000; ++k) {
    w.number(static_cast<float>(k) * 0.37f);
    expected += (k == 0 ? "\n  " : ",\n  ") + shortestDecimal(static_cast<float>(k) * 0.37f);
  }
  w.endArray();
  expected += "\n]";
  EXPECT_EQ(out, expected);
  out += '\n';
  w.beginObject();
  w.key("k").integer(1);
  w.endObject();
  EXPECT_EQ(out, expected + "\n{\n  \"k\": 1\n}");
}

// Objects and arrays written at once lay out as the same written item by
// item: at the top, after a key, among other items, empty, with numbers that
// repeat and numbers that are not finite.
TEST(JsonWriter, WholeObjectsAndArraysAsItemByItem) {
  const float values[] = {
      1.5f, -0.0f, 1.5f, std::numeric_limits<float>::quiet_NaN(), 3e-7f, -std::numeric_limits<float>::infinity()};
  const auto write = [&](bool atOnce) {
    std::string out;
    JsonWriter w(out);
    const auto object = [&](float a, float b, std::string_view unit) {
      if (atOnce)
        return w.flatObject(JsonWriter::NumberMember{"a", a}, JsonWriter::NumberMember{"bb", b},
                            JsonWriter::TextMember{"unit", unit});
      w.beginObject();
      w.key("a").number(a);
      w.key("bb").number(b);
      w.key("unit").plainText(unit);
      w.endObject();
    };
    const auto array = [&](int count) {
      if (atOnce) return w.numberArray(count, [&](int k) { return values[k]; });
      w.beginArray();
      for (int k = 0; k < count; ++k) w.number(values[k]);
      w.endArray();
    };
    w.beginObject();
    w.key("one");
    object(1.0f, 2.0f, "Ohm");
    w.key("rows").beginArray();
    for (int count = 0; count <= 6; ++count) array(count);
    for (float v : values) object(v, -v, "");
    w.beginArray();
    w.beginArray();
    object(0.25f, 4e9f, "uS/km");
    w.endArray();
    w.endArray();
    w.endArray();
    w.endObject();
    out += '\n';
    object(7.0f, 8.0f, "top");
    array(3);
    w.finish();
    return out;
  };
  EXPECT_EQ(write(true), write(false));
}

// The same document through the writer and through the library's tree.
TEST(JsonWriter, WritesTheLayoutOfTheLibrarysDump) {
  std::string out;
  JsonWriter w(out);
  w.beginObject();
  w.key("empty array").beginArray();
  w.endArray();
  w.key("empty object").beginObject();
  w.endObject();
  w.key("rows").beginArray();
  for (int i = 0; i < 2; ++i) {
    w.beginArray();
    w.number(0.5f * static_cast<float>(i));
    w.integer(-7);
    w.null();
    w.endArray();
  }
  w.endArray();
  w.key("texts").beginArray();
  w.text("quote \" backslash \\ tab \t control \x01 \xC3\xB1");
  w.text("not UTF-8: \xFF\xC3 end");
  w.text("plain ASCII, ~ and all");
  w.text("");
  w.text("delete \x7f, slash /");
  w.text("back\\slash");
  w.plainText("Ohm/km");
  w.endArray();
  w.endObject();

  using Json = nlohmann::ordered_json;
  const Json expected{
      {"empty array", Json::array()},
      {"empty object", Json::object()},
      {"rows", Json::array({Json::array({0.0, -7, nullptr}), Json::array({0.5, -7, nullptr})})},
      {"texts", Json::array({"quote \" backslash \\ tab \t control \x01 \xC3\xB1", "not UTF-8: \xFF\xC3 end",
                             "plain ASCII, ~ and all", "", "delete \x7f, slash /", "back\\slash", "Ohm/km"})},
  };
  EXPECT_EQ(out, expected.dump(2, ' ', false, Json::error_handler_t::replace));
}

}  // namespace
}  // namespace torvela::datos
