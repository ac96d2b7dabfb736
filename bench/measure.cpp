// Runs a program a number of times and reports the cpu time (user + system)
// and the peak resident memory of those runs, as the kernel accounts them for
// a waited-for child.
//
//   torvela_measure [-C dir] [-i stdin] [-o stdout] [-n runs] -- program args...
//
// The standard input and output are opened before changing to the directory.
// Prints one line: "cpu_us=<user + system> maxrss_kb=<largest> status=<last>
// sys_us=<system>", the times summed over the runs.
// The peak memory of a child includes what its parent held when it forked,
// so this program is linked statically and keeps almost nothing in memory.

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

struct Options {
  const char* directory = nullptr;
  const char* input = "/dev/null";
  const char* output = "/dev/null";
  long runs = 1;
  char** command = nullptr;
};

[[noreturn]] void usage() {
  std::fputs("usage: torvela_measure [-C dir] [-i stdin] [-o stdout] [-n runs] -- program args...\n", stderr);
  std::exit(64);
}

Options parseOptions(int argc, char** argv) {
  Options options;
  int i = 1;
  for (; i < argc; ++i) {
    if (std::strcmp(argv[i], "--") == 0) break;
    if (i + 1 >= argc) usage();
    const char* flag = argv[i];
    const char* value = argv[++i];
    if (std::strcmp(flag, "-C") == 0) {
      options.directory = value;
    } else if (std::strcmp(flag, "-i") == 0) {
      options.input = value;
    } else if (std::strcmp(flag, "-o") == 0) {
      options.output = value;
    } else if (std::strcmp(flag, "-n") == 0) {
      options.runs = std::strtol(value, nullptr, 10);
      if (options.runs < 1) usage();
    } else {
      usage();
    }
  }
  if (i + 1 >= argc) usage();
  options.command = argv + i + 1;
  return options;
}

void redirect(const char* path, int flags, int target) {
  const int fd = ::open(path, flags, 0644);
  if (fd < 0 || ::dup2(fd, target) < 0) {
    std::perror(path);
    std::_Exit(127);
  }
  ::close(fd);
}

[[noreturn]] void runChild(const Options& options) {
  redirect(options.input, O_RDONLY, STDIN_FILENO);
  redirect(options.output, O_WRONLY | O_CREAT | O_TRUNC, STDOUT_FILENO);
  if (options.directory != nullptr && ::chdir(options.directory) != 0) {
    std::perror(options.directory);
    std::_Exit(127);
  }
  ::execv(options.command[0], options.command);
  std::perror(options.command[0]);
  std::_Exit(127);
}

long microseconds(const timeval& time) { return time.tv_sec * 1000000L + time.tv_usec; }

}  // namespace

int main(int argc, char** argv) {
  const Options options = parseOptions(argc, argv);
  long cpu = 0;
  long system = 0;
  long maxrss = 0;
  int status = 0;
  for (long run = 0; run < options.runs; ++run) {
    const pid_t child = ::fork();
    if (child < 0) {
      std::perror("fork");
      return 1;
    }
    if (child == 0) runChild(options);
    int waitStatus = 0;
    rusage usage{};
    if (::wait4(child, &waitStatus, 0, &usage) != child) {
      std::perror("wait4");
      return 1;
    }
    cpu += microseconds(usage.ru_utime) + microseconds(usage.ru_stime);
    system += microseconds(usage.ru_stime);
    if (usage.ru_maxrss > maxrss) maxrss = usage.ru_maxrss;
    status = WIFEXITED(waitStatus) ? WEXITSTATUS(waitStatus) : 128 + WTERMSIG(waitStatus);
  }
  std::printf("cpu_us=%ld maxrss_kb=%ld status=%d sys_us=%ld\n", cpu, maxrss, status, system);
  return 0;
}
