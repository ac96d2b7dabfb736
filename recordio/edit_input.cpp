#include "recordio/edit_input.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>

namespace rio {
namespace {

char upper(char c) { return static_cast<char>(std::toupper(static_cast<unsigned char>(c))); }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

bool equalsIgnoringCase(std::string_view text, std::string_view word) {
  if (text.size() != word.size()) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (upper(text[i]) != word[i]) return false;
  }
  return true;
}

bool readSpecial(std::string_view text, bool negative, float& value) {
  if (equalsIgnoringCase(text, "INF") || equalsIgnoringCase(text, "INFINITY")) {
    value = negative ? -std::numeric_limits<float>::infinity() : std::numeric_limits<float>::infinity();
    return true;
  }
  if (equalsIgnoringCase(text, "NAN")) {
    value = std::numeric_limits<float>::quiet_NaN();
    return true;
  }
  return false;
}

// What a real number may look like where it is read.
struct RealSyntax {
  int impliedDecimals;  // applies when the mantissa has no point
  bool exponentQ;       // Q is an exponent letter too
  bool emptyMantissa;   // a mantissa without digits is 0
};

// Parses the unsigned text of a real number: mantissa with at most one point
// and an optional exponent.
bool readUnsignedReal(std::string_view text, bool negative, RealSyntax syntax, float& value) {
  std::string number;
  number.reserve(text.size() + 24);
  if (negative) number.push_back('-');
  std::size_t i = 0;
  bool point = false;
  bool digits = false;
  for (; i < text.size(); ++i) {
    const char c = text[i];
    if (isDigit(c)) {
      digits = true;
      number.push_back(c);
    } else if (c == '.' && !point) {
      point = true;
      number.push_back(c);
    } else {
      break;
    }
  }
  if (!digits) {
    if (!syntax.emptyMantissa) return false;
    number.push_back('0');
  }
  long exponent = 0;
  if (i < text.size()) {
    const char letter = upper(text[i]);
    const bool isLetter = letter == 'E' || letter == 'D' || (syntax.exponentQ && letter == 'Q');
    if (!isLetter && letter != '+' && letter != '-') return false;
    if (isLetter) ++i;
    bool exponentNegative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
      exponentNegative = text[i] == '-';
      ++i;
    }
    if (i >= text.size()) return false;
    for (; i < text.size(); ++i) {
      if (!isDigit(text[i])) return false;
      if (exponent < 100000) exponent = exponent * 10 + (text[i] - '0');
    }
    if (exponentNegative) exponent = -exponent;
  }
  if (!point) exponent -= syntax.impliedDecimals;
  number += 'e';
  number += std::to_string(exponent);
  value = std::strtof(number.c_str(), nullptr);
  return true;
}

// A field without its blanks; only blanks are ignored in a numeric field.
std::string withoutBlanks(std::string_view field) {
  std::string compact;
  compact.reserve(field.size());
  for (const char c : field) {
    if (c != ' ') compact.push_back(c);
  }
  return compact;
}

}  // namespace

bool readRealField(std::string_view field, int decimals, float& value) {
  const std::string compact = withoutBlanks(field);
  if (compact.empty()) {
    value = 0.0f;
    return true;
  }
  std::string_view text(compact);
  bool negative = false;
  if (text.front() == '+' || text.front() == '-') {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  if (text.empty()) {
    value = negative ? -0.0f : 0.0f;
    return true;
  }
  if (readSpecial(text, negative, value)) return true;
  return readUnsignedReal(text, negative, {decimals, false, true}, value);
}

bool readIntegerField(std::string_view field, int32_t& value) {
  const std::string compact = withoutBlanks(field);
  if (compact.empty()) {
    value = 0;
    return true;
  }
  return readListInteger(compact, value) == ListValue::Ok;
}

ListValue readListInteger(std::string_view token, int32_t& value) {
  bool negative = false;
  if (!token.empty() && (token.front() == '+' || token.front() == '-')) {
    negative = token.front() == '-';
    token.remove_prefix(1);
  }
  if (token.empty()) return ListValue::Malformed;
  int64_t magnitude = 0;
  bool overflow = false;
  for (const char c : token) {
    if (!isDigit(c)) return ListValue::Malformed;
    if (!overflow) {
      magnitude = magnitude * 10 + (c - '0');
      overflow = magnitude > std::numeric_limits<int32_t>::max();
    }
  }
  if (overflow) return ListValue::Overflow;
  value = static_cast<int32_t>(negative ? -magnitude : magnitude);
  return ListValue::Ok;
}

bool readListReal(std::string_view token, float& value) {
  bool negative = false;
  if (!token.empty() && (token.front() == '+' || token.front() == '-')) {
    negative = token.front() == '-';
    token.remove_prefix(1);
  }
  if (token.empty()) return false;
  if (readSpecial(token, negative, value)) return true;
  return readUnsignedReal(token, negative, {0, true, false}, value);
}

}  // namespace rio
