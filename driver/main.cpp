#include <unistd.h>

#include <csignal>
#include <memory>
#include <string>

#include "driver/driver.h"

namespace {

void writeToStandardError(const std::string& text) {
  std::string_view rest(text);
  while (!rest.empty()) {
    const ssize_t written = ::write(STDERR_FILENO, rest.data(), rest.size());
    if (written <= 0) return;
    rest.remove_prefix(static_cast<std::size_t>(written));
  }
}

}  // namespace

int main() {
  // A closed pipe on standard output is reported as a failed write, not a signal.
  std::signal(SIGPIPE, SIG_IGN);
  auto run = std::make_unique<torvela::Run>();
  try {
    const int status = torvela::runDriver(*run);
    run->io.closeAll();
    return status;
  } catch (const rio::RuntimeError& error) {
    try {
      run->io.closeAll();
    } catch (const rio::RuntimeError&) {
      // Everything that could be written out has been; the first failure is reported.
    }
    writeToStandardError(error.reportText());
    return 2;
  }
}
