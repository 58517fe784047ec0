// Site entry: the three question pages for the place name, the latitude and the longitude,
// each repeated on a cleared screen until its answer is acceptable. The acceptance of an
// answer is a pure check of its own, touching no screen, so that the command line's values
// and the lines of a sites file are taken exactly as the answers are.
#pragma once

#include <string_view>

#include "console/line_input.h"
#include "flow/flow.h"

namespace kivron {

/// Whether an answer is taken, and if not, why its page would be asked again.
enum class AnswerCheck {
  Accepted,
  Malformed,        // not the fields the question asks for ("Redo from start")
  Empty,            // an empty place name, or a latitude or longitude of blanks
  NoNumber,         // no digit before the number ends: "N40", letters only, a lone "-"
  WrongHemisphere,  // the number is followed by S (latitude) or E (longitude): those are
                    // typed as negative numbers, and the letter would be ignored
  SplitNumber,      // a blank stands between two digits ("76 30"), which would be read as
                    // one number
  OutOfRange,       // a latitude below -90 or above 90
};

/// The outcome of reading a latitude or longitude answer.
struct SiteAnswer {
  AnswerCheck status = AnswerCheck::Empty;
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

/// The three answers of a site.
enum class SiteField { Place, Latitude, Longitude };

/// A few words on why an answer to `field` was not taken, for a message about it.
std::string_view answerCheckText(SiteField field, AnswerCheck check);

/// The place-name answer line: exactly two fields, the first not empty. Fills placeName and
/// regionName when Accepted.
AnswerCheck acceptPlaceAnswer(std::string_view line, SiteLocation& site);
/// The latitude answer line: one field that readLatitudeAnswer accepts. Fills latitudeText
/// and latitude when Accepted. Raises Overflow or Type mismatch, as the page does.
AnswerCheck acceptLatitudeAnswer(std::string_view line, SiteLocation& site);
/// The longitude answer line: one field that readLongitudeAnswer accepts. Fills longitude
/// when Accepted. Raises Overflow or Type mismatch, as the page does.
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
