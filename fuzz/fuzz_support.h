#pragma once

// Helpers shared by the fuzz targets: input split into parts, descriptors
// for the console of an engine under test.

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>

namespace fuzz {

// The bytes of one fuzz input, taken apart front to back.
class Input {
 public:
  Input(const uint8_t* data, std::size_t size) : rest_(reinterpret_cast<const char*>(data), size) {}

  // The bytes up to the next NUL (which is consumed), or all that is left.
  std::string_view part() {
    const std::size_t end = rest_.find('\0');
    const std::string_view taken = rest_.substr(0, end);
    rest_.remove_prefix(end == std::string_view::npos ? rest_.size() : end + 1);
    return taken;
  }
  // One byte, 0 when nothing is left.
  uint8_t byte() {
    if (rest_.empty()) return 0;
    const auto value = static_cast<uint8_t>(rest_.front());
    rest_.remove_prefix(1);
    return value;
  }
  // The next `count` bytes, or all that is left.
  std::string_view take(std::size_t count) {
    const std::string_view taken = rest_.substr(0, count);
    rest_.remove_prefix(taken.size());
    return taken;
  }
  template <class T>
  T value() {
    T result{};
    const std::size_t n = rest_.size() < sizeof(T) ? rest_.size() : sizeof(T);
    std::memcpy(&result, rest_.data(), n);
    rest_.remove_prefix(n);
    return result;
  }
  bool empty() const { return rest_.empty(); }
  std::string_view rest() const { return rest_; }

 private:
  std::string_view rest_;
};

// A descriptor that reads `content` from its start; closes itself.
class ContentFd {
 public:
  explicit ContentFd(std::string_view content) : fd_(::memfd_create("fuzz-input", MFD_CLOEXEC)) {
    if (fd_ < 0) std::abort();
    std::string_view rest = content;
    while (!rest.empty()) {
      const ssize_t written = ::write(fd_, rest.data(), rest.size());
      if (written <= 0) std::abort();
      rest.remove_prefix(static_cast<std::size_t>(written));
    }
    ::lseek(fd_, 0, SEEK_SET);
  }
  ~ContentFd() { ::close(fd_); }
  ContentFd(const ContentFd&) = delete;
  ContentFd& operator=(const ContentFd&) = delete;
  int fd() const { return fd_; }

 private:
  int fd_;
};

// The null device, open for writing for the whole fuzzing process.
inline int nullOutput() {
  static const int fd = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
  if (fd < 0) std::abort();
  return fd;
}

}  // namespace fuzz
