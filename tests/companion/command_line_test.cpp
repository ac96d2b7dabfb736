#include "companion/command_line.h"

#include <gtest/gtest.h>

namespace torvela::datos {
namespace {

struct CommandLineCase {
  const char* name;
  std::vector<std::string> arguments;
  bool json, svg, sal;
  std::string folder;
  std::vector<std::string> files;
};

void PrintTo(const CommandLineCase& c, std::ostream* out) { *out << c.name; }

class CommandLineTable : public testing::TestWithParam<CommandLineCase> {};

TEST_P(CommandLineTable, OutputsFolderAndFiles) {
  const CommandLineCase& c = GetParam();
  const ParsedCommandLine parsed = parseCommandLine(c.arguments);
  ASSERT_TRUE(parsed.commandLine) << parsed.error;
  const CommandLine& line = *parsed.commandLine;
  EXPECT_EQ(line.outputs.json, c.json);
  EXPECT_EQ(line.outputs.svg, c.svg);
  EXPECT_EQ(line.outputs.sal, c.sal);
  EXPECT_EQ(line.outputFolder, c.folder);
  EXPECT_EQ(line.lineFiles, c.files);
}

INSTANTIATE_TEST_SUITE_P(
    Forms, CommandLineTable,
    testing::Values(
        CommandLineCase{"NoOutputNamedGivesJsonAndDrawing", {"A.LAT"}, true, true, false, "", {"A.LAT"}},
        CommandLineCase{"OnlyTheReport", {"--sal", "A.LAT", "B.LAT"}, false, false, true, "", {"A.LAT", "B.LAT"}},
        CommandLineCase{"FolderSeparate", {"-o", "out", "--json", "A.LAT"}, true, false, false, "out", {"A.LAT"}},
        CommandLineCase{"FolderJoined", {"-oout", "A.LAT"}, true, true, false, "out", {"A.LAT"}},
        CommandLineCase{"FolderLongForm", {"--output=out", "--svg", "A.LAT"}, false, true, false, "out", {"A.LAT"}},
        CommandLineCase{"DashDashEndsOptions", {"--", "-o.LAT", "--sal"}, true, true, false, "", {"-o.LAT", "--sal"}},
        CommandLineCase{"LoneDashIsAFile", {"-"}, true, true, false, "", {"-"}}),
    [](const testing::TestParamInfo<CommandLineCase>& info) { return std::string(info.param.name); });

TEST(CommandLine, RefusesWhatItCannotUse) {
  const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
      {{"--jsn", "A.LAT"}, "unknown option --jsn"},
      {{"A.LAT", "-o"}, "option -o needs a folder"},
      {{"--json"}, "no line data file given"},
      {{"-o", "", "A.LAT"}, "the output folder is an empty name"},
  };
  for (const auto& [arguments, error] : cases) {
    const ParsedCommandLine parsed = parseCommandLine(arguments);
    EXPECT_FALSE(parsed.commandLine);
    EXPECT_EQ(parsed.error, error);
  }
}

TEST(CommandLine, HelpAndVersionNeedNoFile) {
  EXPECT_TRUE(parseCommandLine({"--help"}).commandLine->showHelp);
  EXPECT_TRUE(parseCommandLine({"-V"}).commandLine->showVersion);
}

}  // namespace
}  // namespace torvela::datos
