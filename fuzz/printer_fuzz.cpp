// Fuzz target: the printer device (the factory, the device-file sink and the spooler sink)
// under injected faults, over a printer system in memory (tests/support/fake_printer_system.h).
// The input chooses a device or a spooler and how it fails: an open that fails, a kind of file
// that is not accepted, a device that fails at a chosen byte with an errno of the table, takes
// nothing, or is not ready for a while (longer or shorter than the device may take), a
// terminal, a spooler that cannot start, stops reading at a chosen byte, closes its input,
// ends at a chosen moment with a chosen status, says something that its reader takes only in
// part. The rest is the listing, written in pieces of
// chosen sizes, and then the close. Each run is checked for:
//  - every byte before the fault arrives intact and in order, and nothing after it;
//  - at most one report, and none after a failure, a second close included;
//  - the report and its failing point as the printer's table says, worked out here from the
//    fault itself, independently of the sinks;
//  - a terminal used as the printer is in raw output while bytes are written and gets its
//    own settings back at the close; every descriptor is closed.
#include <fuzzer/FuzzedDataProvider.h>
#include <sys/wait.h>

#include <cerrno>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

#include "console/printer_device.h"
#include "floor/fatal_error.h"
#include "tests/support/fake_printer_system.h"
#include "tests/support/fuzz_check.h"
#include "tests/support/printer_errors.h"

