#include "console/run_end.h"

#include <cstring>

namespace kivron {
namespace {

constexpr std::string_view kProgramNameField = "KIVRON  ";  // eight characters, as stored

void appendHex(std::string& out, std::uint16_t value) {
  constexpr char kDigits[] = "0123456789ABCDEF";
  for (int shift = 12; shift >= 0; shift -= 4) out += kDigits[(value >> shift) & 0xF];
}

// The end sequence, common to every way a run ends.
int finish(Console& console, ByteSink& printer, bool failed, int status) {
  // Closing writes nothing to the printer, and may wait for a spooler: the output so far is
  // sent first. After a failure there is no second report, so a printer that also fails to
  // close has nothing more to say.
  console.flushOutput();
  try {
    printer.close();
  } catch (const FatalError&) {
  }
  if (failed && console.interactive()) {
    console.writeDirect("\r\nHit any key to return to system");
    console.pauseBeforeKeyWait();
    console.discardTypedKeys();
    console.waitAnyKey();
    console.writeDirect("\r\n");
  }
  console.restore();
  return status;
}

}  // namespace

std::string reportLine(const FatalError& error) {
  std::string line = "\r\n";
  line += messageText(static_cast<int>(error.number));
  line += " in ";
  line += "module ";
  line += kProgramNameField;
  line += " at address ";
  appendHex(line, kCodeSegment);
  line += ':';
  appendHex(line, static_cast<std::uint16_t>(error.point));
  line += "\r\n";
  return line;
}

int endProgram(Console& console, ByteSink& printer) {
  // The whole listing is out before the wait for a spooler, which a signal may end.
  console.flushOutput();
  try {
    printer.close();
  } catch (const FatalError& error) {
    return reportFatalError(console, printer, error);
  }
  console.restore();
  return kExitNormal;
}

int reportFatalError(Console& console, ByteSink& printer, const FatalError& error) {
  console.writeDirect(reportLine(error));
  return finish(console, printer, true, kExitRunTimeError);
}

int reportBreak(Console& console, ByteSink& printer) {
  console.discardTypedKeys();
  console.writeDirect("*Break*");
  return finish(console, printer, true, kExitBreak);
}

void checkStartUp(Console& console, const char* const* environment) {
  if (!environment) return;
  for (const char* const* entry = environment; *entry; ++entry) {
    if (std::strncmp(*entry, "NO87=", 5) != 0) continue;
    const char* value = *entry + 5;
    while (*value == ' ') ++value;
    if (*value) {
      std::string line(value);
      line += "\r\n";
      console.writeDirect(line);
    }
    return;
  }
}

}  // namespace kivron
