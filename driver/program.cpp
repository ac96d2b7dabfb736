#include "driver/program.h"

#include <memory>

#include "driver/driver.h"
#include "recordio/platform.h"

namespace torvela {

int runProgram() {
  // Before any file is opened, so that none can take the place of the console.
  rio::platform::prepareStandardStreams();
  std::unique_ptr<Run> run;
  try {
    run = std::make_unique<Run>();
  } catch (const std::exception& error) {
    rio::platform::writeAllOrGiveUp(rio::ConsoleStreams{}.errorFd, rio::failureReport(error.what()));
    return 2;
  }
  return runToEnd(run->io, [&] { return runDriver(*run); });
}

}  // namespace torvela
