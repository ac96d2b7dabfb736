#pragma once

// A run-time I/O engine whose console is two temporary files: what the
// test types is read from one, what the program shows lands in the other.

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>

#include "recordio/io.h"

namespace rio::testing {

class TempFile {
 public:
  explicit TempFile(const std::string& content = {}) {
    std::string pattern = (std::filesystem::temp_directory_path() / "torvela_test_XXXXXX").string();
    fd_ = ::mkstemp(pattern.data());
    if (fd_ < 0) throw std::runtime_error("cannot make a temporary file");
    path_ = pattern;
    const auto size = static_cast<ssize_t>(content.size());
    if ((!content.empty() && ::write(fd_, content.data(), content.size()) != size) || ::lseek(fd_, 0, SEEK_SET) != 0)
      throw std::runtime_error("cannot fill the temporary file " + path_);
  }
  ~TempFile() {
    ::close(fd_);
    ::unlink(path_.c_str());
  }
  TempFile(const TempFile&) = delete;
  TempFile& operator=(const TempFile&) = delete;
  int fd() const { return fd_; }
  const std::string& path() const { return path_; }
  std::string content() const {
    std::string text;
    char buffer[4096];
    // Read from the start and go back where the engine left the file.
    const auto position = ::lseek(fd_, 0, SEEK_CUR);
    if (position < 0 || ::lseek(fd_, 0, SEEK_SET) != 0) throw std::runtime_error("cannot read " + path_);
    for (auto got = ::read(fd_, buffer, sizeof buffer); got > 0; got = ::read(fd_, buffer, sizeof buffer)) {
      text.append(buffer, static_cast<std::size_t>(got));
    }
    ::lseek(fd_, position, SEEK_SET);
    return text;
  }

 private:
  int fd_ = -1;
  std::string path_;
};

class ConsoleCapture {
 public:
  explicit ConsoleCapture(const std::string& typed = {})
      : input_(typed), io_(std::make_unique<Io>(ConsoleStreams{input_.fd(), output_.fd()})) {}
  Io& io() { return *io_; }
  // Everything written so far, after the engine has written out its buffers.
  std::string shown() {
    io_->closeAll();
    return output_.content();
  }

 private:
  TempFile input_;
  TempFile output_;
  std::unique_ptr<Io> io_;
};

}  // namespace rio::testing
