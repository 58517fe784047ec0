// Site entry: the three question pages for the place name, the latitude and the longitude,
// each repeated on a cleared screen until its answer is acceptable. Whether an answer is
// acceptable is user_files/site_fields.h's, the one check that the command line's values and
// the lines of a sites file go through too.
#pragma once

#include <string_view>

#include "console/line_input.h"
#include "flow/flow.h"
#include "user_files/site_fields.h"

namespace kivron {

/// Asks the three pages in order and gives the complete site. Raises Overflow or Type
/// mismatch for an answer whose number cannot be converted or stored.
SiteLocation enterSiteLocation(AnswerInput& input);

/// The place-name page: gives placeName and regionName.
void askPlaceName(AnswerInput& input, SiteLocation& site);
/// The latitude page: gives latitudeText and latitude.
void askLatitude(AnswerInput& input, SiteLocation& site);
/// The longitude page: gives longitude.
void askLongitude(AnswerInput& input, SiteLocation& site);

}  // namespace kivron
