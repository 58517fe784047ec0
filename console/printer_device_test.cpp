#include "console/printer_device.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>

#include "tests/support/fake_printer_system.h"
#include "tests/support/printer_errors.h"

namespace kivron {
namespace {

namespace fs = std::filesystem;

// What a call raised, as the report would name it: "none", or the error's text and the
// failing point, e.g. "Out of paper at PrinterWrite".
std::string outcomeOf(const std::function<void()>& action) {
  try {
    action();
  } catch (const FatalError& error) {
    std::string point;
    switch (error.point) {
      case FailingPoint::PrinterWrite:
        point = "PrinterWrite";
        break;
      case FailingPoint::PrinterClose:
        point = "PrinterClose";
        break;
      default:
        point = std::to_string(static_cast<int>(error.point));
        break;
    }
    return std::string(messageText(static_cast<int>(error.number))) + " at " + point;
  }
  return "none";
}

std::string reportFor(ErrorNumber number) {
  return std::string(messageText(static_cast<int>(number)));
}

// Every byte value once, NUL, CR, LF, form feed and 255 among them.
std::string allByteValues() {
  std::string bytes;
  for (int code = 0; code < 256; ++code) bytes.push_back(static_cast<char>(code));
  return bytes;
}

// A long text in which every position can be told from its neighbours' order.
std::string numberedBytes(std::size_t length) {
  std::string bytes(length, '\0');
  for (std::size_t i = 0; i < length; ++i) bytes[i] = static_cast<char>(i % 251);
  return bytes;
}

class TempDirectory {
 public:
  TempDirectory() {
    std::string pattern = (fs::temp_directory_path() / "kivron-printer-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
  }
  ~TempDirectory() {
    std::error_code ignored;
    fs::remove_all(path_, ignored);
  }
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

std::string fileBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void writeFile(const fs::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out << bytes;
}

bool pathExists(const fs::path& path) {
  std::error_code ignored;
  return fs::exists(fs::symlink_status(path, ignored));
}

// Reads `count` bytes, or fewer when the writer goes away or nothing comes for a long time
// (a broken device must fail the test, not hang it).
std::string readBytes(int fd, std::size_t count) {
  std::string bytes;
  char buffer[4096];
  while (bytes.size() < count) {
    pollfd waiting{fd, POLLIN, 0};
    if (poll(&waiting, 1, 10000) <= 0) break;
    const ssize_t got = read(fd, buffer, std::min(sizeof buffer, count - bytes.size()));
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    bytes.append(buffer, static_cast<std::size_t>(got));
  }
  return bytes;
}

// SIGPIPE is ignored while a test runs, as the program ignores it, so that a reader that is
// gone shows as EPIPE instead of ending the test binary.
class PrinterDeviceFixture : public testing::Test {
 protected:
  void SetUp() override { previous_ = std::signal(SIGPIPE, SIG_IGN); }
  void TearDown() override { std::signal(SIGPIPE, previous_); }

  fs::path path(const char* name) const { return directory_.path() / name; }
  fs::path fifo(const char* name) const {
    fs::path where = path(name);
    if (mkfifo(where.c_str(), 0600) != 0) throw std::runtime_error("mkfifo failed");
    return where;
  }

 private:
  TempDirectory directory_;
  void (*previous_)(int) = SIG_DFL;
};

using PrinterDeviceFiles = PrinterDeviceFixture;
using PrinterDeviceFifos = PrinterDeviceFixture;
using PrinterDeviceSpoolers = PrinterDeviceFixture;
using PrinterDeviceCharacterDevices = PrinterDeviceFixture;

// ---------------------------------------------------------------------------------------------
// The errno table and the parallel port's status.

TEST(PrinterDeviceErrors, EachErrnoGivesItsReport) {
  for (const PrinterErrno& entry : kPrinterErrnos) {
    SCOPED_TRACE(entry.name);
    EXPECT_EQ(printerErrorFor(entry.value), entry.report);
    EXPECT_EQ(reportFor(printerErrorFor(entry.value)), entry.text);
  }
  EXPECT_EQ(reportFor(printerErrorFor(0)), "Device I/O error");  // no errno at all
}

TEST(PrinterDeviceErrors, PortStatusAfterEioNamesTheCondition) {
  // Bits: 0x20 paper out (high), 0x10 selected (high, clear = off-line), 0x08 error (low).
  struct Case {
    int status;
    const char* condition;
    const char* report;
  };
  const Case cases[] = {
      {0x18, "on-line, paper in, no error line", "Device fault"},
      {0x38, "paper out", "Out of paper"},
      {0x28, "paper out while off-line: paper out comes first", "Out of paper"},
      {0x20, "paper out, off-line and error line low", "Out of paper"},
      {0x08, "off-line", "Device timeout"},
      {0x00, "off-line with the error line low: off-line comes first", "Device timeout"},
      {0x10, "error line low", "Device fault"},
      {0xD8, "busy and acknowledge do not matter", "Device fault"},
      {0xC8, "busy and acknowledge while off-line", "Device timeout"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.condition);
    EXPECT_EQ(reportFor(printerErrorForStatus(c.status)), c.report);
  }
}

// ---------------------------------------------------------------------------------------------
// Paths: accepted kinds, refused kinds, the default device.

TEST_F(PrinterDeviceFiles, FullDeviceIsOutOfPaperAtTheFirstByte) {
  PrinterDevice device("/dev/full");
  EXPECT_EQ(outcomeOf([&] { device.write("\f\r\n"); }), "Out of paper at PrinterWrite");
  // Nothing is retried and nothing follows the failure, the close included.
  EXPECT_EQ(outcomeOf([&] { device.write("\f\r\n"); }), "none");
  EXPECT_EQ(outcomeOf([&] { device.close(); }), "none");
  EXPECT_FALSE(device.opened());
}

TEST_F(PrinterDeviceFiles, WhatCannotBeOpenedIsUnavailable) {
  const fs::path directory = path("folder");
  fs::create_directory(directory);
  struct Case {
    const char* name;
    fs::path setting;
  };
  const Case cases[] = {
      {"a path inside a missing folder", path("missing") / "printer"},
      {"a FIFO that nobody reads", fifo("fifo")},
      {"a directory", directory},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PrinterDevice device(c.setting.string());
    EXPECT_EQ(outcomeOf([&] { device.write("\f"); }), "Device unavailable at PrinterWrite");
    EXPECT_FALSE(device.opened());
    EXPECT_EQ(outcomeOf([&] { device.write("\f"); }), "none");
  }
  EXPECT_FALSE(pathExists(path("missing")));
  EXPECT_TRUE(fs::is_fifo(path("fifo")));
  EXPECT_TRUE(fs::is_empty(directory));
}

TEST_F(PrinterDeviceFiles, BlockDeviceIsUnavailable) {
  // Opened for writing but never written: the kind is refused before the first byte.
  const char* const blockDevice = "/dev/loop0";
  if (!fs::is_block_file(blockDevice)) GTEST_SKIP() << "no " << blockDevice << " here";
  PrinterDevice device(blockDevice);
  EXPECT_EQ(outcomeOf([&] { device.write("\f"); }), "Device unavailable at PrinterWrite");
  EXPECT_FALSE(device.opened());
}

TEST_F(PrinterDeviceFiles, DefaultDeviceIsNeverCreated) {
  if (pathExists(PrinterDevice::kDefaultPath)) GTEST_SKIP() << "this machine has /dev/lp0";
  PrinterDevice device("");
  EXPECT_EQ(outcomeOf([&] { device.write("\f"); }), "Device unavailable at PrinterWrite");
  EXPECT_FALSE(pathExists(PrinterDevice::kDefaultPath));
}

TEST_F(PrinterDeviceFiles, NothingIsOpenedBeforeTheFirstByte) {
  const fs::path printer = path("printer");
  {
    PrinterDevice device(printer.string());
    device.write("");
    EXPECT_FALSE(device.opened());
    EXPECT_EQ(outcomeOf([&] { device.close(); }), "none");
  }
  EXPECT_FALSE(pathExists(printer));
}

TEST_F(PrinterDeviceFiles, NamedFileIsCreatedWithTheExactBytes) {
  const fs::path printer = path("printer");
  const std::string bytes = allByteValues();
  PrinterDevice device(printer.string());
  device.write("\f");
  EXPECT_TRUE(device.opened());
  EXPECT_TRUE(fs::is_regular_file(printer));
  device.write("\r\n");
  device.write(bytes);
  EXPECT_EQ(outcomeOf([&] { device.close(); }), "none");
  EXPECT_FALSE(device.opened());
  EXPECT_EQ(fileBytes(printer), "\f\r\n" + bytes);
  // A second close, and a write after the close, do nothing.
  EXPECT_EQ(outcomeOf([&] { device.close(); }), "none");
  device.write("late");
  EXPECT_EQ(fileBytes(printer), "\f\r\n" + bytes);
}

TEST_F(PrinterDeviceFiles, ExistingFileIsAppendedToNeverTruncated) {
  const fs::path printer = path("printer");
  writeFile(printer, "earlier listing\r\n");
  for (const char* run : {"first run\r\n", "second run\r\n"}) {
    PrinterDevice device(printer.string());
    device.write(run);
    device.close();
  }
  EXPECT_EQ(fileBytes(printer), "earlier listing\r\nfirst run\r\nsecond run\r\n");
}

TEST_F(PrinterDeviceFiles, FailureOfAnyOtherKindIsDeviceIoErrorAtTheByteThatMeetsIt) {
  // The file size limit (EFBIG, a row "anything else") lets exactly five more bytes in.
  const fs::path printer = path("printer");
  writeFile(printer, "earlier");
  rlimit saved{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
  rlimit limited = saved;
  limited.rlim_cur = 12;
  void (*previous)(int) = std::signal(SIGXFSZ, SIG_IGN);
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
  PrinterDevice device(printer.string());
  const std::string outcome = outcomeOf([&] { device.write("ABCDEFGHIJ"); });
  setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, previous);
  EXPECT_EQ(outcome, "Device I/O error at PrinterWrite");
  EXPECT_EQ(fileBytes(printer), "earlierABCDE");
}

TEST_F(PrinterDeviceFiles, FromEnvironmentReadsKivronPrinter) {
  const char* saved = std::getenv("KIVRON_PRINTER");
  const std::optional<std::string> previous =
      saved != nullptr ? std::optional<std::string>(saved) : std::nullopt;
  const fs::path printer = path("printer");

  setenv("KIVRON_PRINTER", printer.c_str(), 1);
  {
    PrinterDevice device = PrinterDevice::fromEnvironment();
    device.write("\f\r\n");
  }
  EXPECT_EQ(fileBytes(printer), "\f\r\n");

  if (!pathExists(PrinterDevice::kDefaultPath)) {
    for (bool unset : {true, false}) {
      SCOPED_TRACE(unset ? "unset" : "empty");
      if (unset) {
        unsetenv("KIVRON_PRINTER");
      } else {
        setenv("KIVRON_PRINTER", "", 1);
      }
      PrinterDevice device = PrinterDevice::fromEnvironment();
      EXPECT_EQ(outcomeOf([&] { device.write("\f"); }), "Device unavailable at PrinterWrite");
      EXPECT_FALSE(pathExists(PrinterDevice::kDefaultPath));
    }
  }

  if (previous) {
    setenv("KIVRON_PRINTER", previous->c_str(), 1);
  } else {
    unsetenv("KIVRON_PRINTER");
  }
}

// ---------------------------------------------------------------------------------------------
// FIFOs. The test opens the reading end first without waiting, as a printing program would
// have it open; the device then finds a reader.

class FifoReader {
 public:
  explicit FifoReader(const fs::path& fifo) : fd_(open(fifo.c_str(), O_RDONLY | O_NONBLOCK)) {
    if (fd_ < 0) throw std::runtime_error("cannot open the FIFO for reading");
  }
  ~FifoReader() { closeEnd(); }
  /// Waits for data from now on (a FIFO without a writer would read as its end at once).
  void block() { fcntl(fd_, F_SETFL, fcntl(fd_, F_GETFL) & ~O_NONBLOCK); }
  std::string take(std::size_t count) { return readBytes(fd_, count); }
  void closeEnd() {
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
  }

 private:
  int fd_;
};

TEST_F(PrinterDeviceFifos, ReaderGetsEveryByteOnceInOrder) {
  const fs::path where = fifo("printer");
  FifoReader reader(where);
  const std::string bytes = allByteValues();
  PrinterDevice device(where.string());
  device.write("\f\r\n");
  device.write(bytes);
  device.write("\r\n");
  device.close();
  // The device has closed its end: the reader gets all bytes and then the end, no more.
  EXPECT_EQ(reader.take(2 * bytes.size()), "\f\r\n" + bytes + "\r\n");
}

TEST_F(PrinterDeviceFifos, ReaderThatStopsPartWayIsDeviceFault) {
  // The text is larger than the FIFO holds, so the device is still writing when the reader
  // goes; the reader has the first bytes exactly, in order.
  const fs::path where = fifo("printer");
  FifoReader reader(where);
  const std::string text = numberedBytes(std::size_t{256} * 1024);
  constexpr std::size_t kTaken = 1000;
  PrinterDevice device(where.string());
  device.write(text.substr(0, 1));  // opens: the reader now has a writer to wait for
  reader.block();
  std::string received;
  std::thread stopping([&] {
    received = reader.take(kTaken);
    reader.closeEnd();
  });
  const std::string outcome = outcomeOf([&] { device.write(std::string_view(text).substr(1)); });
  stopping.join();
  EXPECT_EQ(outcome, "Device fault at PrinterWrite");
  EXPECT_EQ(received, text.substr(0, kTaken));
  EXPECT_EQ(outcomeOf([&] { device.write("more"); }), "none");
  EXPECT_EQ(outcomeOf([&] { device.close(); }), "none");
}

// ---------------------------------------------------------------------------------------------
// Spooler commands.

std::string quoted(const fs::path& path) {
  return "'" + path.string() + "'";
}

TEST_F(PrinterDeviceSpoolers, CommandReceivesTheBytesUnchanged) {
  // The close waits for the spooler, so the file is complete once close returns. Were the
  // write end of the pipe inherited by the spooler, cat would never see the end of its
  // input and the close would never return.
  const fs::path spooled = path("spooled");
  const std::string bytes = allByteValues();
  PrinterDevice device("|cat > " + quoted(spooled));
  EXPECT_FALSE(device.opened());
  device.write("\f\r\n");
  EXPECT_TRUE(device.opened());
  device.write(bytes);
  EXPECT_EQ(outcomeOf([&] { device.close(); }), "none");
  EXPECT_FALSE(device.opened());
  EXPECT_EQ(fileBytes(spooled), "\f\r\n" + bytes);
}

TEST_F(PrinterDeviceSpoolers, DestructorClosesAndWaitsForTheSpooler) {
  const fs::path spooled = path("spooled");
  {
    PrinterDevice device("|cat > " + quoted(spooled));
    device.write("\f\r\n");
  }
  EXPECT_EQ(fileBytes(spooled), "\f\r\n");
}

TEST_F(PrinterDeviceSpoolers, SpoolerThatFailsIsDeviceIoErrorAtClose) {
  // Each spooler reads all its input first, so the writes cannot meet a closed pipe; only
  // the way the spooler ends decides.
  struct Case {
    const char* ending;
    const char* closeOutcome;
  };
  const Case cases[] = {
      {"exit 0", "none"},
      {"exit 3", "Device I/O error at PrinterClose"},
      // The shell could not run the command (127, 126): the printer is not there.
      {"/nonexistent/printer-command", "Device unavailable at PrinterClose"},
      {"/dev/null", "Device unavailable at PrinterClose"},
      {"kill -TERM $$", "Device I/O error at PrinterClose"},  // ended by a signal
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ending);
    PrinterDevice device(std::string("|cat >/dev/null; ") + c.ending);
    EXPECT_EQ(outcomeOf([&] { device.write("\f\r\n"); }), "none");
    EXPECT_EQ(outcomeOf([&] { device.close(); }), c.closeOutcome);
    EXPECT_EQ(outcomeOf([&] { device.close(); }), "none");
  }
}

TEST_F(PrinterDeviceSpoolers, SpoolerThatStopsReadingIsReportedByHowItEnded) {
  // More than a pipe holds, so the writes meet the closed pipe whenever the spooler ends,
  // early or late. It left bytes unread: a spooler that failed is judged by its status
  // ("Device I/O error"), one that claims success lost them ("Device fault"), one that could
  // not be run at all is "Device unavailable". The failure is the one report: nothing more
  // is said at the close.
  struct Case {
    const char* command;
    const char* writeOutcome;
  };
  const Case cases[] = {
      {"head -c 10 >/dev/null", "Device fault at PrinterWrite"},  // took what it wanted
      {"exit 0", "Device fault at PrinterWrite"},
      {"exit 3", "Device I/O error at PrinterWrite"},
      {"kill -TERM $$", "Device I/O error at PrinterWrite"},
      {"/nonexistent/printer-command", "Device unavailable at PrinterWrite"},
  };
  const std::string text = numberedBytes(std::size_t{256} * 1024);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    PrinterDevice device(std::string("|") + c.command);
    EXPECT_EQ(outcomeOf([&] { device.write(text); }), c.writeOutcome);
    EXPECT_EQ(outcomeOf([&] { device.write("more"); }), "none");
    EXPECT_EQ(outcomeOf([&] { device.close(); }), "none");
  }
}

TEST_F(PrinterDeviceSpoolers, WhatTheSpoolerSaysIsPassedOnAfterTheRun) {
  // Written to the terminal while the program owns it, a spooler's message would land in
  // the middle of the page; it is kept and passed on when the printer goes away at the end
  // of the run, output and error in order.
  const fs::path passedOn = path("passed-on");
  const int fd = open(passedOn.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
  ASSERT_GE(fd, 0);
  {
    PrinterDevice device("|cat >/dev/null; echo request id is 7; echo 'no such queue' >&2",
                         PrinterDevice::kReadyWait, fd);
    device.write("\f\r\n");
    EXPECT_EQ(outcomeOf([&] { device.close(); }), "none");
    EXPECT_EQ(fileBytes(passedOn), "");  // not while the run goes on
  }
  EXPECT_EQ(fileBytes(passedOn), "request id is 7\nno such queue\n");

  // A command the shell cannot find: its complaint too. The byte may meet the pipe already
  // closed, or be taken before the shell gives up; either way the printer is unavailable.
  const fs::path complaint = path("complaint");
  const int second = open(complaint.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
  ASSERT_GE(second, 0);
  {
    PrinterDevice missing("|/nonexistent/printer-command", PrinterDevice::kReadyWait, second);
    std::string outcome = outcomeOf([&] { missing.write("\f"); });
    if (outcome == "none") outcome = outcomeOf([&] { missing.close(); });
    EXPECT_EQ(outcome.rfind("Device unavailable at Printer", 0), 0u) << outcome;
    missing.close();
  }
  EXPECT_NE(fileBytes(complaint).find("/nonexistent/printer-command"), std::string::npos);

  // Nothing opened, nothing to pass on.
  { PrinterDevice unused("|cat >/dev/null", PrinterDevice::kReadyWait, fd); }
  close(second);
  close(fd);
  EXPECT_EQ(fileBytes(passedOn), "request id is 7\nno such queue\n");
}

TEST_F(PrinterDeviceSpoolers, SpoolerDoesNotInheritTheIgnoredSigpipe) {
  // The program ignores SIGPIPE; a spooler pipeline such as `|pr | lp` must not.
  const fs::path status = path("status");
  PrinterDevice device("|cat >/dev/null; grep '^SigIgn:' /proc/self/status > " + quoted(status));
  device.write("\f");
  device.close();
  const std::string line = fileBytes(status);
  ASSERT_EQ(line.rfind("SigIgn:", 0), 0u) << line;
  const unsigned long long ignored = std::stoull(line.substr(7), nullptr, 16);
  EXPECT_EQ(ignored & (1ull << (SIGPIPE - 1)), 0u) << line;
}

TEST_F(PrinterDeviceSpoolers, SpoolerThatEndsWithBytesUnreadIsDeviceFaultWhateverTheTiming) {
  // None of these reads its input. Whether the listing is still in the pipe when the spooler
  // ends, or meets a pipe it has closed, depended on timing: a spooler that ended with status
  // 0 passed for a printer. Each is tried many times, and fails every time.
  struct Case {
    const char* command;
    int runs;
  };
  const Case cases[] = {
      {"sleep 0.2", 8},               // ends well after the whole listing was written
      {"exec 0<&-; sleep 0.05", 25},  // closes its input, then ends with status 0
      {"true", 40},                   // ends at once
  };
  const std::string listing = numberedBytes(4000);  // a printed listing fits in the pipe
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    for (int run = 0; run < c.runs; ++run) {
      PrinterDevice device(std::string("|") + c.command);
      std::string outcome = outcomeOf([&] { device.write(listing); });
      if (outcome == "none") outcome = outcomeOf([&] { device.close(); });
      ASSERT_EQ(outcome.rfind("Device fault at Printer", 0), 0u)
          << "run " << run << ": " << outcome;
    }
  }
}

TEST_F(PrinterDeviceSpoolers, SpoolerThatStopsReadingAndEndsLaterIsDeviceFaultAtClose) {
  // It reads the first byte only and lives on without reading: the rest stays in the pipe,
  // which it still holds open, so no write fails; its end is judged by what it left there.
  PrinterDevice device("|head -c 1 >/dev/null; sleep 0.05");
  EXPECT_EQ(outcomeOf([&] { device.write(numberedBytes(4000)); }), "none");
  EXPECT_EQ(outcomeOf([&] { device.close(); }), "Device fault at PrinterClose");
}

TEST(PrinterDeviceSpoolerEnds, UnreadBytesDecideWhenTheStatusSaysSuccess) {
  // A spooler in memory: the bytes it left unread are counted in its pipe, never guessed
  // from when it ended; they decide when its status claims success. Every byte it read is the
  // listing's, in order.
  using Fake = FakePrinterSystem;
  constexpr std::size_t kAll = Fake::kNever;
  constexpr int kNoEnd = -1;  // ends when its input ends
  struct Case {
    const char* what;
    std::size_t reads;
    bool closesInput;
    int endsAtMs;
    int waitStatus;
    bool reapedByKernel;
    const char* outcome;  // of the writes, then of the close
    std::size_t read;
  };
  const std::string listing = numberedBytes(3000);  // each byte written takes 1 ms
  // clang-format off
  const Case cases[] = {
      {"reads all, status 0",                  kAll, false, kNoEnd, 0,       false, "none", 3000},
      {"reads all, status 3",                  kAll, false, kNoEnd, 3 << 8,  false,
       "Device I/O error at PrinterClose", 3000},
      {"reads all, ended by a signal",         kAll, false, kNoEnd, SIGTERM, false,
       "Device I/O error at PrinterClose", 3000},
      {"reads 1000, status 0 long after",      1000, false, 60000,  0,       false,
       "Device fault at PrinterClose", 1000},
      {"reads 1000, status 3 long after",      1000, false, 60000,  3 << 8,  false,
       "Device I/O error at PrinterClose", 1000},
      {"reads 1000, its status lost",          1000, false, 60000,  0,       true,
       "Device fault at PrinterClose", 1000},
      {"reads all, status 0 during the writes", kAll, false, 1500,  0,       false,
       "Device fault at PrinterWrite", 1500},
      {"reads 1000, closes its input",         1000, true,  60000,  0,       false,
       "Device fault at PrinterWrite", 1000},
      {"never reads, status 0 at once",        0,    false, 0,      0,       false,
       "Device fault at PrinterWrite", 0},
      {"never reads, command not found",       0,    false, 3,      127 << 8, false,
       "Device unavailable at PrinterWrite", 0},
      {"reads all, a later command not found", kAll, false, kNoEnd, 127 << 8, false,
       "Device unavailable at PrinterClose", 3000},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Fake::Spooler spooler;
    spooler.reads = c.reads;
    spooler.closesInputWhenItStops = c.closesInput;
    if (c.endsAtMs != kNoEnd) spooler.endsAt = std::chrono::milliseconds(c.endsAtMs);
    spooler.waitStatus = c.waitStatus;
    spooler.reapedByKernel = c.reapedByKernel;
    Fake system(spooler);
    PrinterDevice device("|lp", PrinterDevice::kReadyWait, -1, system);
    std::string outcome = outcomeOf([&] { device.write(listing); });
    if (outcome == "none") outcome = outcomeOf([&] { device.close(); });
    EXPECT_EQ(outcome, c.outcome);
    EXPECT_EQ(outcomeOf([&] { device.close(); }), "none");
    EXPECT_EQ(system.received(), listing.substr(0, c.read));
  }
}

// ---------------------------------------------------------------------------------------------
// Character devices. A pseudo-terminal in raw mode stands in for a printer port: it takes
// bytes unchanged, refuses them (EAGAIN) while nobody reads the other side, and fails with
// EIO once the other side is gone.

class PseudoTerminal {
 public:
  /// `raw`: the slave side without output processing, as a printer port passes bytes;
  /// otherwise with the kernel's settings for a new terminal (CR and LF translated).
  explicit PseudoTerminal(bool raw = true) {
    master_ = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0) {
      throw std::runtime_error("no pseudo-terminal");
    }
    char name[128];
    if (ptsname_r(master_, name, sizeof name) != 0) throw std::runtime_error("ptsname_r");
    slavePath_ = name;
    slave_ = open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
    termios settings{};
    if (slave_ < 0 || tcgetattr(slave_, &settings) != 0) throw std::runtime_error("slave");
    if (raw) {
      cfmakeraw(&settings);
      tcsetattr(slave_, TCSANOW, &settings);
    }
  }
  termios settings() const {
    termios now{};
    tcgetattr(slave_, &now);
    return now;
  }
  bool apply(const termios& settings) { return tcsetattr(slave_, TCSANOW, &settings) == 0; }
  ~PseudoTerminal() {
    closeMaster();
    close(slave_);
  }
  const std::string& slavePath() const { return slavePath_; }
  std::string take(std::size_t count) { return readBytes(master_, count); }
  void closeMaster() {
    if (master_ >= 0) close(master_);
    master_ = -1;
  }

 private:
  int master_ = -1;
  int slave_ = -1;
  std::string slavePath_;
};

TEST_F(PrinterDeviceCharacterDevices, DeviceGetsTheBytesUnchanged) {
  PseudoTerminal terminal;
  const std::string bytes = allByteValues();
  PrinterDevice device(terminal.slavePath());
  device.write("\f\r\n");
  device.write(bytes);
  EXPECT_EQ(terminal.take(3 + bytes.size()), "\f\r\n" + bytes);
  EXPECT_EQ(outcomeOf([&] { device.close(); }), "none");
}

TEST_F(PrinterDeviceCharacterDevices, DeviceThatNobodyServesIsDeviceTimeout) {
  // Far more than the terminal holds; with nobody reading, it soon refuses every byte.
  PseudoTerminal terminal;
  PrinterDevice device(terminal.slavePath(), std::chrono::milliseconds(20));
  const std::string text = numberedBytes(std::size_t{1024} * 1024);
  EXPECT_EQ(outcomeOf([&] { device.write(text); }), "Device timeout at PrinterWrite");
  EXPECT_EQ(outcomeOf([&] { device.write("more"); }), "none");
}

TEST_F(PrinterDeviceCharacterDevices, DeviceThatTakesBytesLateLosesNone) {
  // The reader starts late, so the device refuses bytes for a while; each refused byte is
  // sent again once the device takes bytes, and none is lost or doubled.
  PseudoTerminal terminal;
  const std::string text = numberedBytes(std::size_t{64} * 1024);
  std::string received;
  std::thread lateReader([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    received = terminal.take(text.size());
  });
  PrinterDevice device(terminal.slavePath());
  const std::string outcome = outcomeOf([&] { device.write(text); });
  lateReader.join();
  EXPECT_EQ(outcome, "none");
  EXPECT_TRUE(received == text) << "received " << received.size() << " bytes";
}

TEST_F(PrinterDeviceCharacterDevices, DeviceWhoseOtherSideIsGoneIsDeviceFault) {
  PseudoTerminal terminal;
  PrinterDevice device(terminal.slavePath());
  device.write("\f");
  EXPECT_EQ(terminal.take(1), "\f");
  terminal.closeMaster();
  EXPECT_EQ(outcomeOf([&] { device.write("\r\n"); }), "Device fault at PrinterWrite");
}

TEST_F(PrinterDeviceCharacterDevices, TerminalGetsRawOutputForTheRunAndItsSettingsBack) {
  // A serial printer: a terminal left with its output processing would get CR CR LF for
  // each line end. It gets the bytes as a file does, keeps its XON/XOFF flow control, and
  // has its own settings again once the printer is closed.
  PseudoTerminal terminal(false);
  termios before = terminal.settings();
  before.c_iflag |= IXON;  // as a serial printer's port is set up
  ASSERT_TRUE(terminal.apply(before));
  before = terminal.settings();
  ASSERT_NE(before.c_oflag & OPOST, 0u);
  const std::string bytes = "\f\r\n" + allByteValues() + "LINE\r\n\r\n";
  PrinterDevice device(terminal.slavePath());
  device.write(bytes.substr(0, 1));
  const termios during = terminal.settings();
  EXPECT_EQ(during.c_oflag & OPOST, 0u);
  EXPECT_NE(during.c_iflag & IXON, 0u);
  EXPECT_EQ(during.c_cflag, before.c_cflag);
  device.write(bytes.substr(1));
  EXPECT_EQ(terminal.take(bytes.size()), bytes);
  EXPECT_EQ(outcomeOf([&] { device.close(); }), "none");
  const termios after = terminal.settings();
  EXPECT_EQ(after.c_iflag, before.c_iflag);
  EXPECT_EQ(after.c_oflag, before.c_oflag);
  EXPECT_EQ(after.c_cflag, before.c_cflag);
  EXPECT_EQ(after.c_lflag, before.c_lflag);
}

}  // namespace
}  // namespace kivron
