#include "flow/site_entry.h"

namespace kivron {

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
    if (checkSiteFields(SiteField::Place, fields, site) == AnswerCheck::Accepted) return;
  }
}

void askLatitude(AnswerInput& input, SiteLocation& site) {
  ScreenChannel& screen = input.screen;
  for (;;) {
    screen.clearScreen();
    screen.writeText("ENTER ANTENNA LATITUDE");
    screen.endLine();
    std::vector<Text> fields = readTextFields(input, "", true, 1);
    if (checkSiteFields(SiteField::Latitude, fields, site) == AnswerCheck::Accepted) return;
  }
}

void askLongitude(AnswerInput& input, SiteLocation& site) {
  ScreenChannel& screen = input.screen;
  for (;;) {
    screen.clearScreen();
    screen.writeText("ENTER ANTENNA LONGITUDE");
    screen.endLine();
    std::vector<Text> fields = readTextFields(input, "", true, 1);
    if (checkSiteFields(SiteField::Longitude, fields, site) == AnswerCheck::Accepted) return;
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
