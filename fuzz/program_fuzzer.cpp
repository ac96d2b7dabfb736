// Fuzz target: the whole program in-process. Input: the console script, NUL,
// then the content of the line data file L.LAT. Each input runs in a fresh
// temporary folder; the run must end normally or with a run-time error.

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>

#include "driver/driver.h"
#include "fuzz/fuzz_support.h"

namespace {

namespace fs = std::filesystem;

// A typed name could leave the temporary folder; such scripts are skipped.
bool staysInFolder(std::string_view script) {
  if (script.find("..") != std::string_view::npos) return false;
  std::size_t lineStart = 0;
  while (lineStart < script.size()) {
    if (script[lineStart] == '/') return false;
    const std::size_t end = script.find_first_of("\r\n", lineStart);
    if (end == std::string_view::npos) break;
    lineStart = end + 1;
  }
  return true;
}

// A fresh folder as the working directory for the lifetime of the object.
class FreshFolder {
 public:
  FreshFolder() : previous_(fs::current_path()) {
    std::string pattern = (fs::temp_directory_path() / "torvela_fuzz_XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) std::abort();
    path_ = pattern;
    fs::current_path(path_);
  }
  ~FreshFolder() {
    fs::current_path(previous_);
    std::error_code ignored;
    fs::remove_all(path_, ignored);
  }
  FreshFolder(const FreshFolder&) = delete;
  FreshFolder& operator=(const FreshFolder&) = delete;

 private:
  fs::path previous_;
  fs::path path_;
};

void runProgram(int consoleInput) {
  auto run = std::make_unique<torvela::Run>(rio::ConsoleStreams{consoleInput, fuzz::nullOutput()});
  try {
    torvela::runDriver(*run);
    run->io.closeAll();
  } catch (const rio::RuntimeError&) {
    try {
      run->io.closeAll();
    } catch (const rio::RuntimeError&) {
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  fuzz::Input input(data, size);
  const std::string_view script = input.part();
  const std::string_view lineData = input.rest();
  if (!staysInFolder(script)) return -1;
  const FreshFolder folder;
  {
    std::ofstream file("L.LAT", std::ios::binary);
    file.write(lineData.data(), static_cast<std::streamsize>(lineData.size()));
  }
  const fuzz::ContentFd console(script);
  runProgram(console.fd());
  return 0;
}
