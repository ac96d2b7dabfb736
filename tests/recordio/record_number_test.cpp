#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "recordio/cp437.h"
#include "recordio/io.h"

namespace {

// The record number of an input unit names the record that a failing read
// was reading, or the record that was missing at the end of the file.
TEST(RecordNumber, CountsRecordsReadAndNamesTheMissingOne) {
  const std::filesystem::path path =
      std::filesystem::temp_directory_path() / ("torvela_record_number_" + std::to_string(::getpid()) + ".LAT");
  {
    std::ofstream file(path, std::ios::binary);
    file << "  1.5\r\nLETRAS\r\n";
  }
  rio::Io io;
  EXPECT_EQ(io.recordNumber(1), 0u);
  io.open(1, path.string());
  float value = 0.0f;
  io.read(1, "(F5.0)", value);
  EXPECT_EQ(io.recordNumber(1), 1u);
  EXPECT_THROW(io.read(1, "(F8.0)", value), rio::RuntimeError);
  EXPECT_EQ(io.recordNumber(1), 2u);
  EXPECT_THROW(io.read(1, "(F8.0)", value), rio::RuntimeError);
  EXPECT_EQ(io.recordNumber(1), 3u);
  io.close(1);
  io.open(1, path.string());  // a file opened again counts from its start
  io.read(1, "(F5.0)", value);
  EXPECT_EQ(io.recordNumber(1), 1u);
  io.close(1);
  std::filesystem::remove(path);
}

TEST(Cp437, EveryByteBecomesOneCharacterOfUtf8AndBack) {
  EXPECT_EQ(rio::toUtf8("A\x80\xA4\xC4\xE1\xFF"), "A\xC3\x87\xC3\xB1\xE2\x94\x80\xC3\x9F\xC2\xA0");
  for (int byte = 0; byte < 256; ++byte) {
    const std::string one(1, static_cast<char>(byte));
    EXPECT_EQ(rio::toCp437(rio::toUtf8(one)), one) << byte;
  }
  // Characters the code page lacks, below, between and above its own.
  EXPECT_EQ(rio::toCp437("\xC2\x80|\xE2\x82\xAC|\xEF\xBF\xBD"), "?|?|?");
}

}  // namespace
