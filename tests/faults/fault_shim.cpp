// Preloaded into a program under test: counts the file calls it makes, by
// kind, and makes the K-th call of a kind fail with a given error, write only
// part of its bytes, or end the process there with SIGKILL (as a power cut or
// `kill -9` would). Calls on standard error are not counted: the report of a
// failure is the one write whose own failure nobody can be told of.
//
//   TORVELA_FAULTS="kind:K:action[,kind:K:action]..."
//     kind    open fstat read pread write ftruncate lseek futimens close linkat
//     action  kill | partial (a write takes half its bytes) | an errno name
//   TORVELA_FAULTS_LOG     file that gets "kind K action" for each fault made
//   TORVELA_FAULTS_COUNTS  file that gets "kind count" lines at exit
//
// A failing close releases the descriptor first, as the system does.

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

enum Kind { Open, Fstat, Read, Pread, Write, Ftruncate, Lseek, Futimens, Close, Linkat, KindCount };
constexpr const char* KindNames[KindCount] = {"open",      "fstat", "read",     "pread", "write",
                                              "ftruncate", "lseek", "futimens", "close", "linkat"};

constexpr int Kill = -1;
constexpr int Partial = -2;

struct ErrorName {
  const char* name;
  int code;
};
constexpr ErrorName ErrorNames[] = {{"EIO", EIO},       {"ENOSPC", ENOSPC}, {"EINTR", EINTR}, {"EACCES", EACCES},
                                    {"EDQUOT", EDQUOT}, {"EBADF", EBADF},   {"EFBIG", EFBIG}, {"ENOMEM", ENOMEM}};

struct Trigger {
  int kind;
  long at;
  int action;
};

constexpr int MaxTriggers = 8;
Trigger triggers[MaxTriggers];
int triggerCount = 0;
long counts[KindCount];
bool parsed = false;

int kindNamed(const char* name, std::size_t length) {
  for (int kind = 0; kind < KindCount; ++kind) {
    if (std::strlen(KindNames[kind]) == length && std::strncmp(KindNames[kind], name, length) == 0) return kind;
  }
  return -1;
}

int actionNamed(const char* name, std::size_t length) {
  if (length == 4 && std::strncmp(name, "kill", 4) == 0) return Kill;
  if (length == 7 && std::strncmp(name, "partial", 7) == 0) return Partial;
  for (const ErrorName& error : ErrorNames) {
    if (std::strlen(error.name) == length && std::strncmp(error.name, name, length) == 0) return error.code;
  }
  return 0;
}

// "kind:K:action", ended by a comma or the end of the text.
const char* parseTrigger(const char* text) {
  const char* const end = text + std::strcspn(text, ",");
  const char* const colon1 = static_cast<const char*>(std::memchr(text, ':', static_cast<std::size_t>(end - text)));
  const char* const colon2 =
      colon1 ? static_cast<const char*>(std::memchr(colon1 + 1, ':', static_cast<std::size_t>(end - colon1 - 1)))
             : nullptr;
  if (colon2 != nullptr && triggerCount < MaxTriggers) {
    const Trigger trigger{kindNamed(text, static_cast<std::size_t>(colon1 - text)), std::atol(colon1 + 1),
                          actionNamed(colon2 + 1, static_cast<std::size_t>(end - colon2 - 1))};
    if (trigger.kind >= 0 && trigger.at > 0 && trigger.action != 0) triggers[triggerCount++] = trigger;
  }
  return *end == ',' ? end + 1 : end;
}

void parseOnce() {
  if (parsed) return;
  parsed = true;
  const char* text = std::getenv("TORVELA_FAULTS");
  while (text != nullptr && *text != '\0') text = parseTrigger(text);
}

// Written with the system calls themselves, which the shim does not count.
void appendLine(const char* variable, const char* line) {
  const char* const path = std::getenv(variable);
  if (path == nullptr) return;
  const long fd = syscall(SYS_openat, AT_FDCWD, path, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) return;
  syscall(SYS_write, fd, line, std::strlen(line));
  syscall(SYS_close, fd);
}

// What this call does: 0 to go on as usual.
int actionFor(Kind kind) {
  parseOnce();
  const long number = ++counts[kind];
  for (int k = 0; k < triggerCount; ++k) {
    if (triggers[k].kind != kind || triggers[k].at != number) continue;
    char line[96];
    std::snprintf(line, sizeof line, "%s %ld %d\n", KindNames[kind], number, triggers[k].action);
    appendLine("TORVELA_FAULTS_LOG", line);
    if (triggers[k].action == Kill) {
      syscall(SYS_kill, getpid(), SIGKILL);
      _exit(137);
    }
    return triggers[k].action;
  }
  return 0;
}

// Counts the call unless it is on standard error.
int actionOn(Kind kind, int fd) { return fd == STDERR_FILENO ? 0 : actionFor(kind); }

