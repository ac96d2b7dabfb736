#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "driver/driver.h"
#include "linedata/scripted_console.h"
#include "recordio/console_capture.h"
#include "recordio/unit_numbers.h"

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
  const FileName name = formFileName(BaseName(c.base), c.extension);
  EXPECT_EQ(name.view(), FileName(c.expected).view());
}

INSTANTIATE_TEST_SUITE_P(Driver, FileNames,
                         ::testing::Values(NameCase{"LINEA1    ", ".LAT", "LINEA1.LAT"},
                                           NameCase{"  LINEA1", ".SAL", "  LINEA1.SAL"},  // leading blanks kept
                                           NameCase{"LINEA 1", ".SAL", "LINEA 1.SAL"},    // inner blanks kept
                                           NameCase{"        ", ".PRG", ".PRG"},
                                           NameCase{"ABCDEFGHIJKLMNOPQRSTUVWXYZ1234", ".LAT",
                                                    "ABCDEFGHIJKLMNOPQRSTUVWXYZ1234.LAT"}));

// The driver of a fresh run on a typed script, in a fresh working folder.
class DriverRun {
 public:
  explicit DriverRun(const std::string& typed) : input_(typed), run_(rio::ConsoleStreams{input_.fd(), output_.fd()}) {}

  int status() { return runDriver(run_); }

  // The cause of the run-time error with which the driver stops when the
  // script runs out.
  std::string causeAtEndOfScript() {
    try {
      runDriver(run_);
    } catch (const rio::RuntimeError& error) {
      EXPECT_EQ(error.unit(), ConsoleIn);
      return error.cause();
    }
    return "the driver returned before the script ran out";
  }

  // The bytes of a file, after every unit is written out.
  std::string file(const std::string& name) {
    run_.io.closeAll();
    std::ifstream in(folder_.path() / name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }

  const std::filesystem::path& folder() const { return folder_.path(); }

 private:
  testing::WorkingFolder folder_;
  rio::testing::TempFile input_;
  rio::testing::TempFile output_;
  Run run_;
};

TEST(Driver, DialogueReportNameTakesTheFirstEightCharacters) {
  DriverRun run("\n2\nABCDEFGHIJ\n");
  EXPECT_EQ(run.causeAtEndOfScript(), "End of file");
  EXPECT_TRUE(std::filesystem::exists(run.folder() / "ABCDEFGH.SAL"));
  EXPECT_NE(run.file("ABCDEFGH.SAL").find("T O R V E L A"), std::string::npos);  // the banner opens it
}

TEST(Driver, CatalogueReportHasNoBannerAndAnEmptyNameGivesDotSal) {
  DriverRun run("\n3\n\n");
  EXPECT_EQ(run.causeAtEndOfScript(), "End of file");
  ASSERT_TRUE(std::filesystem::exists(run.folder() / ".SAL"));
  EXPECT_EQ(run.file(".SAL").find("T O R V E L A"), std::string::npos);
}

TEST(Driver, ChoiceNineEndsAtOnceAndOpensNothing) {
  DriverRun run("\n9\n");
  EXPECT_EQ(run.status(), 0);
  EXPECT_TRUE(std::filesystem::is_empty(run.folder()));
}

TEST(Driver, SourceNameTooLongEndsWithStatusOneAndOpensNothing) {
  DriverRun run("\n1\n" + std::string(31, 'A') + "\n");
  EXPECT_EQ(run.status(), 1);
  EXPECT_TRUE(std::filesystem::is_empty(run.folder()));
}

}  // namespace
}  // namespace torvela
