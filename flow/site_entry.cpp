#include "flow/site_entry.h"

#include "console/fatal_error.h"
#include "console/single_precision.h"
#include "console/text_to_number.h"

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

}  // namespace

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
    if (textLength(fields[0]) == 0) continue;
    site.placeName = std::move(fields[0]);
    site.regionName = std::move(fields[1]);
    return;
  }
}

void askLatitude(AnswerInput& input, SiteLocation& site) {
  ScreenChannel& screen = input.screen;
  for (;;) {
    screen.clearScreen();
    screen.writeText("ENTER ANTENNA LATITUDE");
    screen.endLine();
    std::vector<Text> fields = readTextFields(input, "", true, 1);
    if (textLength(fields[0]) == 0) continue;
    double value = 0.0;
    if (!readAnswerNumber(fields[0], FailingPoint::LatitudeConversion, value)) continue;
    const float latitude = storeSingle(value, FailingPoint::LatitudeStore);
    // The float is compared, so 90.000001, which rounds to 90, is accepted.
    if (latitude < -90.0f || latitude > 90.0f) continue;
    site.latitudeText = std::move(fields[0]);
    site.latitude = latitude;
    return;
  }
}

void askLongitude(AnswerInput& input, SiteLocation& site) {
  ScreenChannel& screen = input.screen;
  for (;;) {
    screen.clearScreen();
    screen.writeText("ENTER ANTENNA LONGITUDE");
    screen.endLine();
    std::vector<Text> fields = readTextFields(input, "", true, 1);
    if (textLength(fields[0]) == 0) continue;
    double value = 0.0;
    if (!readAnswerNumber(fields[0], FailingPoint::LongitudeConversion, value)) continue;
    float longitude = storeSingle(value, FailingPoint::LongitudeStore);
    // Degrees west from 0 upwards; added once only, so -400 stays negative.
    if (longitude < 0.0f) {
      longitude = storeSingle(static_cast<long double>(longitude) + 360.0L,
                              FailingPoint::LongitudeNormalise);
    }
    site.longitude = longitude;
    return;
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
