// The program driver: one run from the welcome page to the end, in its fixed order, against
// any Console and printer device, so that tests can run it whole.
#pragma once

#include "floor/byte_sink.h"
#include "console/console.h"
#include "console/line_input.h"
#include "flow/aids_request.h"
#include "flow/flow.h"
#include "flow/site_pass.h"

namespace kivron {

/// Performs the run and ends it: the normal end, or the report of whatever failure or break
/// stopped it. Gives the exit status. `environment` is searched for the start-up entry
/// "NO87=" (null: none). `catalogue` is what the pass walks (null: the built-in catalogue).
/// With `aids` wanting them, the pointing aids follow the listing on the same channel; the
/// dialogue itself is the same.
int runDialogue(Console& console, ByteSink& printerDevice, const char* const* environment,
                const CatalogueEntries* catalogue = nullptr, const AidsRequest& aids = {});

void showWelcomePage(ScreenChannel& screen);
OutputDestination askOutputDestination(AnswerInput& input);
/// The catalogue pass: every entry evaluated in stored order, every visible one listed on
/// `channel`. The built-in pass ends at the sentinel entry "NOMORE", which is itself not
/// evaluated. A failure of the arithmetic is raised after the rows listed before it. Gives
/// the pass's result, with what `request` asked for besides the rows.
SiteResult walkCatalogue(OutputChannel& channel, const SiteLocation& site,
                         const CatalogueEntries& entries, const PassRequest& request = {});

}  // namespace kivron
