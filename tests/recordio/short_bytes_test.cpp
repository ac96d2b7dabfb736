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

// Whole blocks: the first `count` bytes are the source's, and nothing is
// written further than the overrun allowed past them.
TEST(ShortBytes, CopyInBlocksCopiesItsBytesAndOverrunsBoundedly) {
  const std::string source(100, 'x');
  for (std::size_t count = 0; count <= 48; ++count) {
    std::string copied(count + rio::CopyOverrun + 8, '#');
    rio::copyInBlocks(copied.data(), source.data(), count);
    EXPECT_EQ(copied.substr(0, count), source.substr(0, count)) << count;
    EXPECT_EQ(copied.substr(count + rio::CopyOverrun), std::string(8, '#')) << count;
  }
}

}  // namespace
