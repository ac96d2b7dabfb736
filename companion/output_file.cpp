#include "companion/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <string>
#include <system_error>

#include "recordio/fast_paths.h"
#include "recordio/platform.h"

#ifdef _WIN32
#include <io.h>
#include <process.h>
#else
#include <unistd.h>
#endif

namespace torvela::datos {
namespace {

namespace fs = std::filesystem;

#ifdef _WIN32
int createNew(const std::string& path) {
  return ::_wopen(fs::path(path).c_str(), _O_CREAT | _O_EXCL | _O_WRONLY | _O_BINARY | _O_NOINHERIT,
                  _S_IREAD | _S_IWRITE);
}
long writeSome(int fd, const char* bytes, std::size_t size) {
  return ::_write(fd, bytes, static_cast<unsigned>(std::min<std::size_t>(size, 1U << 30)));
}
int closeFd(int fd) { return ::_close(fd); }
uint64_t processNumber() { return static_cast<uint64_t>(::_getpid()); }
long nameLimit(const std::string&) { return 255; }
int renameOver(const std::string& from, const std::string& to) {
  std::error_code error;
  fs::rename(from, to, error);
  return error ? error.default_error_condition().value() : 0;
}
void removeFile(const std::string& path) {
  std::error_code ignored;
  fs::remove(path, ignored);
}
#else
// O_EXCL also refuses a symbolic link of that name, even one that leads nowhere.
// An open interrupted by a signal is tried again.
int createNew(const std::string& path) {
  int fd = -1;
  do {
    fd = ::open(path.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0666);
  } while (fd < 0 && errno == EINTR);
  return fd;
}
long writeSome(int fd, const char* bytes, std::size_t size) { return ::write(fd, bytes, size); }
int closeFd(int fd) { return ::close(fd); }
uint64_t processNumber() { return static_cast<uint64_t>(::getpid()); }
long nameLimit(const std::string& folder) { return ::pathconf(folder.empty() ? "." : folder.c_str(), _PC_NAME_MAX); }
int renameOver(const std::string& from, const std::string& to) {
  return ::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}
void removeFile(const std::string& path) { ::unlink(path.c_str()); }
#endif

// A temporary name is NAME.TAG.part.
constexpr std::size_t TagLength = 6;
constexpr std::string_view PartEnd = ".part";

// Six letters or digits that differ from run to run and from file to file;
// creating the file exclusively is what makes the name safe, these only make
// a clash with a file left by another run rare.
std::string uniqueTag() {
  static uint64_t state = processNumber() * 0x9E3779B97F4A7C15ULL ^
                          static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
  uint64_t z = (state += 0x9E3779B97F4A7C15ULL);  // splitmix64
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
  z ^= z >> 31;
  std::string tag(TagLength, '0');
  for (char& c : tag) {
    c = "0123456789abcdefghijklmnopqrstuvwxyz"[z % 36];
    z /= 36;
  }
  return tag;
}

// A folder the user may not write to, as the installed examples are, is the
// common case: the cause says where to go instead.
std::string causeOf(int error) {
  std::string cause = std::strerror(error);
  if (error == EACCES || error == EPERM || error == EROFS) {
    cause += " (write the outputs into a folder of your own with -o DIR)";
  }
  return cause;
}

constexpr int CreateAttempts = 100;

[[noreturn]] void failWriting(const std::string& path, const std::string& cause) {
  throw OutputError("cannot write " + path + ": " + cause);
}

// All of `bytes` to `fd`, an interrupted write tried again; 0 or the error.
int writeAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const long written = writeSome(fd, bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return written < 0 ? errno : EIO;
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return 0;
}

// What a name holds before its output is written.
enum class Found { Missing, Other, Same };

#ifdef _WIN32
// Links and their count are not seen through _wopen and _fstat here: every
// output is written anew.
Found whatHolds(const std::string&, std::string_view) { return Found::Other; }
#else
// Same: `path` is a regular file of one link, not a symbolic link, that holds
// `content` already. Such a file is left, with its modification time set to
// now as a rewrite would have; any doubt (a read that fails, another kind of
// file) gives Other, and the output is written anew. O_NONBLOCK: a FIFO of
// that name is not waited on; O_NOCTTY: a terminal of that name does not
// become this process's own.
Found whatHolds(const std::string& path, std::string_view content) {
  int fd = -1;
  do {
    fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return errno == ENOENT ? Found::Missing : Found::Other;
  struct stat info {};
  bool equal = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_nlink == 1 &&
               static_cast<uint64_t>(info.st_size) == content.size();
  char buffer[65536];  // the largest outputs in one read
  while (equal && !content.empty()) {
    const long got = ::read(fd, buffer, std::min(sizeof buffer, content.size()));
    if (got < 0 && errno == EINTR) continue;
    const auto size = static_cast<std::size_t>(got);
    equal = got > 0 && std::memcmp(buffer, content.data(), size) == 0;
    if (equal) content.remove_prefix(size);
  }
  // The content is whole either way; a time left unset is no failure of it.
  if (equal) rio::platform::markModified(fd);
  ::close(fd);
  return equal ? Found::Same : Found::Other;
}
#endif

#if defined(__linux__) && defined(O_TMPFILE) && !TORVELA_PLAIN
// A missing output as a file without a name in its folder, given the name
// `path` once it is whole: a reader finds no file or the whole new one, and a
// stopped run leaves nothing behind. False where it cannot be done (no
// unnamed files in this system or file system, no /proc, a file of that name
// made meanwhile): the caller writes through a ReplacementFile then. A failed
// write throws as the ReplacementFile's would.
// Saves the temporary name and its rename: about 15 us of system time per new output (ext4).
bool linkedWhole(const std::string& path, std::string_view content) {
  const std::size_t slash = path.rfind('/');
  const std::size_t nameLength = slash == std::string::npos ? path.size() : path.size() - slash - 1;
  // The file systems with unnamed files take names of at most 255 bytes: a
  // name whose temporary name would be longer is refused by the
  // ReplacementFile, as every build refuses it.
  if (nameLength + 1 + TagLength + PartEnd.size() > 255) return false;
  const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
  int fd = -1;
  do {
    fd = ::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return false;
  if (const int error = writeAll(fd, content); error != 0) {
    ::close(fd);
    failWriting(path, std::strerror(error));
  }
  const std::string self = "/proc/self/fd/" + std::to_string(fd);
  if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, path.c_str(), AT_SYMLINK_FOLLOW) != 0) {
    ::close(fd);
    return false;
  }
  // A close that reports a failed write takes back the name just given.
  if (::close(fd) != 0) {
    const int error = errno;
    ::unlink(path.c_str());
    failWriting(path, std::strerror(error));
  }
  return true;
}
#endif

}  // namespace

ReplacementFile::ReplacementFile(std::string path) : path_(std::move(path)) { createExclusively(); }

ReplacementFile::~ReplacementFile() {
  if (fd_ >= 0 && ownsFd_) closeFd(fd_);
  if (!renamed_ && !temporary_.empty()) removeFile(temporary_);
}

void ReplacementFile::fail(const std::string& cause) const { failWriting(path_, cause); }

void ReplacementFile::createExclusively() {
  for (int attempt = 0; attempt < CreateAttempts; ++attempt) {
    std::string temporary = path_ + "." + uniqueTag() + std::string(PartEnd);
    fd_ = createNew(temporary);
    if (fd_ >= 0) {
      temporary_ = std::move(temporary);
      return;
    }
    const int error = errno;
    if (error == EEXIST) continue;
    const std::size_t length = fs::path(temporary).filename().string().size();
    const long limit = error == ENAMETOOLONG ? nameLimit(fs::path(path_).parent_path().string()) : -1;
    if (limit > 0 && length > static_cast<std::size_t>(limit)) {
      fail("the name of its temporary file, " + std::to_string(length) + " bytes, is longer than the " +
           std::to_string(limit) + " bytes the file system takes for one name");
    }
    fail(causeOf(error));
  }
  fail("no unused temporary name beside it after " + std::to_string(CreateAttempts) + " attempts");
}

void ReplacementFile::write(std::string_view bytes) {
  if (const int error = writeAll(fd_, bytes); error != 0) fail(std::strerror(error));
}

int ReplacementFile::handOver() {
  ownsFd_ = false;
  return fd_;
}

void ReplacementFile::replace() {
  if (ownsFd_) {
    const int fd = fd_;
    fd_ = -1;
    if (closeFd(fd) != 0) fail(std::strerror(errno));
  }
  if (const int error = renameOver(temporary_, path_); error != 0) fail(causeOf(error));
  renamed_ = true;
}

void writeWholeFile(const std::string& path, std::string_view content) {
  const Found found = whatHolds(path, content);
  if (found == Found::Same) return;
#if defined(__linux__) && defined(O_TMPFILE) && !TORVELA_PLAIN
  if (found == Found::Missing && linkedWhole(path, content)) return;
#endif
  ReplacementFile file(path);
  file.write(content);
  file.replace();
}

}  // namespace torvela::datos
