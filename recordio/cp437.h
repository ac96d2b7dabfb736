#pragma once

#include <string>
#include <string_view>

namespace rio {

// Converts UTF-8 text to code page 437 bytes. ASCII stays as it is; a
// character that the code page lacks becomes '?'. A byte that does not start
// a valid UTF-8 sequence is taken as a code page 437 byte already, so text
// that is already converted passes unchanged.
std::string toCp437(std::string_view utf8);

// Converts code page 437 bytes to UTF-8: every byte is one character.
std::string toUtf8(std::string_view cp437);

// Appends the conversion of `utf8` to `out` (no allocation beyond `out`).
void appendCp437(std::string& out, std::string_view utf8);

// Whether every byte is ASCII, which the conversion leaves as it is.
bool isAscii(std::string_view text);

// The Unicode code point of one code page 437 byte.
char32_t unicodeOfCp437(unsigned char byte);

}  // namespace rio
