/*
 * Picks a sink from the setting at the first byte, then feeds it byte by byte until a failure or
 * close. write and close share two flags, failed_ and closed_, which keep a device to one report
 * at most.
 */
#include "console/printer_device.h"

#include <cstdlib>
#include <utility>

#include "console/device_file_sink.h"
#include "console/spooler_sink.h"

namespace kivron {

std::unique_ptr<PrinterSink> openPrinterSink(const std::string& setting,
                                             std::chrono::milliseconds readyWait, int messagesFd,
                                             PrinterSystem& system) {
  // Only the very first character counts: "|lp" runs "lp", while " |lp" is taken as a path.
  if (!setting.empty() && setting.front() == '|') {
    return std::make_unique<SpoolerSink>(setting.substr(1), messagesFd, system);
  }
  if (setting.empty()) {
    return std::make_unique<DeviceFileSink>(std::string(settings::kDefaultPrinterPath), false,
                                            readyWait, system);
  }
  return std::make_unique<DeviceFileSink>(setting, true, readyWait, system);
}

PrinterDevice::PrinterDevice(std::string setting, std::chrono::milliseconds readyWait,
                             int messagesFd, PrinterSystem& system)
    : setting_(std::move(setting)),
      readyWait_(readyWait),
      messagesFd_(messagesFd),
      system_(&system) {}

PrinterDevice PrinterDevice::fromEnvironment() {
  const char* setting = std::getenv("KIVRON_PRINTER");
  // Building a std::string from a null pointer is undefined, so an unset variable becomes the
  // empty setting.
  return PrinterDevice(setting != nullptr ? setting : "");
}

void PrinterDevice::write(std::string_view bytes) {
  for (const char byte : bytes) {
    if (failed_ || closed_) return;
    try {
      if (!sink_) sink_ = openPrinterSink(setting_, readyWait_, messagesFd_, *system_);
      sink_->sendByte(byte);
    } catch (const FatalError&) {
      // Set before rethrowing, so a caller that catches the error and writes again neither reopens
      // nor resends.
      failed_ = true;
      throw;
    }
  }
}

void PrinterDevice::close() {
  if (closed_) return;
  closed_ = true;
  // Runs even after a failed write, so an opened sink is still closed; a printer never opened
  // counts as success.
  const PrinterEnd end = sink_ ? sink_->close() : PrinterEnd::Succeeded;
  // After a failure there is no second report, whatever the spooler's status.
  if (failed_) return;
  if (const std::optional<ErrorNumber> error = printerErrorForEnd(end)) {
    failed_ = true;
    raiseFatalError(*error, FailingPoint::PrinterClose);
  }
}

}  // namespace kivron
