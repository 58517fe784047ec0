// Site entry: the three question pages for the place name, the latitude and the longitude,
// each repeated on a cleared screen until its answer is acceptable.
#pragma once

#include "console/line_input.h"
#include "flow/flow.h"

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
