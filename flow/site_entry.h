// Site entry: the three question pages for the place name, the latitude and the longitude,
// each repeated on a cleared screen until its answer is acceptable. The acceptance of an
// answer is a pure check of its own, so that the command line's values and the lines of a
// sites file are taken exactly as the answers are.
#pragma once

#include <string_view>

#include "console/line_input.h"
#include "flow/flow.h"

namespace kivron {

/// Whether an answer is taken, and if not, why its page would be asked again.
enum class AnswerCheck {
  Accepted,
  Malformed,   // not the fields the question asks for ("Redo from start")
  Empty,       // an empty place name, or a latitude or longitude of blanks
  NoNumber,    // no digit at all: "N40", letters, a lone "-"
  OutOfRange,  // a latitude below -90 or above 90
};

/// The three answers of a site.
enum class SiteField { Place, Latitude, Longitude };

/// A few words on why an answer to `field` was not taken, for a message about it.
std::string_view answerCheckText(SiteField field, AnswerCheck check);

/// The place-name answer line: exactly two fields, the first not empty. Fills placeName and
/// regionName when Accepted.
AnswerCheck acceptPlaceAnswer(std::string_view line, SiteLocation& site);
/// The latitude answer line: one field holding a number from -90 to 90. Fills latitudeText
/// and latitude when Accepted. Raises Overflow or Type mismatch, as the page does.
AnswerCheck acceptLatitudeAnswer(std::string_view line, SiteLocation& site);
/// The longitude answer line: one field holding a number; a negative one has 360 added
/// once. Fills longitude when Accepted. Raises Overflow or Type mismatch, as the page does.
AnswerCheck acceptLongitudeAnswer(std::string_view line, SiteLocation& site);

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
