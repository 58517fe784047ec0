// The operating system as the printer sinks meet it: opening a path, writing one byte,
// waiting for a device, a terminal's output settings, starting a spooler, the bytes it left
// unread, its end, and the clock. The sinks (device_file_sink.h, spooler_sink.h) decide
// what each answer means; the real calls are in printer_system.cpp and nowhere else, and a
// test or a fuzz target hands the sinks a system of its own that fails where it is told to.
//
// Calls that can fail give a count or a descriptor, or -errno, so that a failure travels
// with its cause and no call depends on errno being left alone in between.
#pragma once

#include <sys/types.h>
#include <termios.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace kivron {

class PrinterSystem {
 public:
  using Clock = std::chrono::steady_clock;

  enum class FileKind : std::uint8_t { CharacterDevice, Fifo, RegularFile, Other };

  /// A spooler just started: the write end of its input pipe, its process, and the file
  /// that keeps what it writes to its standard output and error (-1 when none could be had).
  struct Spooler {
    int input = -1;
    pid_t process = -1;
    int messages = -1;
  };

  virtual ~PrinterSystem() = default;

  // --- paths --------------------------------------------------------------------------------

  /// Opens `path` for appending without blocking, never as the controlling terminal, closed
  /// on exec; creates a regular file when `create`. The descriptor, or -errno.
  virtual int openForAppending(const std::string& path, bool create) = 0;
  /// What kind of file `fd` is (Other when that cannot be told).
  virtual FileKind kindOf(int fd) = 0;
  /// Makes writes to `fd` wait; false when that cannot be done.
  virtual bool makeBlocking(int fd) = 0;
  /// Asks a printer driver to report a condition instead of waiting for it to clear.
  virtual void askToReportConditions(int fd) = 0;
  /// The port status byte of a parallel port, or none when `fd` is not one.
  virtual std::optional<int> portStatus(int fd) = 0;
  /// When `fd` is a terminal: switches off its output processing, leaving every other
  /// setting (speed, parity, XON/XOFF flow control) as it is, and gives the settings found.
  /// None when `fd` is not a terminal or its settings cannot be had.
  virtual std::optional<termios> takeRawOutput(int fd) = 0;
  /// Puts back settings that takeRawOutput gave.
  virtual void giveBackSettings(int fd, const termios& settings) = 0;

  // --- bytes --------------------------------------------------------------------------------

  /// One write(2) of one byte: 1, 0 when nothing was taken, or -errno.
  virtual int writeByte(int fd, char byte) = 0;
  /// Waits at most `timeout` for `fd` to take bytes: true when it says it would.
  virtual bool waitWritable(int fd, std::chrono::milliseconds timeout) = 0;
  virtual void close(int fd) = 0;

  // --- spoolers -----------------------------------------------------------------------------

  /// Starts `command` with /bin/sh -c, a new pipe as its standard input and a file of its
  /// own as its standard output and error; SIGPIPE at its default and no signal blocked.
  /// The spooler, or -errno when the pipe or the process cannot be had.
  virtual int startSpooler(const std::string& command, Spooler& started) = 0;
  /// The bytes written into the pipe whose end is `fd` that nobody has read yet, or -errno.
  virtual int unreadBytes(int fd) = 0;
  /// waitpid(2), without waiting unless `block`: the process when it has ended (its status in
  /// `waitStatus`), 0 while it runs, or -errno (-ECHILD when it was reaped by the kernel).
  virtual pid_t reap(pid_t process, bool block, int& waitStatus) = 0;
  /// pread(2) of the spooler's messages: the count, 0 at the end, or -errno.
  virtual ssize_t readAt(int fd, char* buffer, std::size_t length, off_t offset) = 0;
  /// write(2) of the spooler's messages: the count or -errno.
  virtual ssize_t writeSome(int fd, const char* bytes, std::size_t length) = 0;

  // --- time ---------------------------------------------------------------------------------

  virtual Clock::time_point now() = 0;
  virtual void pause(std::chrono::milliseconds length) = 0;
};

/// The operating system itself.
PrinterSystem& realPrinterSystem();

}  // namespace kivron
