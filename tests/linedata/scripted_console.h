#pragma once

// A console that reads a fixed script, inside a fresh temporary working
// folder, so that a test can run a dialogue or a writer and look at every
// byte it shows and at every file it writes there.

#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>

#include "recordio/console_capture.h"
#include "support/temporary_folder.h"

namespace torvela::testing {

// Makes a fresh folder the working folder for its lifetime.
class WorkingFolder {
 public:
  WorkingFolder() : previous_(std::filesystem::current_path()) {
    path_ = makeTemporaryFolder("torvela-test-");
    std::filesystem::current_path(path_);
  }
  ~WorkingFolder() {
    std::filesystem::current_path(previous_);
    std::filesystem::remove_all(path_);
  }
  WorkingFolder(const WorkingFolder&) = delete;
  WorkingFolder& operator=(const WorkingFolder&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path previous_;
  std::filesystem::path path_;
};

class ScriptedConsole {
 public:
  explicit ScriptedConsole(const std::string& script) : console_(script) {}

  rio::Io& io() { return console_.io(); }

  // Writes out every unit and returns all that the console showed.
  std::string console() { return console_.shown(); }

  // The bytes of a file of the working folder, after every unit is written out.
  std::string file(const std::string& name) {
    console_.io().closeAll();
    std::ifstream in(folder_.path() / name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }

 private:
  WorkingFolder folder_;  // entered before the console opens any file
  rio::testing::ConsoleCapture console_;
};

}  // namespace torvela::testing
