// Site entry: the three question pages for the place name, the latitude and the longitude,
// each repeated on a cleared screen until its answer is acceptable. Whether a latitude or a
// longitude answer is acceptable is decided by two functions that touch no screen, so that
// every way of giving a site takes its numbers by the same rule.
#pragma once

#include "console/line_input.h"
#include "flow/flow.h"

namespace kivron {

/// Why a latitude or longitude answer is refused, or that it is taken.
enum class SiteAnswerStatus {
  Accepted,         // `degrees` holds the value to store
  Empty,            // nothing was typed
  NoNumber,         // no digit before the number ends: "N40", letters only, a lone "-"
  WrongHemisphere,  // the number is followed by S (latitude) or E (longitude): those are
                    // typed as negative numbers, and the letter would be ignored
  SplitNumber,      // a blank stands between two digits ("76 30"), which would be read as
                    // one number
  OutOfRange,       // a latitude below -90 or above 90
};

/// The outcome of reading a latitude or longitude answer.
struct SiteAnswer {
  SiteAnswerStatus status = SiteAnswerStatus::Empty;
  float degrees = 0.0f;  // meaningful only when status is Accepted (0 otherwise)
};

/// The latitude that `answer` gives, in degrees north; any status but Accepted brings the
/// latitude page back. N after the number is ignored, as any other text after it. Raises
/// Overflow or Type mismatch at the latitude's failing points for a number that cannot be
/// converted or stored; the refusals are decided before the number is stored.
SiteAnswer readLatitudeAnswer(const Text& answer);

/// The longitude that `answer` gives, in degrees west from 0 upwards (360 added once to a
/// negative number); any status but Accepted brings the longitude page back. W after the
/// number is ignored, as any other text after it. Raises Overflow or Type mismatch at the
/// longitude's failing points, as readLatitudeAnswer does.
SiteAnswer readLongitudeAnswer(const Text& answer);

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
