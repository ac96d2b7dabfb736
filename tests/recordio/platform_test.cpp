#include <gtest/gtest.h>

#ifndef _WIN32  // closed standard descriptors are a POSIX matter
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "recordio/platform.h"

namespace {

struct ClosedCase {
  const char* label;
  std::vector<int> closed;  // standard descriptors closed before start-up
};

class ClosedStandardStreams : public ::testing::TestWithParam<ClosedCase> {};

// In a child: each closed descriptor is taken again by a placeholder on
// which a transfer fails, and the next file opened gets a descriptor above 2.
[[noreturn]] void prepareWithClosed(const std::vector<int>& closed) {
  for (const int fd : closed) ::close(fd);
  rio::platform::prepareStandardStreams();
  char byte = 'x';
  for (int fd = 0; fd <= 2; ++fd) {
    if (::fcntl(fd, F_GETFD) == -1) std::_Exit(1);
  }
  for (const int fd : closed) {
    const bool transferred = fd == 0 ? ::read(fd, &byte, 1) >= 0 : ::write(fd, &byte, 1) >= 0;
    if (transferred) std::_Exit(2);
  }
  const int next = ::open("/", O_RDONLY);
  std::_Exit(next > 2 ? 0 : 3);
}

TEST_P(ClosedStandardStreams, AreHeldByPlaceholdersThatRefuseTransfers) {
  EXPECT_EXIT(prepareWithClosed(GetParam().closed), ::testing::ExitedWithCode(0), "");
}

INSTANTIATE_TEST_SUITE_P(Platform, ClosedStandardStreams,
                         ::testing::Values(ClosedCase{"None", {}}, ClosedCase{"Input", {0}},
                                           ClosedCase{"Output", {1}}, ClosedCase{"All", {0, 1, 2}}),
                         [](const auto& info) { return std::string(info.param.label); });

}  // namespace
#endif
