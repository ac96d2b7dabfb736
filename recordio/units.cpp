#include "recordio/units.h"
#include "recordio/unit_numbers.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace rio {
namespace {

std::string systemCause(int error) { return std::strerror(error); }

bool isPermissionError(int error) { return error == EACCES || error == EPERM || error == EROFS; }

struct OpenResult {
  int fd = -1;
  bool canRead = false;
  bool canWrite = false;
  int error = 0;
};

// Status unknown: an existing file is opened unchanged, a missing one is
// created. Read and write first, then reading only, then writing only.
OpenResult openUnknown(const std::string& path) {
  constexpr mode_t Permissions = S_IRUSR | S_IWUSR | S_IRGRP | S_IWGRP | S_IROTH | S_IWOTH;
  OpenResult result;
  result.fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, Permissions);
  if (result.fd >= 0) {
    result.canRead = result.canWrite = true;
    return result;
  }
  result.error = errno;
  if (!isPermissionError(result.error)) return result;
  result.fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (result.fd >= 0) {
    result.canRead = true;
    return result;
  }
  result.fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, Permissions);
  if (result.fd >= 0) {
    result.canWrite = true;
    return result;
  }
  result.error = errno;
  return result;
}

std::string openFailureCause(int error, const std::string& path) {
  if (error == ENOENT) return "File '" + path + "' does not exist";
  if (error == EISDIR) return "'" + path + "' is a directory";
  if (isPermissionError(error)) return "Permission denied trying to open file '" + path + "'";
  return systemCause(error);
}

bool sameFile(int fd, const struct stat& other) {
  struct stat info {};
  return ::fstat(fd, &info) == 0 && info.st_dev == other.st_dev && info.st_ino == other.st_ino;
}

}  // namespace

Connection::Connection(int fd, std::string name, bool canRead, bool canWrite, bool ownsFd)
    : fd_(fd),
      name_(std::move(name)),
      canRead_(canRead),
      canWrite_(canWrite),
      ownsFd_(ownsFd),
      terminal_(::isatty(fd) == 1),
      cutPending_(ownsFd) {
  outBuffer_.reserve(StreamBufferSize * 2);
  outRecord_.reserve(256);
  inRecord_.reserve(256);
}

Connection::~Connection() {
  if (ownsFd_ && !closed_ && fd_ >= 0) ::close(fd_);
}

void Connection::writeAtColumn(std::string_view bytes) {
  const int from = column_ > handedColumns_ ? column_ - handedColumns_ : 0;
  const auto at = static_cast<std::size_t>(from);
  if (outRecord_.size() < at) outRecord_.resize(at, ' ');
  const std::size_t overlap = std::min(bytes.size(), outRecord_.size() - at);
  outRecord_.replace(at, overlap, bytes.substr(0, overlap));
  outRecord_.append(bytes.substr(overlap));
  column_ = handedColumns_ + from + static_cast<int>(bytes.size());
}

void Connection::endRecord() {
  hand(outRecord_);
  hand("\r\n");
  outRecord_.clear();
  handedColumns_ = 0;
  column_ = 0;
}

void Connection::leaveRecordOpen() {
  hand(outRecord_);
  handedColumns_ += static_cast<int>(outRecord_.size());
  column_ = handedColumns_;
  outRecord_.clear();
}

void Connection::finishOutputStatement() {
  if (terminal_ && !outBuffer_.empty()) {
    writeOut(outBuffer_);
    outBuffer_.clear();
  }
  if (cutPending_) {
    const off_t position = ::lseek(fd_, 0, SEEK_CUR);
    struct stat info {};
    if (position >= 0 && ::fstat(fd_, &info) == 0 && S_ISREG(info.st_mode) && ::ftruncate(fd_, position) != 0)
      throw IoFailure(systemCause(errno));
    cutPending_ = false;
  }
}

void Connection::hand(std::string_view bytes) {
  if (!canWrite_) throw IoFailure("Cannot write to file opened for READ");
  if (outBuffer_.size() + bytes.size() > StreamBufferSize) {
    writeOut(outBuffer_);
    outBuffer_.clear();
  }
  if (bytes.size() > StreamBufferSize) {
    writeOut(bytes);
  } else {
    outBuffer_.append(bytes);
  }
}

void Connection::writeOut(std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd_, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      throw IoFailure(systemCause(errno));
    }
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
}

void Connection::flush() {
  if (!outRecord_.empty()) leaveRecordOpen();
  if (!outBuffer_.empty()) {
    writeOut(outBuffer_);
    outBuffer_.clear();
  }
}

void Connection::close() {
  if (closed_) return;
  closed_ = true;
  flush();
  if (ownsFd_ && ::close(fd_) != 0) throw IoFailure(systemCause(errno));
}

