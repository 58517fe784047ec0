// The printer as a path: a character device (a printer port, a serial port), a FIFO or a
// regular file. This file owns which kinds of file are accepted, the wait for a character
// device that is not ready, with the port's status read after an EIO, and the raw output of
// a terminal used as the printer, given back at the close. The calls themselves go through
// printer_system.h.
#pragma once

#include <termios.h>

#include <chrono>
#include <optional>
#include <string>

#include "console/printer_sink.h"
#include "console/printer_system.h"

namespace kivron {

class DeviceFileSink final : public PrinterSink {
 public:
  /// Opens `path` for appending; `named` (a path the user gave) allows creating it, the
  /// default device is never made a file. An open that fails, or a kind of file that is not
  /// accepted, raises "Device unavailable" at FailingPoint::PrinterWrite. A character
  /// device may refuse a byte for `readyWait` before "Device timeout". A terminal gets raw
  /// output (no CR or LF added) until the close, its flow control kept.
  DeviceFileSink(const std::string& path, bool named, std::chrono::milliseconds readyWait,
                 PrinterSystem& system = realPrinterSystem());
  DeviceFileSink(const DeviceFileSink&) = delete;
  DeviceFileSink& operator=(const DeviceFileSink&) = delete;
  ~DeviceFileSink() override { close(); }

  void sendByte(char byte) override;
  /// Gives a terminal its settings back and closes the device.
  PrinterEnd close() noexcept override;

 private:
  using Kind = PrinterSystem::FileKind;

  ErrorNumber writeErrorFor(int errnoValue) const;

  PrinterSystem& system_;
  std::chrono::milliseconds readyWait_;
  Kind kind_ = Kind::RegularFile;
  int fd_ = -1;
  std::optional<termios> terminalSettings_;  // a terminal's own, while it is in raw output
};

}  // namespace kivron
