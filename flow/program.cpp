#include "flow/program.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>

#include "console/batch_process.h"
#include "console/ending_signals.h"
#include "console/locale_characters.h"
#include "console/printer_device.h"
#include "console/process_start.h"
#include "console/run_end.h"
#include "console/terminal_console.h"
#include "flow/aids_request.h"
#include "flow/command_line.h"
#include "flow/program_driver.h"
#include "flow/site_batch.h"
#include "user_files/catalogue_file.h"
#include "user_files/user_file.h"

namespace kivron {
namespace {

// Standard output as a byte sink; a write error ends the process with its message.
class StandardOutput final : public ByteSink {
 public:
  void write(std::string_view bytes) override { writeStandardOutput(bytes); }
};

// A run-time error of a run without the dialogue: the dialogue's report line, with the LF
// line ends of redirected output. The text listing has it on standard output, as the
// dialogue does; the data formats on standard error, so that their output stays data.
int reportRunTimeError(const FatalError& error, bool onStandardOutput) {
  const std::string line = withPlainLineEnds(reportLine(error));
  if (onStandardOutput) {
    writeStandardOutput(line);
  } else {
    writeStandardError(line);
  }
  return kExitRunTimeError;
}

bool isTextFormat(const CommandLine& line) {
  return line.format == &listingFormats().front();
}

// The day of the pointing aids: --date, or today in UTC.
CalendarDate aidsDateOf(const CommandLine& line) {
  return line.aidsDate ? *line.aidsDate : todayInUtc();
}

// What each site's pass gathers besides the rows: the arc for a format that draws it, and
// the aids with --aids.
PassRequest passRequestOf(const CommandLine& line) {
  PassRequest request;
  request.arc = line.format->drawsArc;
  if (line.aids) request.aidsDate = aidsDateOf(line);
  request.dish = line.dish;
  return request;
}

// The listing of one site given by --latitude, --longitude and --place.
int runListing(const CommandLine& line, const CatalogueEntries& entries, bool utf8) {
  std::variant<SiteLocation, CommandLineError> site;
  try {
    site = siteFromOptions(line, utf8);
  } catch (const FatalError& error) {
    return reportRunTimeError(error, isTextFormat(line));
  }
  if (const auto* refused = std::get_if<CommandLineError>(&site)) {
    writeStandardError(errorLine(*refused));
    return kExitUsage;
  }
  const SiteResult result =
      passOverCatalogue(std::get<SiteLocation>(site), entries, passRequestOf(line));
  const FormatOptions options{line.printer, utf8, line.aids};
  std::string out;
  line.format->writeStart(out, options);
  // The text listing shows what came before a failure, as the dialogue does; data of a site
  // whose pass failed would be incomplete, so there is none.
  if (!result.failure || isTextFormat(line)) line.format->writeSite(out, result, options);
  line.format->writeEnd(out, options);
  if (line.printer) {
    PrinterDevice printer = PrinterDevice::fromEnvironment();
    int status = kExitNormal;
    try {
      printer.write(out);
      printer.close();
    } catch (const FatalError& error) {
      status = reportRunTimeError(error, true);
    }
    if (status != kExitNormal) return status;
  } else {
    writeStandardOutput(out);
  }
  if (result.failure) return reportRunTimeError(*result.failure, isTextFormat(line));
  return kExitNormal;
}

// Every site of --sites, streamed to standard output or the printer.
int runSites(const CommandLine& line, const CatalogueEntries& entries, bool utf8) {
  const OpenedFile opened = openNamedFile("--sites", line.sitesPath);
  if (!opened.file) {
    writeStandardError(opened.message);
    return kExitUsage;
  }
  std::FILE* input = opened.file;
  SiteBatchOptions options;
  options.inputName = opened.name;
  options.inputSize = regularFileSize(input);
  options.format = line.format;
  options.formatOptions = {line.printer, utf8, line.aids};
  options.pass = passRequestOf(line);
  options.entries = entries;
  options.jobs = line.jobs > 0 ? line.jobs : availableCores();
  options.utf8 = utf8;
  // SIGINT, SIGTERM and SIGHUP end the run after a whole record, then as they would have.
  catchEndingSignals();
  options.stopRequested = [] { return endingSignalCaught() != 0; };

  ProgressLine progressLine;
  auto message = [&](std::string_view text) { progressLine.message(text); };
  auto progress = [&](std::string_view text) {
    if (text.empty()) {
      progressLine.erase();
    } else {
      progressLine.show(text);
    }
  };
  StandardOutput standardOutput;
  // Nothing is opened before the first byte, so the printer costs nothing unless chosen.
  PrinterDevice printer = PrinterDevice::fromEnvironment();
  ByteSink& output = line.printer ? static_cast<ByteSink&>(printer) : standardOutput;
  SiteBatchCounts counts;
  try {
    counts = runSiteBatch(input, options, output, message, progress);
    printer.close();
  } catch (const FatalError& error) {
    progressLine.erase();
    const int failed = reportRunTimeError(error, true);
    return failed;
  } catch (const std::bad_alloc&) {
    progressLine.erase();
    writeStandardError("kivron: out of memory\n");
    return kExitRunTimeError;
  }
  if (counts.stopped) {
    progressLine.erase();
    endBySignal(endingSignalCaught());
  }
  if (counts.readError != 0 || std::ferror(input)) {
    const int error = counts.readError != 0 ? counts.readError : errno;
    writeStandardError("kivron: " + options.inputName + ": " + std::strerror(error) + "\n");
    return kExitRunTimeError;
  }
  return counts.badLines > 0 ? kExitRunTimeError : kExitNormal;
}

}  // namespace

int runProgram(int argc, char** argv) {
  reserveStandardDescriptors();
  const std::variant<CommandLine, CommandLineError> parsed = parseCommandLine(argc, argv);
  if (const auto* refused = std::get_if<CommandLineError>(&parsed)) {
    writeStandardError(errorLine(*refused));
    return kExitUsage;
  }
  const CommandLine& line = std::get<CommandLine>(parsed);
  switch (line.action) {
    case CommandLine::Action::Help:
      writeStandardOutput(helpText());
      return kExitNormal;
    case CommandLine::Action::Version:
      writeStandardOutput("kivron " KIVRON_VERSION "\n");
      return kExitNormal;
    default:
      break;
  }

  const bool dialogue = line.action == CommandLine::Action::Dialogue;
  if (!dialogue) prepareBatchProcess();
  // Asked here only when texts are read; the locale is read once, for the dialogue's console
  // as well.
  const bool utf8 = (!dialogue || !line.cataloguePath.empty()) && localeIsUtf8();
  CatalogueEntries entries = builtInCatalogueEntries();
  if (!line.cataloguePath.empty()) {
    CatalogueLoad load = loadCatalogueFile(line.cataloguePath, utf8, entries.front());
    if (!load.accepted()) {
      writeStandardError(load.messages);
      return kExitUsage;
    }
    entries = std::move(load.entries);
  }
  if (line.action == CommandLine::Action::Listing) return runListing(line, entries, utf8);
  if (line.action == CommandLine::Action::Sites) return runSites(line, entries, utf8);

  std::unique_ptr<Console> console = openTerminalConsole();
  PrinterDevice printer = PrinterDevice::fromEnvironment();
  // Today is asked only for the aids: reading the clock and the zone costs a run without them.
  AidsRequest aids;
  if (line.aids) aids = {true, aidsDateOf(line), line.dish};
  return runDialogue(*console, printer, processEnvironment(), &entries, aids);
}

}  // namespace kivron