template <class Function>
Function next(const char* name) {
  return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

int failWith(int error) {
  errno = error;
  return -1;
}

__attribute__((destructor)) void writeCounts() {
  char line[64];
  for (int kind = 0; kind < KindCount; ++kind) {
    std::snprintf(line, sizeof line, "%s %ld\n", KindNames[kind], counts[kind]);
    appendLine("TORVELA_FAULTS_COUNTS", line);
  }
}

mode_t modeOf(int flags, va_list arguments) {
  return (flags & (O_CREAT | O_TMPFILE)) != 0 ? static_cast<mode_t>(va_arg(arguments, int)) : 0;
}

// Fails the call with the error of its fault, or makes it.
template <class Function, class... Arguments>
auto callUnlessFailed(int action, Function real, Arguments... arguments) -> decltype(real(arguments...)) {
  if (action > 0) return failWith(action);
  return real(arguments...);
}

}  // namespace

extern "C" {

#define TORVELA_REAL(type, name) static const auto real = next<type>(name)

int open(const char* path, int flags, ...) {
  va_list arguments;
  va_start(arguments, flags);
  const mode_t mode = modeOf(flags, arguments);
  va_end(arguments);
  TORVELA_REAL(int (*)(const char*, int, ...), "open");
  return callUnlessFailed(actionFor(Open), real, path, flags, mode);
}

int open64(const char* path, int flags, ...) {
  va_list arguments;
  va_start(arguments, flags);
  const mode_t mode = modeOf(flags, arguments);
  va_end(arguments);
  TORVELA_REAL(int (*)(const char*, int, ...), "open64");
  return callUnlessFailed(actionFor(Open), real, path, flags, mode);
}

int fstat(int fd, struct stat* info) {
  TORVELA_REAL(int (*)(int, struct stat*), "fstat");
  return callUnlessFailed(actionOn(Fstat, fd), real, fd, info);
}

int fstat64(int fd, struct stat64* info) {
  TORVELA_REAL(int (*)(int, struct stat64*), "fstat64");
  return callUnlessFailed(actionOn(Fstat, fd), real, fd, info);
}

ssize_t read(int fd, void* buffer, size_t size) {
  TORVELA_REAL(ssize_t (*)(int, void*, size_t), "read");
  return callUnlessFailed(actionOn(Read, fd), real, fd, buffer, size);
}

ssize_t pread(int fd, void* buffer, size_t size, off_t offset) {
  TORVELA_REAL(ssize_t (*)(int, void*, size_t, off_t), "pread");
  return callUnlessFailed(actionOn(Pread, fd), real, fd, buffer, size, offset);
}

ssize_t pread64(int fd, void* buffer, size_t size, off64_t offset) {
  TORVELA_REAL(ssize_t (*)(int, void*, size_t, off64_t), "pread64");
  return callUnlessFailed(actionOn(Pread, fd), real, fd, buffer, size, offset);
}

ssize_t write(int fd, const void* bytes, size_t size) {
  TORVELA_REAL(ssize_t (*)(int, const void*, size_t), "write");
  const int action = actionOn(Write, fd);
  if (action == Partial && size > 1) size /= 2;
  return callUnlessFailed(action, real, fd, bytes, size);
}

int ftruncate(int fd, off_t length) {
  TORVELA_REAL(int (*)(int, off_t), "ftruncate");
  return callUnlessFailed(actionOn(Ftruncate, fd), real, fd, length);
}

int ftruncate64(int fd, off64_t length) {
  TORVELA_REAL(int (*)(int, off64_t), "ftruncate64");
  return callUnlessFailed(actionOn(Ftruncate, fd), real, fd, length);
}

off_t lseek(int fd, off_t offset, int whence) {
  TORVELA_REAL(off_t (*)(int, off_t, int), "lseek");
  return callUnlessFailed(actionOn(Lseek, fd), real, fd, offset, whence);
}

off64_t lseek64(int fd, off64_t offset, int whence) {
  TORVELA_REAL(off64_t (*)(int, off64_t, int), "lseek64");
  return callUnlessFailed(actionOn(Lseek, fd), real, fd, offset, whence);
}

int futimens(int fd, const struct timespec times[2]) {
  TORVELA_REAL(int (*)(int, const struct timespec*), "futimens");
  return callUnlessFailed(actionOn(Futimens, fd), real, fd, times);
}

// The descriptor is released even when the close fails.
int close(int fd) {
  TORVELA_REAL(int (*)(int), "close");
  const int action = actionOn(Close, fd);
  const int result = real(fd);
  return action > 0 ? failWith(action) : result;
}

int linkat(int fromFolder, const char* from, int toFolder, const char* to, int flags) {
  TORVELA_REAL(int (*)(int, const char*, int, const char*, int), "linkat");
  return callUnlessFailed(actionFor(Linkat), real, fromFolder, from, toFolder, to, flags);
}

}  // extern "C"
