#include "driver/program.h"

#include <cstdlib>
#include <exception>
#include <optional>
#include <string>

#include "driver/driver.h"
#include "recordio/platform.h"

namespace torvela {

int runProgram() {
  // Before any file is opened, so that none can take the place of the console.
  rio::platform::prepareStandardStreams();
  // The run lives in this frame rather than on the heap: the first pages
  // of the stack are in place when the program starts, while each page
  // the heap adds costs the start a little.
  std::optional<Run> run;
  try {
    run.emplace();
  } catch (const std::exception& error) {
    rio::platform::writeAllOrGiveUp(rio::ConsoleStreams{}.errorFd, rio::failureReport(error.what()));
    return 2;
  }
  return runToEnd(run->io, [&] { return runDriver(*run); });
}

namespace {

std::string terminationCause() {
  const std::exception_ptr current = std::current_exception();
  if (!current) return "terminate called without an active exception";
  try {
    std::rethrow_exception(current);
  } catch (const std::exception& error) {
    return std::string("terminate called after an exception: ") + error.what();
  } catch (...) {
  }
  return "terminate called after an unknown exception";
}

}  // namespace

void reportTerminationAndAbort() noexcept {
  try {
    rio::platform::writeAllOrGiveUp(rio::ConsoleStreams{}.errorFd, rio::failureReport(terminationCause()));
  } catch (...) {
    // Nothing more can be told: the program ends all the same.
  }
  std::abort();
}

}  // namespace torvela
