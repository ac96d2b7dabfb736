#include "recordio/byte_scan.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Every length up to three words, the byte looked for (or the first other
// byte, which is also the last one) at every place or nowhere, among bytes
// that differ from it in the lowest bit, the highest bit or the two highest:
// those a faulty word test (a borrow between bytes, a high bit taken for a
// match) confuses with it.
TEST(ByteScan, FindsTheFirstMatchAtEveryPlace) {
  for (const char c : {',', ' ', '\0', '\x80', '\xff'}) {
    for (std::size_t length = 0; length <= 24; ++length) {
      for (std::size_t place = 0; place <= length; ++place) {
        std::string text(length, ' ');
        for (std::size_t i = 0; i < length; ++i) text[i] = static_cast<char>(c ^ "\x01\x80\xc0"[i % 3]);
        if (place < length) text[place] = c;
        if (place + 2 < length) text[place + 2] = c;  // only the first one counts
        const char* begin = text.data();
        EXPECT_EQ(rio::firstOf(begin, begin + length, c) - begin, static_cast<long>(place))
            << int(c) << " length " << length;

        std::string same(length, c);
        if (place < length) same[place] = static_cast<char>(c ^ "\x01\x80\xc0"[place % 3]);
        EXPECT_EQ(rio::firstOtherThan(same.data(), same.data() + length, c) - same.data(), static_cast<long>(place))
            << int(c) << " length " << length;
        // From the other end: the last other byte is the one at `place`.
        const long end = place < length ? static_cast<long>(place) + 1 : 0;
        EXPECT_EQ(rio::endWithout(same.data(), same.data() + length, c) - same.data(), end)
            << int(c) << " length " << length;
      }
    }
  }
}

// Every length up to three blocks of sixteen, an LF or a CR at every place
// or none, the other one behind it, among bytes next to both.
TEST(ByteScan, FindsTheFirstLineEndAtEveryPlace) {
  for (const char end : {'\n', '\r'}) {
    for (std::size_t length = 0; length <= 48; ++length) {
      for (std::size_t place = 0; place <= length; ++place) {
        std::string text(length, ' ');
        for (std::size_t i = 0; i < length; ++i) text[i] = "\x0b\x0c\x0e\x8a\x8d\t"[i % 6];
        if (place < length) text[place] = end;
        if (place + 1 < length) text[place + 1] = end == '\n' ? '\r' : '\n';
        const char* begin = text.data();
        EXPECT_EQ(rio::firstLineEnd(begin, begin + length) - begin, static_cast<long>(place))
            << int(end) << " length " << length;
      }
    }
  }
}

}  // namespace
