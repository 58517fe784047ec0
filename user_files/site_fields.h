// The site's three fields, the place, the latitude and the longitude, and whether an answer
// to each is taken: one check for the dialogue's answers, the command line's values and the
// fields of a sites file, so that each is taken exactly when the others would be. Pure: it
// touches no screen and no file.
#pragma once

#include <string_view>
#include <vector>

#include "floor/text.h"

namespace kivron {

/// The antenna site as entered.
struct SiteLocation {
  Text placeName;          // never empty
  Text regionName;         // may be empty
  Text latitudeText;       // the latitude answer as typed, after field splitting
  float latitude = 0.0f;   // degrees north, -90 to 90 when entered
  float longitude = 0.0f;  // degrees west; a negative answer has had 360 added once
};

/// Whether an answer is taken, and if not, why its page would be asked again.
enum class AnswerCheck {
  Accepted,
  Malformed,        // not the fields the question asks for ("Redo from start")
  Empty,            // an empty place name, or a latitude or longitude of blanks
  NoNumber,         // no digit before the number ends: "N40", letters only, a lone "-"
  WrongHemisphere,  // the number is followed by S (latitude) or E (longitude), also past a
                    // degree, minute or second mark ("33.9°S"): those are typed as negative
                    // numbers, and the letter would be ignored
  SplitNumber,      // a blank stands between two digits ("76 30"), which would be read as
                    // one number
  SecondNumber,     // a number after a degree or minute mark ("33°54'"): the minutes would
                    // be dropped
  OutOfRange,       // a latitude below -90 or above 90
  LongName,         // a place or region of more than settings::kLongestName characters,
                    // which no answer line could hold (a file's or an option's only)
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

/// The fields of an answer to `field`, as the answer line was split for it (two for the
/// place: the place and the region; one for the latitude or the longitude): fills the site's
/// members for that field when Accepted. The place must not be empty; the latitude and the
/// longitude are read by readLatitudeAnswer and readLongitudeAnswer, and raise what they
/// raise.
AnswerCheck checkSiteFields(SiteField field, std::vector<Text>& fields, SiteLocation& site);

/// A whole answer line to `field` (an option's value, a field of a sites file), split as the
/// dialogue splits its answer line and then checked by checkSiteFields. A place or region
/// longer than settings::kLongestName characters is LongName.
AnswerCheck acceptSiteField(SiteField field, std::string_view line, SiteLocation& site);

}  // namespace kivron
