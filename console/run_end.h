// The one place where a run ends: the normal end, the run-time error report, the break
// report and the start-up check, each followed by the same end sequence (the printer closed,
// the key wait when the console is not redirected, the terminal given back). Each gives the
// exit status for main(); none of them is left with the run going on.
#pragma once

#include <string>

#include "floor/byte_sink.h"
#include "console/console.h"
#include "floor/fatal_error.h"

namespace kivron {

/// Exit statuses: a failure must not look like success to a shell or a script.
inline constexpr int kExitNormal = 0;
inline constexpr int kExitRunTimeError = 1;
inline constexpr int kExitUsage = 2;
inline constexpr int kExitBreak = 130;
inline constexpr int kExitStartUpFault = 255;

/// The report line of a run-time error: CR LF, the text, " in ", "module ", the program
/// name field, " at address ", segment and offset as four hex digits each, CR LF.
std::string reportLine(const FatalError& error);

/// The normal end: no report, no key wait. A printer that fails as it is closed (a spooler
/// that exits with a failure) is reported like any run-time error.
int endProgram(Console& console, ByteSink& printer);

/// Writes the run-time error report and ends the run.
int reportFatalError(Console& console, ByteSink& printer, const FatalError& error);

/// Writes "*Break*" right after the typed text and ends the run.
int reportBreak(Console& console, ByteSink& printer);

/// The start-up check: an environment entry "NO87=" with a text after its leading blanks has
/// that text and a line end written before the program's first step.
void checkStartUp(Console& console, const char* const* environment);

}  // namespace kivron
