#include "flow/site_entry.h"

#include "floor/fatal_error.h"
#include "floor/single_precision.h"
#include "floor/text_to_number.h"

namespace kivron {
namespace {

// The blanks that the conversion skips inside a decimal number.
bool isBlank(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

bool isDigit(char c) {
  return c >= '0' && c <= '9';
}

// "76 30" and "7 6": degrees and minutes typed apart, which the conversion would read as one
// number (7630, 76). A blank anywhere else ("- 40", "40 N", " 76.5 ") is harmless.
bool hasBlankBetweenDigits(std::string_view answer) {
  bool afterDigit = false;  // the last character that is not a blank was a digit
  bool blankSince = false;  // and a blank stands after it
  for (char c : answer) {
    if (isDigit(c)) {
      if (afterDigit && blankSince) return true;
      afterDigit = true;
      blankSince = false;
    } else if (isBlank(c)) {
      blankSince = afterDigit;
    } else {
      afterDigit = false;
      blankSince = false;
    }
  }
  return false;
}

// The first character after the number, blanks skipped; 0 at the end of the answer.
char characterAfterNumber(std::string_view answer, const NumberReading& reading) {
  for (std::size_t i = reading.length; i < answer.size(); ++i) {
    if (!isBlank(answer[i])) return answer[i];
  }
  return 0;
}

// The conversion takes E as an exponent letter even when no exponent digit follows, so in
// "76.5E" and "76.5 e" the letter is inside what it took, possibly followed by a sign and a
// type mark. A based number ("&H1E") has no exponent: its E is a digit.
bool endsWithBareExponentLetter(std::string_view answer, const NumberReading& reading) {
  std::string_view taken = answer.substr(0, reading.length);
  const auto dropTrailing = [&taken](std::string_view characters) {
    if (!taken.empty() && characters.find(taken.back()) != std::string_view::npos) {
      taken.remove_suffix(1);
    }
  };
  const auto dropTrailingBlanks = [&taken] {
    while (!taken.empty() && isBlank(taken.back())) taken.remove_suffix(1);
  };
  const std::size_t first = answer.find_first_not_of(" \t\n");  // the conversion's leading blanks
  if (first != std::string_view::npos && answer[first] == '&') return false;
  // From the end of what was taken: blanks, a type mark, blanks, an exponent sign, blanks.
  dropTrailingBlanks();
  dropTrailing("#!%&");
  dropTrailingBlanks();
  dropTrailing("+-");
  dropTrailingBlanks();
  return !taken.empty() && (taken.back() == 'E' || taken.back() == 'e');
}

// The number of an answer, raising at `conversion` when it cannot be converted; the status
// says whether the answer may be taken so far.
AnswerCheck readAnswerNumber(const Text& answer, FailingPoint conversion,
                                  NumberReading& reading) {
  if (textLength(answer) == 0) return AnswerCheck::Empty;
  reading = textToNumber(answer);
  if (reading.status == NumberStatus::Overflow) {
    raiseFatalError(ErrorNumber::Overflow, conversion);
  }
  if (reading.status == NumberStatus::TypeMismatch) {
    raiseFatalError(ErrorNumber::TypeMismatch, conversion);
  }
  // Taken silently as 0, an answer without a digit would list a plausible wrong site.
  if (!reading.hasDigits) return AnswerCheck::NoNumber;
  if (hasBlankBetweenDigits(answer)) return AnswerCheck::SplitNumber;
  return AnswerCheck::Accepted;
}

// The checks of each page on the answer's fields, shared by the pages and the line checks.
AnswerCheck checkPlaceFields(std::vector<Text>& fields, SiteLocation& site) {
  if (textLength(fields[0]) == 0) return AnswerCheck::Empty;
  site.placeName = std::move(fields[0]);
  site.regionName = std::move(fields[1]);
  return AnswerCheck::Accepted;
}

AnswerCheck checkLatitudeField(Text& field, SiteLocation& site) {
  const SiteAnswer latitude = readLatitudeAnswer(field);
  if (latitude.status != AnswerCheck::Accepted) return latitude.status;
  site.latitudeText = std::move(field);
  site.latitude = latitude.degrees;
  return AnswerCheck::Accepted;
}

AnswerCheck checkLongitudeField(const Text& field, SiteLocation& site) {
  const SiteAnswer longitude = readLongitudeAnswer(field);
  if (longitude.status != AnswerCheck::Accepted) return longitude.status;
  site.longitude = longitude.degrees;
  return AnswerCheck::Accepted;
}

}  // namespace

SiteAnswer readLatitudeAnswer(const Text& answer) {
  NumberReading reading;
  const AnswerCheck status =
      readAnswerNumber(answer, FailingPoint::LatitudeConversion, reading);
  if (status != AnswerCheck::Accepted) return {status, 0.0f};
  const char after = characterAfterNumber(answer, reading);
  if (after == 'S' || after == 's') return {AnswerCheck::WrongHemisphere, 0.0f};
  const float latitude = storeSingle(reading.value, FailingPoint::LatitudeStore);
  // The float is compared, so 90.000001, which rounds to 90, is accepted.
  if (latitude < -90.0f || latitude > 90.0f) return {AnswerCheck::OutOfRange, 0.0f};
  return {AnswerCheck::Accepted, latitude};
}

SiteAnswer readLongitudeAnswer(const Text& answer) {
  NumberReading reading;
  const AnswerCheck status =
      readAnswerNumber(answer, FailingPoint::LongitudeConversion, reading);
  if (status != AnswerCheck::Accepted) return {status, 0.0f};
  const char after = characterAfterNumber(answer, reading);
  if (after == 'E' || after == 'e' || endsWithBareExponentLetter(answer, reading)) {
    return {AnswerCheck::WrongHemisphere, 0.0f};
  }
  float longitude = storeSingle(reading.value, FailingPoint::LongitudeStore);
  // Degrees west from 0 upwards; added once only, so -400 stays negative.
  if (longitude < 0.0f) {
    longitude =
        storeSingle(static_cast<long double>(longitude) + 360.0L, FailingPoint::LongitudeNormalise);
  }
  return {AnswerCheck::Accepted, longitude};
}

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
    case AnswerCheck::WrongHemisphere:
      return field == SiteField::Latitude
                 ? "a number followed by S (a southern latitude is negative)"
                 : "a number followed by E (an eastern longitude is negative)";
    case AnswerCheck::SplitNumber:
      return "a blank between two digits (minutes go in as tenths of a degree)";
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
