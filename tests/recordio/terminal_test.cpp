#include <gtest/gtest.h>

#ifndef _WIN32  // pseudo-terminals are a POSIX facility
#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <string>

#include "recordio/io.h"

namespace {

// A pseudo-terminal: the slave side is the program's console output.
class PseudoTerminal {
 public:
  PseudoTerminal() {
    master_ = ::posix_openpt(O_RDWR | O_NOCTTY);
    if (master_ < 0 || ::grantpt(master_) != 0 || ::unlockpt(master_) != 0) return;
    slave_ = ::open(::ptsname(master_), O_RDWR | O_NOCTTY);
    termios settings{};
    if (slave_ >= 0 && ::tcgetattr(slave_, &settings) == 0) {
      ::cfmakeraw(&settings);
      ::tcsetattr(slave_, TCSANOW, &settings);
    }
  }
  ~PseudoTerminal() {
    if (slave_ >= 0) ::close(slave_);
    if (master_ >= 0) ::close(master_);
  }
  bool ready() const { return slave_ >= 0; }
  int slave() const { return slave_; }
  // What the terminal has received so far, without waiting for more.
  std::string received() {
    std::string text;
    pollfd event{master_, POLLIN, 0};
    char buffer[512];
    while (::poll(&event, 1, 100) > 0) {
      const ssize_t got = ::read(master_, buffer, sizeof buffer);
      if (got <= 0) break;
      text.append(buffer, static_cast<std::size_t>(got));
    }
    return text;
  }

 private:
  int master_ = -1;
  int slave_ = -1;
};

TEST(Terminal, PromptIsShownBeforeTheProgramWaits) {
  PseudoTerminal terminal;
  if (!terminal.ready()) GTEST_SKIP() << "no pseudo-terminal here";
  rio::Io io(rio::ConsoleStreams{STDIN_FILENO, terminal.slave()});
  io.write(6, "(/' INTRODUZCA NOMBRE ARCHIVO DESTINO [.SAL]: '$)");
  EXPECT_EQ(terminal.received(), "\r\n INTRODUZCA NOMBRE ARCHIVO DESTINO [.SAL]: ");
  io.write(6, "(' LINEA')");
  EXPECT_EQ(terminal.received(), " LINEA\r\n");
}

}  // namespace
#endif
