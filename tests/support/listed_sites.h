// The sites that the tests of the listing's forms walk, each listed by the pass the program
// runs for the options, and the aids of a text listing read back from its columns: shared by
// the tests of the site pass, of the data forms and of the sky chart.
#pragma once

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <variant>
#include <vector>

#include "flow/command_line.h"
#include "flow/site_pass.h"
#include "listing/listing_formats.h"

namespace kivron {

struct Site {
  const char* place;
  const char* latitude;
  const char* longitude;
};

// Sites whose listings differ in kind: north and south, a longitude typed east (negative), the
// edge of the arc's visibility at 81.2 and 81.3 degrees, a place line too long for its column,
// a longitude whose number pushes the alignment point's row onto a second line.
inline constexpr Site kSites[] = {
    {"PARIS, TEXAS", "33.7", "95.5"},
    {"SYDNEY, NSW", "-33.9", "-151.2"},
    {"PARIS, FRANCE", "48.9", "-2.3"},
    {"NORTH, EDGE", "81.2", "76.5"},
    {"NORTH, PAST THE EDGE", "81.3", "76.5"},
    {"SAN JUAN CAPISTRANO MISSION, CALIFORNIA", "33.5", "117.7"},
    {"A, B", "33.5", "95.123456"},
    {"ZERO, EQUATOR", "0", "76.5"},
};

inline SiteResult resultFor(const Site& site, const PassRequest& request = {}) {
  CommandLine line;
  line.place = site.place;
  line.latitude = site.latitude;
  line.longitude = site.longitude;
  const auto location = siteFromOptions(line, false);
  EXPECT_TRUE(std::holds_alternative<SiteLocation>(location));
  return passOverCatalogue(std::get<SiteLocation>(location), builtInCatalogueEntries(), request);
}

inline std::string textListing(const SiteResult& result, bool printer) {
  std::string out;
  writeTextListing(out, result, FormatOptions{printer, false});
  return out;
}

// Two days for the aids: one within the magnetic model's years, and one after them, when the
// compass gives no bearings.
constexpr CalendarDate kAidsDays[] = {{2026, 12, 24}, {2031, 6, 1}};

inline std::string dayName(const CalendarDate& day) {
  return std::to_string(day.year) + "-" + std::to_string(day.month) + "-" + std::to_string(day.day);
}

inline PassRequest aidsOn(const CalendarDate& day) {
  PassRequest request;
  request.aidsDate = day;
  return request;
}

// The aids as their text form shows them, read back from its columns.
struct AidsText {
  std::string date;              // of the heading
  std::string declinationWords;  // after "MAGNETIC DECLINATION "
  struct Row {
    std::string compass;  // "    -" without a bearing
    int skew = 0;
    std::vector<std::string> sunUtc;  // "HH:MM"
    std::string spring, autumn;       // "YY-MM-DD HH:MM C.CC"
    std::string motor;                // of the mount's table, "52.3E"
    std::string scale;                // of the mount's table, empty without an offset angle
  };
  std::vector<Row> rows;
  std::vector<std::string> mountHeading;  // the lines before the mount's table
};

inline AidsText aidsText(const std::string& text) {
  AidsText aids;
  std::istringstream lines(text);
  std::string line;
  bool inRows = false;
  // The mount's part: 1 its heading lines, 2 its column headings next, 3 its rows.
  int mount = 0;
  std::size_t mountRow = 0;
  const auto field = [](const std::string& of, std::size_t from, std::size_t length) {
    std::string text = of.size() > from ? of.substr(from, length) : std::string();
    text.erase(0, text.find_first_not_of(' '));
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
  };
  while (std::getline(lines, line)) {
    if (line.rfind("POINTING AIDS FOR ", 0) == 0) {
      aids.date = line.substr(18, 10);
    } else if (line.rfind("MAGNETIC DECLINATION ", 0) == 0) {
      aids.declinationWords = line.substr(21);
    } else if (line.rfind("SATELLITE    COMPASS", 0) == 0) {
      inRows = true;
    } else if (inRows && line.empty()) {
      inRows = false;  // the mount's table follows
    } else if (line.rfind("MOUNT: ", 0) == 0) {
      aids.mountHeading.push_back(line);
      mount = 1;
    } else if (mount == 1) {
      if (line.empty()) {
        mount = 2;
      } else {
        aids.mountHeading.push_back(line);
      }
    } else if (mount == 2) {
      mount = 3;  // "SATELLITE       MOTOR   DISH SCALE"
    } else if (mount == 3) {
      if (line.empty() || mountRow >= aids.rows.size()) {
        mount = 0;  // the outage windows may follow
      } else {
        aids.rows[mountRow].motor = field(line, 16, 6);
        aids.rows[mountRow++].scale = field(line, 24, 5);
      }
    } else if (inRows && line[0] != ' ') {
      AidsText::Row row;
      row.compass = line.substr(16, 5);
      row.skew = std::stoi(line.substr(22, 3));
      if (line.substr(26, 1) != "-") row.sunUtc.push_back(line.substr(26, 5));
      row.spring = line.substr(40, 19);
      row.autumn = line.substr(60, 19);
      aids.rows.push_back(row);
    } else if (inRows && !line.empty()) {
      aids.rows.back().sunUtc.push_back(line.substr(26, 5));  // a further time of the sun
    }
  }
  return aids;
}

}  // namespace kivron
