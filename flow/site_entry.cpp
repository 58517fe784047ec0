#include "flow/site_entry.h"

#include "console/fatal_error.h"
#include "console/text_to_number.h"
#include "geometry/look_angles.h"

namespace kivron {
namespace {

// The number of an answer, or nothing when the answer holds no digit at all: such an answer
// ("N40", letters only, a lone "-") brings its page back like an empty one, rather than being
// taken silently as 0.
bool readAnswerNumber(const Text& answer, FailingPoint conversion, double& value) {
  const NumberReading reading = textToNumber(answer);
  if (reading.status == NumberStatus::Overflow) {
    raiseFatalError(ErrorNumber::Overflow, conversion);
  }
  if (reading.status == NumberStatus::TypeMismatch) {
    raiseFatalError(ErrorNumber::TypeMismatch, conversion);
  }
  value = reading.value;
  return reading.hasDigits;
}

// The checks of each page on the answer's fields, shared by the pages and the line checks.
AnswerCheck checkPlaceFields(std::vector<Text>& fields, SiteLocation& site) {
  if (textLength(fields[0]) == 0) return AnswerCheck::Empty;
  site.placeName = std::move(fields[0]);
  site.regionName = std::move(fields[1]);
  return AnswerCheck::Accepted;
}

AnswerCheck checkLatitudeField(Text& field, SiteLocation& site) {
  if (textLength(field) == 0) return AnswerCheck::Empty;
  double value = 0.0;
  if (!readAnswerNumber(field, FailingPoint::LatitudeConversion, value)) {
    return AnswerCheck::NoNumber;
  }
  const float latitude = storeSingle(value, FailingPoint::LatitudeStore);
  // The float is compared, so 90.000001, which rounds to 90, is accepted.
  if (latitude < -90.0f || latitude > 90.0f) return AnswerCheck::OutOfRange;
  site.latitudeText = std::move(field);
  site.latitude = latitude;
  return AnswerCheck::Accepted;
}

AnswerCheck checkLongitudeField(const Text& field, SiteLocation& site) {
  if (textLength(field) == 0) return AnswerCheck::Empty;
  double value = 0.0;
  if (!readAnswerNumber(field, FailingPoint::LongitudeConversion, value)) {
    return AnswerCheck::NoNumber;
  }
  float longitude = storeSingle(value, FailingPoint::LongitudeStore);
  // Degrees west from 0 upwards; added once only, so -400 stays negative.
  if (longitude < 0.0f) {
    longitude =
        storeSingle(static_cast<long double>(longitude) + 360.0L, FailingPoint::LongitudeNormalise);
  }
  site.longitude = longitude;
  return AnswerCheck::Accepted;
}

}  // namespace

std::string_view answerCheckText(SiteField field, AnswerCheck check) {
  const bool place = field == SiteField::Place;
  switch (check) {
    case AnswerCheck::Accepted:
      return "accepted";
    case AnswerCheck::Malformed:
      return place ? "not a place and a region with one comma between them"
                   : "not one answer (a comma, or text after a closing quote)";
    case AnswerCheck::Empty:
      return place ? "the place before the comma is empty" : "empty";
    case AnswerCheck::NoNumber:
      return "no number";
    case AnswerCheck::OutOfRange:
      return "outside -90 to 90";
  }
  return "not accepted";
}

AnswerCheck acceptPlaceAnswer(std::string_view line, SiteLocation& site) {
  SplitResult split = splitFields(line, 2);
  if (split.status != SplitStatus::Accepted) return AnswerCheck::Malformed;
  return checkPlaceFields(split.fields, site);
}

AnswerCheck acceptLatitudeAnswer(std::string_view line, SiteLocation& site) {
  SplitResult split = splitFields(line, 1);
  if (split.status != SplitStatus::Accepted) return AnswerCheck::Malformed;
  return checkLatitudeField(split.fields[0], site);
}

AnswerCheck acceptLongitudeAnswer(std::string_view line, SiteLocation& site) {
  SplitResult split = splitFields(line, 1);
  if (split.status != SplitStatus::Accepted) return AnswerCheck::Malformed;
  return checkLongitudeField(split.fields[0], site);
}

void askPlaceName(AnswerInput& input, SiteLocation& site) {
  ScreenChannel& screen = input.screen;
  for (;;) {
    screen.clearScreen();
    screen.writeText("ENTER THE NAME OF THE LOCATION");
    screen.endLine();
    screen.endLine();
    screen.writeText("EXAMPLE:");
    screen.writeText("     PARIS, TEXAS");
    screen.endLine();
    screen.endLine();
    screen.writeText("(don't forget the comma)");
    screen.endLine();
    screen.endLine();
    std::vector<Text> fields = readTextFields(input, "", true, 2);
    if (checkPlaceFields(fields, site) == AnswerCheck::Accepted) return;
  }
}

void askLatitude(AnswerInput& input, SiteLocation& site) {
  ScreenChannel& screen = input.screen;
  for (;;) {
    screen.clearScreen();
    screen.writeText("ENTER ANTENNA LATITUDE");
    screen.endLine();
    std::vector<Text> fields = readTextFields(input, "", true, 1);
    if (checkLatitudeField(fields[0], site) == AnswerCheck::Accepted) return;
  }
}

void askLongitude(AnswerInput& input, SiteLocation& site) {
  ScreenChannel& screen = input.screen;
  for (;;) {
    screen.clearScreen();
    screen.writeText("ENTER ANTENNA LONGITUDE");
    screen.endLine();
    std::vector<Text> fields = readTextFields(input, "", true, 1);
    if (checkLongitudeField(fields[0], site) == AnswerCheck::Accepted) return;
  }
}

SiteLocation enterSiteLocation(AnswerInput& input) {
  SiteLocation site;
  askPlaceName(input, site);
  askLatitude(input, site);
  askLongitude(input, site);
  return site;
}

}  // namespace kivron