bool Connection::fillInput() {
  if (inputEnded_) return false;
  if (inStart_ > 0) {
    std::copy(inBuffer_.begin() + static_cast<std::ptrdiff_t>(inStart_),
              inBuffer_.begin() + static_cast<std::ptrdiff_t>(inEnd_), inBuffer_.begin());
    inEnd_ -= inStart_;
    inStart_ = 0;
  }
  if (inBuffer_.size() < inEnd_ + StreamBufferSize) inBuffer_.resize(inEnd_ + StreamBufferSize);
  for (;;) {
    const ssize_t got = ::read(fd_, inBuffer_.data() + inEnd_, StreamBufferSize);
    if (got < 0) {
      if (errno == EINTR) continue;
      throw IoFailure(systemCause(errno));
    }
    if (got == 0) {
      inputEnded_ = true;
      return false;
    }
    inEnd_ += static_cast<std::size_t>(got);
    return true;
  }
}

bool Connection::nextRecord() {
  if (!canRead_) throw IoFailure("Cannot read from file opened for WRITE");
  cutPending_ = ownsFd_;
  ++recordNumber_;
  std::size_t scan = inStart_;
  for (;;) {
    for (; scan < inEnd_; ++scan) {
      const char c = inBuffer_[scan];
      if (c != '\n' && c != '\r') continue;
      if (c == '\r' && scan + 1 == inEnd_ && !inputEnded_) break;  // a LF may follow
      inRecord_.assign(inBuffer_.data() + inStart_, scan - inStart_);
      std::size_t next = scan + 1;
      if (c == '\r' && next < inEnd_ && inBuffer_[next] == '\n') ++next;
      inStart_ = next;
      inPosition_ = 0;
      return true;
    }
    const std::size_t consumed = scan - inStart_;
    if (!fillInput()) {
      if (scan < inEnd_) continue;  // the CR at the very end is a terminator
      if (inEnd_ == inStart_) return false;
      inRecord_.assign(inBuffer_.data() + inStart_, inEnd_ - inStart_);
      inStart_ = inEnd_;
      inPosition_ = 0;
      return true;
    }
    scan = inStart_ + consumed;
  }
}

UnitTable::UnitTable(ConsoleStreams console) {
  units_.try_emplace(ConsoleIn, console.inputFd, "stdin", true, false, false);
  units_.try_emplace(ConsoleOut, console.outputFd, "stdout", false, true, false);
}

UnitTable::~UnitTable() {
  try {
    closeAll();
  } catch (const IoFailure&) {
    // The run is ending; nothing is left to tell the failure to.
  }
}

Connection* UnitTable::find(int unit) {
  const auto found = units_.find(unit);
  return found == units_.end() ? nullptr : &found->second;
}

Connection& UnitTable::get(int unit) {
  if (Connection* connection = find(unit)) return *connection;
  open(unit, "UNIDAD" + std::to_string(unit) + ".DAT");
  return *find(unit);
}

void UnitTable::open(int unit, std::string_view name) {
  while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
  const std::string path(name);
  if (path.size() >= MaxPathLength) throw IoFailure(systemCause(ENAMETOOLONG));

  struct stat existing {};
  const bool exists = ::stat(path.c_str(), &existing) == 0;
  if (exists) {
    for (auto& [number, connection] : units_) {
      if (!connection.ownsFd() || !sameFile(connection.fd(), existing)) continue;
      if (number == unit) return;
      throw IoFailure("File already opened in another unit");
    }
  }
  if (Connection* old = find(unit)) {
    try {
      old->close();
    } catch (const IoFailure&) {
      units_.erase(unit);
      throw IoFailure("Error closing file in OPEN statement");
    }
    units_.erase(unit);
  }
  const OpenResult opened = openUnknown(path);
  if (opened.fd < 0) throw IoFailure(openFailureCause(opened.error, path));
  units_.try_emplace(unit, opened.fd, path, opened.canRead, opened.canWrite, true);
}

void UnitTable::close(int unit) {
  Connection* connection = find(unit);
  if (connection == nullptr) return;
  if (!connection->ownsFd()) {
    connection->flush();
    return;
  }
  try {
    connection->close();
  } catch (const IoFailure&) {
    units_.erase(unit);
    throw;
  }
  units_.erase(unit);
}

void UnitTable::closeAll() {
  std::string firstFailure;
  std::vector<int> numbers;
  for (const auto& entry : units_) numbers.push_back(entry.first);
  for (const int unit : numbers) {
    try {
      close(unit);
    } catch (const IoFailure& failure) {
      if (firstFailure.empty()) firstFailure = failure.what();
    }
  }
  if (!firstFailure.empty()) throw IoFailure(firstFailure);
}

}  // namespace rio
