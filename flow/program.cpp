#include "flow/program.h"

#include <cstdio>
#include <cstring>

#include "console/printer_device.h"
#include "console/run_end.h"
#include "console/terminal_console.h"
#include "flow/program_driver.h"

namespace kivron {
namespace {

constexpr const char* kUsageLine = "Usage: kivron [--help | --version]\n";

constexpr const char* kHelp =
    "Usage: kivron [--help | --version]\n"
    "Tells where to point a satellite dish. Asks for the place, the latitude (degrees\n"
    "north) and the longitude (degrees west) of the antenna site, then lists azimuth,\n"
    "elevation and slant range of every satellite of its catalogue above the horizon.\n"
    "\n"
    "The listing goes to the screen or to the printer named by KIVRON_PRINTER\n"
    "(default /dev/lp0; a file is appended to, \"|command\" prints through a spooler).\n"
    "Answers may come from redirected input, one per line.\n"
    "\n"
    "  --help     show this text and exit\n"
    "  --version  show the version and exit\n"
    "\n"
    "Exit status: 0 normal end, 1 run-time error, 2 usage error, 130 break (Ctrl-C).\n"
    "See kivron(1) for the questions, the editing keys and printing.\n";

}  // namespace

int runProgram(int argc, char** argv) {
  reserveStandardDescriptors();
  if (argc > 1) {
    if (argc == 2 && std::strcmp(argv[1], "--help") == 0) {
      writeStandardOutput(kHelp);
      return kExitNormal;
    }
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
      writeStandardOutput("kivron " KIVRON_VERSION "\n");
      return kExitNormal;
    }
    std::fputs(kUsageLine, stderr);
    return kExitUsage;
  }
  std::unique_ptr<Console> console = openTerminalConsole();
  PrinterDevice printer = PrinterDevice::fromEnvironment();
  return runDialogue(*console, printer, processEnvironment());
}

}  // namespace kivron
