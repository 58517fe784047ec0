// The printer as a path: a character device (a printer port), a FIFO or a regular file. This
// file owns which kinds of file are accepted, the opening flags, and the wait for a
// character device that is not ready, with the port's status read after an EIO.
#pragma once

#include <chrono>
#include <string>

#include "console/printer_sink.h"

namespace kivron {

class DeviceFileSink final : public PrinterSink {
 public:
  /// Opens `path` for appending; `named` (a path the user gave) allows creating it, the
  /// default device is never made a file. An open that fails, or a kind of file that is not
  /// accepted, raises "Device unavailable" at FailingPoint::PrinterWrite. A character
  /// device may refuse a byte for `readyWait` before "Device timeout".
  DeviceFileSink(const std::string& path, bool named, std::chrono::milliseconds readyWait);
  DeviceFileSink(const DeviceFileSink&) = delete;
  DeviceFileSink& operator=(const DeviceFileSink&) = delete;
  ~DeviceFileSink() override { close(); }

  void sendByte(char byte) override;
  PrinterEnd close() noexcept override;

 private:
  enum class Kind { CharacterDevice, Fifo, RegularFile };

  ErrorNumber writeErrorFor(int errnoValue) const;

  std::chrono::milliseconds readyWait_;
  Kind kind_ = Kind::RegularFile;
  int fd_ = -1;
};

}  // namespace kivron