namespace kivron {
namespace {

using Fake = FakePrinterSystem;
using std::chrono::milliseconds;

ErrorNumber reportForPortStatus(int status) {
  if (status & 0x20) return ErrorNumber::OutOfPaper;        // paper out
  if (!(status & 0x10)) return ErrorNumber::DeviceTimeout;  // off-line
  return ErrorNumber::DeviceFault;
}

struct Report {
  ErrorNumber number;
  FailingPoint point;
  bool operator==(const Report&) const = default;
};

struct Expected {
  std::optional<Report> report;  // none: the listing printed
  std::size_t received;          // bytes that arrive
};

constexpr milliseconds kStartWait{2000};  // the spooler's start wait (settings.h)

Expected expectForDevice(const Fake::Device& device, std::size_t length, milliseconds readyWait) {
  using Kind = PrinterSystem::FileKind;
  const Report unavailable{ErrorNumber::DeviceUnavailable, FailingPoint::PrinterWrite};
  if (length == 0) return {std::nullopt, 0};
  if (device.openError != 0 || device.kind == Kind::Other) return {unavailable, 0};
  const bool characterDevice = device.kind == Kind::CharacterDevice;
  if (!characterDevice && device.blockingFails) return {unavailable, 0};
  if (device.takes >= length) return {std::nullopt, length};
  const Expected timedOut{Report{ErrorNumber::DeviceTimeout, FailingPoint::PrinterWrite},
                          device.takes};
  switch (device.fault) {
    case Fake::Device::Fault::NothingTaken:
      return timedOut;  // nothing taken is "not ready", on every kind
    case Fake::Device::Fault::NotReady:
      if (!characterDevice) return timedOut;  // only a device is waited for
      // Waited for up to readyWait from the first refusal (not at all when it is 0); a byte
      // is tried again at the end of the wait, so a device ready just then still takes it.
      if (readyWait.count() > 0 && device.readyAfter && *device.readyAfter <= readyWait) {
        return {std::nullopt, length};
      }
      return timedOut;
    case Fake::Device::Fault::Error:
      break;
  }
  if (characterDevice && device.error == EAGAIN) return timedOut;
  ErrorNumber number = printerReportFor(device.error);
  if (characterDevice && device.error == EIO && device.portStatus) {
    number = reportForPortStatus(*device.portStatus);
  }
  return {Report{number, FailingPoint::PrinterWrite}, device.takes};
}

void checkRun(FuzzedDataProvider& input) {
  const bool spooler = input.ConsumeBool();
  const milliseconds readyWait{input.ConsumeIntegralInRange<int>(0, 300)};
  Fake::Device device;
  Fake::Spooler script;
  if (spooler) {
    if (input.ConsumeProbability<float>() < 0.05f) script.startError = EAGAIN;
    if (input.ConsumeBool()) script.reads = input.ConsumeIntegralInRange<std::size_t>(0, 5000);
    script.closesInputWhenItStops = input.ConsumeBool();
    // A spooler that stops reading never sees its input end: it ends on its own.
    if (script.reads != Fake::kNever || input.ConsumeBool()) {
      script.endsAt = milliseconds{input.ConsumeIntegralInRange<int>(0, 8000)};
    }
    const int statuses[] = {0, 0, 1, 3, 126, 127, 255};
    const int code = input.PickValueInArray(statuses);
    script.waitStatus = input.ConsumeProbability<float>() < 0.1f ? SIGTERM : code << 8;
    script.reapedByKernel = input.ConsumeProbability<float>() < 0.05f;
    script.messages = input.ConsumeRandomLengthString(64);
    if (input.ConsumeBool())
      script.messagesTaken = input.ConsumeIntegralInRange<std::size_t>(0, 64);
  } else {
    const PrinterSystem::FileKind kinds[] = {
        PrinterSystem::FileKind::CharacterDevice, PrinterSystem::FileKind::Fifo,
        PrinterSystem::FileKind::RegularFile, PrinterSystem::FileKind::Other};
    device.kind = input.PickValueInArray(kinds);
    if (input.ConsumeProbability<float>() < 0.05f)
      device.openError = input.PickValueInArray(kPrinterErrnos).value;
    device.blockingFails = input.ConsumeProbability<float>() < 0.05f;
    device.terminal =
        device.kind == PrinterSystem::FileKind::CharacterDevice && input.ConsumeBool();
    if (input.ConsumeBool()) device.portStatus = input.ConsumeIntegral<std::uint8_t>();
    if (input.ConsumeBool()) device.takes = input.ConsumeIntegralInRange<std::size_t>(0, 5000);
    const Fake::Device::Fault faults[] = {Fake::Device::Fault::Error,
                                          Fake::Device::Fault::NothingTaken,
                                          Fake::Device::Fault::NotReady};
    device.fault = input.PickValueInArray(faults);
    device.error = input.PickValueInArray(kPrinterErrnos).value;
    if (input.ConsumeBool())
      device.readyAfter = milliseconds{input.ConsumeIntegralInRange<int>(0, 400)};
    device.pollSaysReadyAtOnce = input.ConsumeBool();
  }
  // The listing, in pieces of the sizes the input gives.
  // An empty setting is the default device, which is never created.
  const bool named = input.ConsumeBool();
  std::string pieceSizes = input.ConsumeBytesAsString(input.ConsumeIntegralInRange<int>(0, 16));
  const std::string listing = input.ConsumeRemainingBytesAsString();
  // A fault that the fake would keep for ever cannot end (EINTR is retried).
  if (!spooler && device.fault == Fake::Device::Fault::Error && device.error == EINTR &&
      device.takes < listing.size()) {
    device.error = EIO;
  }

  Fake system = spooler ? Fake(script) : Fake(device);
  char run[320];
  if (spooler) {
    std::snprintf(run, sizeof run,
                  "spooler: start error %d, reads %zu, closes input %d, ends at %lld ms, status "
                  "0x%x, reaped by the kernel %d; listing %zu bytes",
                  script.startError, script.reads, script.closesInputWhenItStops,
                  script.endsAt ? static_cast<long long>(script.endsAt->count()) : -1LL,
                  static_cast<unsigned>(script.waitStatus), script.reapedByKernel, listing.size());
  } else {
    std::snprintf(
        run, sizeof run,
        "device: kind %d, open error %d, blocking fails %d, terminal %d, port status "
        "%d, takes %zu, fault %d, errno %d, ready after %lld ms, poll says ready %d, "
        "ready wait %lld ms; listing %zu bytes",
        static_cast<int>(device.kind), device.openError, device.blockingFails, device.terminal,
        device.portStatus.value_or(-1), device.takes, static_cast<int>(device.fault), device.error,
        device.readyAfter ? static_cast<long long>(device.readyAfter->count()) : -1LL,
        device.pollSaysReadyAtOnce, static_cast<long long>(readyWait.count()), listing.size());
  }
  // Run on one input with KIVRON_FUZZ_EXPLAIN set, the target says what that input makes.
  const bool explain = std::getenv("KIVRON_FUZZ_EXPLAIN") != nullptr;
  std::string description = run;
  std::optional<Report> report;
  int reports = 0;
  int writeCallsAtReport = -1;
  {
    PrinterDevice printer(spooler ? "|lp" : named ? "/dev/usb/lp0" : "", readyWait, -1, system);
    const auto attempt = [&](auto action) {
      try {
        action();
      } catch (const FatalError& error) {
        ++reports;
        report = Report{error.number, error.point};
        writeCallsAtReport = system.writeCalls();
      }
    };
    std::size_t at = 0;
    for (std::size_t piece = 0; at < listing.size(); ++piece) {
      std::size_t size = listing.size() - at;
      if (piece < pieceSizes.size())
        size = std::min<std::size_t>(size, 1 + static_cast<std::uint8_t>(pieceSizes[piece]) * 8);
      attempt([&] { printer.write(std::string_view(listing).substr(at, size)); });
      at += size;
    }
    attempt([&] { printer.close(); });
    attempt([&] { printer.close(); });
    attempt([&] { printer.write("late"); });
    CHECK(!printer.opened());
  }
  if (explain) {
    if (report) {
      description += "; report " + std::to_string(static_cast<int>(report->number)) + " at " +
                     std::to_string(static_cast<int>(report->point));
    }
    description += "; received " + std::to_string(system.received().size());
    std::fprintf(stderr, "printer_fuzz: %s\n", description.c_str());
  }
  CHECK(reports <= 1);
  if (report) CHECK(system.writeCalls() == writeCallsAtReport);  // nothing sent after it
  CHECK(system.openDescriptors() == 0);
  CHECK(!system.terminalRaw());
  CHECK(!system.wroteCooked());
  if (device.terminal && device.openError == 0 && !listing.empty()) {
    CHECK(system.settingsGivenBack());
  }

  // What the device took, or the spooler read, is the start of the listing, unchanged.
  CHECK(listing.compare(0, system.received().size(), system.received()) == 0);
  if (!spooler) {
    const Expected expected = expectForDevice(device, listing.size(), readyWait);
    CHECK(report == expected.report);
    CHECK(system.received().size() == expected.received);
    return;
  }

  CHECK(listing.compare(0, system.piped().size(), system.piped()) == 0);
  // What the spooler said is passed on once it has gone, whole, or up to where its reader
  // stopped taking it.
  const bool started = !listing.empty() && script.startError == 0;
  CHECK(system.passedOn() ==
        (started ? script.messages.substr(0, script.messagesTaken) : std::string()));
  if (listing.empty()) {
    CHECK(!report);
    return;
  }
  if (script.startError != 0) {
    CHECK((report == Report{ErrorNumber::DeviceUnavailable, FailingPoint::PrinterWrite}));
    return;
  }
  const bool notStarted =
      WIFEXITED(script.waitStatus) && !script.reapedByKernel &&
      (WEXITSTATUS(script.waitStatus) == 126 || WEXITSTATUS(script.waitStatus) == 127);
  const bool failed = !script.reapedByKernel && script.waitStatus != 0;
  const bool allRead = system.received().size() == listing.size();
  if (!allRead) {
    // Part of the listing was never read: "Device fault", unless the spooler's status says
    // it failed ("Device I/O error") or could not be run at all (and the program saw that
    // status: a spooler that closed its input may still be running when a byte is refused).
    CHECK(report.has_value());
    const bool fault = report->number == ErrorNumber::DeviceFault;
    const bool unavailable = notStarted && report->number == ErrorNumber::DeviceUnavailable;
    const bool ioError = failed && !notStarted && report->number == ErrorNumber::DeviceIoError;
    CHECK(fault || unavailable || ioError);
    if (!failed) CHECK(fault);
    if (notStarted && !script.closesInputWhenItStops) CHECK(unavailable);
    if (report->point == FailingPoint::PrinterClose) CHECK(system.piped().size() == listing.size());
    // A spooler that never read its first byte is reported there, when it ended in time.
    if (script.reads == 0 && script.endsAt && *script.endsAt <= kStartWait) {
      CHECK(report->point == FailingPoint::PrinterWrite && system.piped().size() <= 1);
    }
    return;
  }
  // Everything read: the status decides, at the close.
  if (notStarted) {
    CHECK((report == Report{ErrorNumber::DeviceUnavailable, FailingPoint::PrinterClose}));
  } else if (failed) {
    CHECK((report == Report{ErrorNumber::DeviceIoError, FailingPoint::PrinterClose}));
  } else {
    CHECK(!report);
  }
}

}  // namespace
}  // namespace kivron

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider input(data, size);
  kivron::checkRun(input);
  return 0;
}
