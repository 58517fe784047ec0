// A printer system in memory, for tests and fuzzing: one device or one spooler that takes
// bytes up to a chosen one and then fails as it is told (an errno, not ready for a while,
// a spooler that stops reading, closes its input or ends with a given status), on a clock
// of its own that moves only when the program waits, pauses or a byte is taken, so that no
// test waits in real time. It records every byte taken, in order.
#pragma once

#include <chrono>
#include <cstddef>
#include <limits>
#include <optional>
#include <string>

#include "console/printer_system.h"

namespace kivron {

class FakePrinterSystem final : public PrinterSystem {
 public:
  static constexpr std::size_t kNever = std::numeric_limits<std::size_t>::max();

  /// The device a path opens.
  struct Device {
    int openError = 0;  // errno of an open that fails
    FileKind kind = FileKind::RegularFile;
    bool blockingFails = false;  // makeBlocking gives false
    bool terminal = false;       // takeRawOutput finds a terminal
    std::optional<int> portStatus;
    /// Bytes taken before the fault; from then on the device fails as `fault` says.
    std::size_t takes = kNever;
    enum class Fault { Error, NothingTaken, NotReady } fault = Fault::Error;
    int error = 0;  // Error: the errno of every write from the fault on
    /// NotReady: refuses bytes (EAGAIN) for this long after its first refusal, then takes
    /// every byte; none: never again.
    std::optional<std::chrono::milliseconds> readyAfter;
    bool pollSaysReadyAtOnce = false;  // a driver without a poll method
  };

  /// The spooler a command starts.
  struct Spooler {
    int startError = 0;  // errno of a spooler that cannot be started
    /// Bytes it reads (each as soon as it is written) before it stops reading.
    std::size_t reads = kNever;
    bool closesInputWhenItStops = false;  // then writes meet EPIPE while it still runs
    /// When it ends on its own, from the start; none: when its input ends (only sound for a
    /// spooler that reads everything, since one that stops reading never sees the end).
    std::optional<std::chrono::milliseconds> endsAt;
    int waitStatus = 0;                  // as waitpid gives it
    bool reapedByKernel = false;         // reap gives -ECHILD, as with SIGCHLD ignored
    std::string messages;                // what it writes to its standard output and error
    std::size_t messagesTaken = kNever;  // bytes of them passed on before the reader goes
  };

  FakePrinterSystem() = default;
  explicit FakePrinterSystem(Device device) : device_(device) {}
  explicit FakePrinterSystem(Spooler spooler) : spooler_(spooler) {}

  /// Every byte the device took, or the spooler read.
  const std::string& received() const { return received_; }
  /// Bytes written into the spooler's pipe (read or not).
  const std::string& piped() const { return piped_; }
  /// The spooler's messages as they were passed on.
  const std::string& passedOn() const { return passedOn_; }
  int writeCalls() const { return writeCalls_; }
  /// A terminal's settings were taken raw and not yet given back.
  bool terminalRaw() const { return terminalRaw_; }
  /// A byte was written to a terminal while its output was not raw.
  bool wroteCooked() const { return wroteCooked_; }
  /// The settings given back equal those found.
  bool settingsGivenBack() const { return settingsGivenBack_; }
  bool spoolerEnded() { return ended(); }
  int openDescriptors() const { return open_; }

  int openForAppending(const std::string& path, bool create) override;
  FileKind kindOf(int fd) override;
  bool makeBlocking(int fd) override;
  void askToReportConditions(int fd) override;
  std::optional<int> portStatus(int fd) override;
  std::optional<termios> takeRawOutput(int fd) override;
  void giveBackSettings(int fd, const termios& settings) override;
  int writeByte(int fd, char byte) override;
  bool waitWritable(int fd, std::chrono::milliseconds timeout) override;
  void close(int fd) override;
  int startSpooler(const std::string& command, PrinterSystem::Spooler& started) override;
  int unreadBytes(int fd) override;
  pid_t reap(pid_t process, bool block, int& waitStatus) override;
  ssize_t readAt(int fd, char* buffer, std::size_t length, off_t offset) override;
  ssize_t writeSome(int fd, const char* bytes, std::size_t length) override;
  Clock::time_point now() override { return now_; }
  void pause(std::chrono::milliseconds length) override { now_ += length; }

 private:
  static constexpr int kDeviceFd = 20;
  static constexpr int kPipeFd = 21;
  static constexpr int kMessagesFd = 22;
  static constexpr pid_t kSpoolerPid = 4242;

  bool ended();
  bool readyNow() const;
  std::size_t readLimit() const;

  Device device_;
  Spooler spooler_;
  Clock::time_point now_{};
  std::string received_;
  std::string piped_;
  std::string passedOn_;
  int writeCalls_ = 0;
  int open_ = 0;
  std::optional<Clock::time_point> refusedSince_;  // NotReady: the first refusal
  bool terminalRaw_ = false;
  bool wroteCooked_ = false;
  bool settingsGivenBack_ = false;
  bool spoolerStarted_ = false;
  bool inputClosed_ = false;   // the program closed the pipe's write end
  bool endedAtInput_ = false;  // the spooler ended when its input ended
  bool reaped_ = false;
};

}  // namespace kivron
