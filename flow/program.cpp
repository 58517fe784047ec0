#include "flow/program.h"

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <optional>

#include "console/printer_device.h"
#include "console/run_end.h"
#include "console/terminal_console.h"
#include "flow/aids_request.h"
#include "flow/program_driver.h"

extern char** environ;

namespace kivron {
namespace {

constexpr const char* kUsageLine =
    "Usage: kivron [--aids [--date YYYY-MM-DD]] | kivron --help | kivron --version\n";

constexpr const char* kHelp =
    "Usage: kivron [--aids [--date YYYY-MM-DD]] | kivron --help | kivron --version\n"
    "Tells where to point a satellite dish. Asks for the place, the latitude (degrees\n"
    "north) and the longitude (degrees west) of the antenna site, then lists azimuth,\n"
    "elevation and slant range of every satellite of its catalogue above the horizon.\n"
    "\n"
    "The listing goes to the screen or to the printer named by KIVRON_PRINTER\n"
    "(default /dev/lp0; a file is appended to, \"|command\" prints through a spooler).\n"
    "Answers may come from redirected input, one per line.\n"
    "\n"
    "  --aids     after the listing, the pointing aids: the magnetic declination and\n"
    "             for each satellite the compass bearing, the LNB skew, the times\n"
    "             the sun stands at its azimuth and the next sun-outage peaks\n"
    "  --date YYYY-MM-DD  the day of the aids (default: today in UTC)\n"
    "  --help     show this text and exit\n"
    "  --version  show the version and exit\n"
    "\n"
    "Exit status: 0 normal end, 1 run-time error, 2 usage error, 130 break (Ctrl-C).\n"
    "See kivron(1) for the questions, the editing keys and printing.\n";

}  // namespace

int runProgram(int argc, char** argv) {
  AidsRequest aids;
  if (argc > 1) {
    if (argc == 2 && std::strcmp(argv[1], "--help") == 0) {
      writeStandardOutput(kHelp);
      return kExitNormal;
    }
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
      writeStandardOutput("kivron " KIVRON_VERSION "\n");
      return kExitNormal;
    }
    const std::optional<AidsRequest> request = readAidsOptions(argc, argv, todayInUtc());
    if (!request) {
      std::fputs(kUsageLine, stderr);
      return kExitUsage;
    }
    aids = *request;
  }
  std::unique_ptr<Console> console = openTerminalConsole();
  PrinterDevice printer = PrinterDevice::fromEnvironment();
  const int status = runDialogue(*console, printer, environ, aids);
  printer.passOnSpoolerMessages(STDERR_FILENO);
  return status;
}

}  // namespace kivron
