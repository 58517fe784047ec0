// The program driver: one run from the welcome page to the end, in its fixed order, against
// any Console and printer device, so that tests can run it whole.
#pragma once

#include "console/byte_sink.h"
#include "console/console.h"
#include "console/line_input.h"
#include "flow/aids_request.h"
#include "flow/flow.h"
#include "geometry/pointing_aids.h"

namespace kivron {

/// Performs the run and ends it: the normal end, or the report of whatever failure or break
/// stopped it. Gives the exit status. `environment` is searched for the start-up entry
/// "NO87=" (null: none). With `aids` wanting them, the pointing aids follow the listing on
/// the same channel; the dialogue itself is the same.
int runDialogue(Console& console, ByteSink& printerDevice, const char* const* environment,
                const AidsRequest& aids = {});

void showWelcomePage(ScreenChannel& screen);
OutputDestination askOutputDestination(AnswerInput& input);
/// The catalogue pass: every entry evaluated in stored order, every visible one listed on
/// `channel`. The pass ends at the sentinel entry "NOMORE", which is itself not evaluated.
/// When `listed` is given, every listed entry is also added to it, in listing order.
void walkCatalogue(OutputChannel& channel, SiteLocation& site,
                   std::vector<ListedSatellite>* listed = nullptr);

}  // namespace kivron
