// The program driver: one run from the welcome page to the end, in its fixed order, against
// any Console and printer device, so that tests can run it whole.
#pragma once

#include "console/byte_sink.h"
#include "console/console.h"
#include "console/line_input.h"
#include "flow/flow.h"

namespace kivron {

/// Performs the run and ends it: the normal end, or the report of whatever failure or break
/// stopped it. Gives the exit status. `environment` is searched for the start-up entry
/// "NO87=" (null: none).
int runDialogue(Console& console, ByteSink& printerDevice, const char* const* environment);

void showWelcomePage(ScreenChannel& screen);
OutputDestination askOutputDestination(AnswerInput& input);
/// The catalogue pass: every entry evaluated in stored order, every visible one listed on
/// `channel`. The pass ends at the sentinel entry "NOMORE", which is itself not evaluated.
void walkCatalogue(OutputChannel& channel, SiteLocation& site);

}  // namespace kivron
