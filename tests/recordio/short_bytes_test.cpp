#include <gtest/gtest.h>

#include <string>

#include "recordio/short_bytes.h"

namespace {

// Every length across the boundaries of the overlapping stores: exactly
// `count` bytes are written, and none on either side of them.
TEST(ShortBytes, CopyAndFillWriteExactlyTheirBytes) {
  const std::string source = "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOP";
  for (std::size_t count = 0; count <= 40; ++count) {
    std::string copied(count + 16, '#');
    rio::copyBytes(copied.data() + 8, source.data(), count);
    EXPECT_EQ(copied, std::string(8, '#') + source.substr(0, count) + std::string(8, '#')) << count;

    std::string filled(count + 16, '#');
    rio::fillBlanks(filled.data() + 8, count);
    EXPECT_EQ(filled, std::string(8, '#') + std::string(count, ' ') + std::string(8, '#')) << count;
  }
}

}  // namespace
