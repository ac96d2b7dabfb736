#pragma once

#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>

namespace torvela::datos {

// A file that could not be written; the text names it and the cause.
class OutputError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A new file that takes the place of `path` only when it is complete. It is
// written under a temporary name beside `path`, created for this file alone
// (never a file that already exists, nor the target of a link of that name),
// and renamed over `path` at the end: a reader sees the old file whole or the
// new one whole. Dropped before that, it removes its temporary file and leaves
// `path` as it was. Every failure throws OutputError.
class ReplacementFile {
 public:
  // `path` as the system takes it (bytes on POSIX systems, the ANSI code page
  // on Windows); kept a plain string, since a path object parses its parts
  // again at every step.
  explicit ReplacementFile(std::string path);
  ~ReplacementFile();
  ReplacementFile(const ReplacementFile&) = delete;
  ReplacementFile& operator=(const ReplacementFile&) = delete;

  int fd() const { return fd_; }
  const std::string& temporaryPath() const { return temporary_; }
  void write(std::string_view bytes);
  // The descriptor passes to an owner that closes it before replace().
  int handOver();
  // Closes the temporary file, if it is still ours, and renames it to `path`.
  void replace();

 private:
  [[noreturn]] void fail(const std::string& cause) const;
  void createExclusively();

  std::string path_;
  std::string temporary_;
  int fd_ = -1;
  bool ownsFd_ = true;
  bool renamed_ = false;
};

// `content` as the whole of `path`. A regular file of one link that holds these
// bytes already is left as it is, its modification time set to now; a missing
// one is made whole before it gets its name (Linux); any other is replaced
// through a ReplacementFile. Every failure throws OutputError.
void writeWholeFile(const std::string& path, std::string_view content);
inline void writeWholeFile(const std::filesystem::path& path, std::string_view content) {
  writeWholeFile(path.string(), content);
}

}  // namespace torvela::datos
