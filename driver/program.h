#pragma once

// The program from its start to its exit status.

#include <exception>

#include "recordio/io.h"

namespace torvela {

// Runs `body` and ends the run: whichever way it leaves, every unit is
// closed, and a failure is reported on standard error. Returns the exit
// status: the body's own, or 2 after a failure.
template <class Body>
int runToEnd(rio::Io& io, Body&& body) {
  try {
    const int status = body();
    io.closeAll();
    return status;
  } catch (const rio::RuntimeError& error) {
    io.endWithReport(error.reportText());
  } catch (const std::exception& error) {
    io.endWithReport(rio::failureReport(error.what()));
  } catch (...) {
    io.endWithReport(rio::failureReport("unknown exception"));
  }
  return 2;
}

// The whole program on the process's own console.
int runProgram();

// Where std::terminate is reached, which only a fault of the program does:
// writes the failure report of the exception being handled, if any, to
// standard error and aborts.
[[noreturn]] void reportTerminationAndAbort() noexcept;

}  // namespace torvela
