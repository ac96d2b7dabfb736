#include "driver/driver.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "linedata/scripted_console.h"
#include "recordio/console_capture.h"

namespace torvela {
namespace {

struct NameCase {
  const char* base;
  const char* extension;
  const char* expected;
};

class FileNames : public ::testing::TestWithParam<NameCase> {};

TEST_P(FileNames, BaseNameWithoutTrailingBlanksThenTheExtension) {
  const NameCase& c = GetParam();
  const FileName name = formFileName(c.base, c.extension);
  EXPECT_EQ(name.view(), FileName(c.expected).view());
}

INSTANTIATE_TEST_SUITE_P(Driver, FileNames,
                         ::testing::Values(NameCase{"LINEA1    ", ".LAT", "LINEA1.LAT"},
                                           NameCase{"  LINEA1", ".SAL", "  LINEA1.SAL"},  // leading blanks kept
                                           NameCase{"        ", ".PRG", ".PRG"},
                                           NameCase{"ABCDEFGHIJKLMNOPQRSTUVWXYZ1234", ".LAT",
                                                    "ABCDEFGHIJKLMNOPQRSTUVWXYZ1234.LAT"}));

std::string fileContent(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Runs the driver of a fresh run on a typed script; returns the cause of the
// run-time error that ends it, empty when it ends normally.
std::string runScript(const std::string& typed) {
  rio::testing::TempFile input(typed);
  rio::testing::TempFile output;
  Run run(rio::ConsoleStreams{input.fd(), output.fd()});
  try {
    runDriver(run);
    run.io.closeAll();
  } catch (const rio::RuntimeError& error) {
    run.io.closeAll();
    return error.cause();
  }
  return {};
}

TEST(Driver, DialogueReportNameTakesTheFirstEightCharacters) {
  testing::WorkingFolder folder;
  EXPECT_EQ(runScript("\n2\nABCDEFGHIJ\n"), "End of file");
  EXPECT_TRUE(std::filesystem::exists("ABCDEFGH.SAL"));
  EXPECT_NE(fileContent("ABCDEFGH.SAL").find("T O R V E L A"), std::string::npos);  // the banner opens it
}

TEST(Driver, CatalogueReportHasNoBannerAndAnEmptyNameGivesDotSal) {
  testing::WorkingFolder folder;
  EXPECT_EQ(runScript("\n3\n\n"), "End of file");
  ASSERT_TRUE(std::filesystem::exists(".SAL"));
  EXPECT_EQ(fileContent(".SAL").find("T O R V E L A"), std::string::npos);
}

TEST(Driver, ChoiceNineEndsAtOnceAndOpensNothing) {
  testing::WorkingFolder folder;
  EXPECT_EQ(runScript("\n9\n"), "");
  EXPECT_TRUE(std::filesystem::is_empty(folder.path()));
}

}  // namespace
}  // namespace torvela
