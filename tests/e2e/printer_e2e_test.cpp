// Printing as a user with a serial printer meets it: the whole dialogue typed on an 80 x 25
// terminal, the listing sent to another terminal standing in for the printer's port.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <thread>

#include "tests/e2e/pty_session.h"

namespace kivron {
namespace {

std::string fileText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// A pseudo-terminal as the printer's port, with the settings a new terminal has (output
// processing on, CR and LF translated) and XON/XOFF flow control, as a serial printer uses.
class PrinterPort {
 public:
  PrinterPort() {
    master_ = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0) {
      throw std::runtime_error("no pseudo-terminal");
    }
    char name[128];
    if (ptsname_r(master_, name, sizeof name) != 0) throw std::runtime_error("ptsname_r");
    path_ = name;
    slave_ = open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
    termios port{};
    if (slave_ < 0 || tcgetattr(slave_, &port) != 0) throw std::runtime_error("slave");
    port.c_iflag |= IXON;
    tcsetattr(slave_, TCSANOW, &port);
  }
  ~PrinterPort() {
    close(master_);
    close(slave_);
  }
  PrinterPort(const PrinterPort&) = delete;
  PrinterPort& operator=(const PrinterPort&) = delete;

  const std::string& path() const { return path_; }
  std::string settings() const {
    termios now{};
    tcgetattr(slave_, &now);
    return termiosText(now);
  }
  /// What the printer received: `count` bytes, or fewer if nothing more comes for
  /// `patience` milliseconds.
  std::string take(std::size_t count, int patience = 10000) {
    std::string bytes;
    char buffer[4096];
    while (bytes.size() < count) {
      pollfd waiting{master_, POLLIN, 0};
      if (poll(&waiting, 1, patience) <= 0) break;
      const ssize_t got = read(master_, buffer, std::min(sizeof buffer, count - bytes.size()));
      if (got <= 0) break;
      bytes.append(buffer, static_cast<std::size_t>(got));
    }
    return bytes;
  }

 private:
  int master_ = -1;
  int slave_ = -1;
  std::string path_;
};

TEST(PrinterE2e, TerminalAsPrinterGetsTheBytesAFileGetsAndItsSettingsBack) {
  // Left with its output processing, the port would turn every CR LF into CR CR LF.
  const std::string golden = fileText(KIVRON_SOURCE_DIR "/tests/golden/paris_texas_printer.bin");
  ASSERT_FALSE(golden.empty());
  PrinterPort port;
  const std::string before = port.settings();
  std::string printed;
  std::thread printer([&] { printed = port.take(golden.size()); });

  PtySession session(
      PtyOptions{.argv = {KIVRON_BINARY}, .environment = {"KIVRON_PRINTER=" + port.path()}});
  const bool asked = session.waitFor(
      [&] { return session.row(24) == "Display output to (S)creen or (P)rinter:"; });
  if (asked) session.send("P\rPARIS, TEXAS\r33.7\r95.5\r");
  const ExitStatus status = session.waitExit();
  printer.join();
  printed += port.take(
      1, 0);  // nothing more once the program has ended  ASSERT_TRUE(asked) << session.dump();
  EXPECT_EQ(status, ExitStatus::exited(0)) << session.dump();
  EXPECT_TRUE(printed == golden) << printed.size() << " bytes printed, " << golden.size()
                                 << " in the golden file:\n"
                                 << escaped(printed.substr(0, 200));
  EXPECT_EQ(port.settings(), before);
}

}  // namespace
}  // namespace kivron
