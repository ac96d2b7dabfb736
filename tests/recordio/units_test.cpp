#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "recordio/io.h"
#include "tests/recordio/console_capture.h"

namespace {

using rio::testing::ConsoleCapture;

std::string fileContent(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

class Units : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (std::filesystem::temp_directory_path() / "torvela_units_XXXXXX").string();
    dir_ = ::mkdtemp(pattern.data());
  }
  void TearDown() override { std::system(("rm -rf '" + dir_ + "'").c_str()); }
  std::string path(const std::string& name) const { return dir_ + "/" + name; }
  std::string dir_;
};

std::string causeOf(ConsoleCapture& console, int unit, const std::string& name) {
  try {
    console.io().open(unit, name);
  } catch (const rio::RuntimeError& error) {
    return error.cause();
  }
  return {};
}

TEST_F(Units, RewrittenReportHoldsNothingOfItsOldContent) {
  {
    std::ofstream old(path("R.SAL"), std::ios::binary);
    old << "old content that is much longer than the new one\r\n";
  }
  ConsoleCapture console;
  console.io().open(2, path("R.SAL") + "      ");  // trailing blanks of the field
  console.io().write(2, "('NEW')");
  console.io().close(2);
  EXPECT_EQ(fileContent(path("R.SAL")), "NEW\r\n");
}

TEST_F(Units, MissingFileIsCreatedEmptyAndReadingItIsEndOfFile) {
  ConsoleCapture console;
  console.io().open(1, path("L.LAT"));
  rio::FixedText<80> text;
  try {
    console.io().read(1, "(A80)", text);
    FAIL();
  } catch (const rio::RuntimeError& error) {
    EXPECT_EQ(error.cause(), "End of file");
    EXPECT_EQ(error.unit(), 1);
    EXPECT_EQ(error.fileName(), path("L.LAT"));
  }
  console.io().closeAll();
  struct stat info {};
  EXPECT_EQ(::stat(path("L.LAT").c_str(), &info), 0);
  EXPECT_EQ(info.st_size, 0);
}

TEST_F(Units, OpenFailuresNameTheirCause) {
  ConsoleCapture console;
  EXPECT_EQ(causeOf(console, 2, path("nodir/R.SAL")), "File '" + path("nodir/R.SAL") + "' does not exist");
  EXPECT_EQ(causeOf(console, 2, dir_), "'" + dir_ + "' is a directory");
  EXPECT_EQ(causeOf(console, 2, std::string(260, 'a')), "File name too long");
  console.io().open(1, path("A.LAT"));
  EXPECT_EQ(causeOf(console, 2, path("A.LAT")), "File already opened in another unit");
  EXPECT_EQ(causeOf(console, 1, path("A.LAT")), "");  // same unit, same file: unchanged
  if (::geteuid() != 0) {
    std::ofstream(path("locked")) << "x";
    ::chmod(path("locked").c_str(), 0);
    EXPECT_EQ(causeOf(console, 4, path("locked")), "Permission denied trying to open file '" + path("locked") + "'");
  }
}

TEST_F(Units, ReopeningAUnitOnAnotherFileClosesTheFirst) {
  ConsoleCapture console;
  console.io().open(2, path("A.SAL"));
  console.io().write(2, "('A')");
  console.io().open(2, path("B.SAL"));
  console.io().write(2, "('B')");
  console.io().closeAll();
  EXPECT_EQ(fileContent(path("A.SAL")), "A\r\n");
  EXPECT_EQ(fileContent(path("B.SAL")), "B\r\n");
}

TEST_F(Units, LargeReportIsWrittenWhole) {
  ConsoleCapture console;
  console.io().open(2, path("BIG.SAL"));
  for (int i = 0; i < 2000; ++i) console.io().write(2, "(I6,F9.3)", int32_t{i}, 0.5f);
  console.io().close(2);
  EXPECT_EQ(fileContent(path("BIG.SAL")).size(), 2000u * 17u);
}

TEST(RuntimeErrorReport, GivesPlaceUnitFileAndCause) {
  const rio::RuntimeError error(rio::SourceLocation::current(), 5, "stdin", "End of file");
  const std::string text = error.reportText();
  EXPECT_NE(text.find("tests/recordio/units_test.cpp"), std::string::npos) << text;
  EXPECT_NE(text.find("5"), std::string::npos);
  EXPECT_NE(text.find("'stdin'"), std::string::npos);
  EXPECT_NE(text.find("End of file\r\n"), std::string::npos);
  EXPECT_EQ(text.find(" en /"), std::string::npos) << "the place is relative to the sources";
}

}  // namespace
