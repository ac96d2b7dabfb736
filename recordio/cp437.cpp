#include "recordio/cp437.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

namespace rio {
namespace {

// Unicode code points of the bytes 128..255 of code page 437.
constexpr std::array<char32_t, 128> UpperHalf = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE,
    0x00EC, 0x00C4, 0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9, 0x00FF, 0x00D6,
    0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA,
    0x00BA, 0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB, 0x2591, 0x2592, 0x2593, 0x2502,
    0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510, 0x2514,
    0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F, 0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550,
    0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B, 0x256A, 0x2518, 0x250C,
    0x2588, 0x2584, 0x258C, 0x2590, 0x2580, 0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229, 0x2261, 0x00B1, 0x2265, 0x2264, 0x2320,
    0x2321, 0x00F7, 0x2248, 0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0};

struct UpperByte {
  char32_t codePoint;
  uint8_t byte;
  constexpr bool operator<(const UpperByte& other) const { return codePoint < other.codePoint; }
};

// The upper half ordered by code point, for a binary search.
constexpr std::array<UpperByte, 128> UpperByCodePoint = [] {
  std::array<UpperByte, 128> bytes{};
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = {UpperHalf[i], static_cast<uint8_t>(0x80 + i)};
  std::sort(bytes.begin(), bytes.end());
  return bytes;
}();

char cp437Byte(char32_t codePoint) {
  if (codePoint < 0x80) return static_cast<char>(codePoint);
  const auto found = std::lower_bound(UpperByCodePoint.begin(), UpperByCodePoint.end(), UpperByte{codePoint, 0});
  return found != UpperByCodePoint.end() && found->codePoint == codePoint ? static_cast<char>(found->byte) : '?';
}

// Length of the UTF-8 sequence starting at text[at] and its code point, or 0
// when the bytes there are not a valid multi-byte sequence.
std::size_t decodeSequence(std::string_view text, std::size_t at, char32_t& codePoint) {
  const auto lead = static_cast<uint8_t>(text[at]);
  std::size_t length = 0;
  if ((lead & 0xE0) == 0xC0) {
    length = 2;
    codePoint = lead & 0x1F;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3;
    codePoint = lead & 0x0F;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4;
    codePoint = lead & 0x07;
  } else {
    return 0;
  }
  if (at + length > text.size()) return 0;
  for (std::size_t k = 1; k < length; ++k) {
    const auto next = static_cast<uint8_t>(text[at + k]);
    if ((next & 0xC0) != 0x80) return 0;
    codePoint = (codePoint << 6) | (next & 0x3F);
  }
  return codePoint >= 0x80 ? length : 0;
}

// Eight bytes at a time while none of them has its high bit set.
std::size_t asciiEndFrom(std::string_view text, std::size_t from) {
  constexpr uint64_t HighBits = 0x8080808080808080u;
  std::size_t at = from;
  for (uint64_t word = 0; at + sizeof word <= text.size(); at += sizeof word) {
    std::memcpy(&word, text.data() + at, sizeof word);
    if ((word & HighBits) != 0) break;
  }
  while (at < text.size() && static_cast<uint8_t>(text[at]) < 0x80) ++at;
  return at;
}

void appendUtf8(std::string& out, char32_t codePoint) {
  if (codePoint < 0x80) {
    out.push_back(static_cast<char>(codePoint));
  } else if (codePoint < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (codePoint >> 6)));
    out.push_back(static_cast<char>(0x80 | (codePoint & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xE0 | (codePoint >> 12)));
    out.push_back(static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (codePoint & 0x3F)));
  }
}

}  // namespace

std::string toUtf8(std::string_view cp437) {
  std::string out;
  out.reserve(cp437.size());
  for (const char c : cp437) {
    const auto byte = static_cast<uint8_t>(c);
    appendUtf8(out, byte < 0x80 ? char32_t{byte} : UpperHalf[byte - 0x80]);
  }
  return out;
}

// Runs of ASCII, nearly all of any text, are copied as they stand.
bool isAscii(std::string_view text) { return asciiEndFrom(text, 0) == text.size(); }

void appendCp437(std::string& out, std::string_view utf8) {
  for (std::size_t i = 0; i < utf8.size();) {
    const std::size_t asciiEnd = asciiEndFrom(utf8, i);
    out.append(utf8.substr(i, asciiEnd - i));
    i = asciiEnd;
    if (i == utf8.size()) break;
    char32_t codePoint = 0;
    const std::size_t length = decodeSequence(utf8, i, codePoint);
    if (length == 0) {
      out.push_back(utf8[i]);
      ++i;
    } else {
      out.push_back(cp437Byte(codePoint));
      i += length;
    }
  }
}

char32_t unicodeOfCp437(unsigned char byte) { return byte < 0x80 ? byte : UpperHalf[byte - 0x80]; }

std::string toCp437(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  appendCp437(out, utf8);
  return out;
}

}  // namespace rio
