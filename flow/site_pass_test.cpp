#include "flow/site_pass.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <ctime>
#include <nlohmann/json.hpp>
#include <pugixml.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "flow/command_line.h"
#include "flow/program_driver.h"
#include "geometry/look_angles.h"
#include "listing/listing_formats.h"
#include "tests/support/memory_console.h"
#include "tests/support/scripted_keys.h"

namespace kivron {
namespace {

struct Site {
  const char* place;
  const char* latitude;
  const char* longitude;
};

// Sites whose listings differ in kind: north and south, a longitude typed east (negative), the
// edge of the arc's visibility at 81.2 and 81.3 degrees, a place line too long for its column,
// a longitude whose number pushes the alignment point's row onto a second line.
const Site kSites[] = {
    {"PARIS, TEXAS", "33.7", "95.5"},
    {"SYDNEY, NSW", "-33.9", "-151.2"},
    {"PARIS, FRANCE", "48.9", "-2.3"},
    {"NORTH, EDGE", "81.2", "76.5"},
    {"NORTH, PAST THE EDGE", "81.3", "76.5"},
    {"SAN JUAN CAPISTRANO MISSION, CALIFORNIA", "33.5", "117.7"},
    {"A, B", "33.5", "95.123456"},
    {"ZERO, EQUATOR", "0", "76.5"},
};

// What the dialogue writes for the site: standard output (redirected) and the printer.
struct DialogueListing {
  std::string screen;   // from the title on
  std::string printer;  // every byte
};

DialogueListing dialogueListing(const Site& site, bool printer, const AidsRequest& aids = {}) {
  const std::string typed = std::string(printer ? "P" : "S") + "\r" + site.place + "\r" +
                            site.latitude + "\r" + site.longitude + "\r";
  ScriptedKeys keys(typed, ScriptedKeys::Typing::OneByOne);
  MemoryConsole::Options options;
  options.inputRedirected = true;
  options.outputRedirected = true;
  MemoryConsole console(keys, options);
  RecordingSink device;
  EXPECT_EQ(runDialogue(console, device, nullptr, nullptr, aids), 0);
  DialogueListing listing;
  const std::string& out = console.output();
  const std::size_t title = out.find("              TESSAROVIACAST");
  if (title != std::string::npos) listing.screen = out.substr(title);
  listing.printer = device.bytes();
  return listing;
}

SiteResult resultFor(const Site& site, const PassRequest& request = {}) {
  CommandLine line;
  line.place = site.place;
  line.latitude = site.latitude;
  line.longitude = site.longitude;
  const auto location = siteFromOptions(line, false);
  EXPECT_TRUE(std::holds_alternative<SiteLocation>(location));
  return passOverCatalogue(std::get<SiteLocation>(location), builtInCatalogueEntries(), request);
}

std::string textListing(const SiteResult& result, bool printer) {
  std::string out;
  writeTextListing(out, result, FormatOptions{printer, false});
  return out;
}

TEST(ListingWithoutQuestions, TextIsTheDialoguesListingByteForByte) {
  for (const Site& site : kSites) {
    SCOPED_TRACE(std::string(site.place) + " " + site.latitude + " " + site.longitude);
    const SiteResult result = resultFor(site);
    ASSERT_FALSE(result.failure);
    EXPECT_EQ(textListing(result, false), dialogueListing(site, false).screen);
    EXPECT_EQ(textListing(result, true), dialogueListing(site, true).printer);
  }
}

TEST(ListingWithoutQuestions, PlaceLeftOutLeavesThePlaceLineBlank) {
  CommandLine line;
  line.latitude = "33.7";
  line.longitude = "95.5";
  const SiteResult result = passOverCatalogue(std::get<SiteLocation>(siteFromOptions(line, false)),
                                              builtInCatalogueEntries());
  const std::string text = textListing(result, false);
  const std::string withPlace = textListing(resultFor(kSites[0]), false);
  const std::string placeLine = "PARIS, TEXAS                   LATITUDE    LONGITUDE \n";
  const std::string blankLine = std::string(30, ' ') + " LATITUDE    LONGITUDE \n";
  ASSERT_NE(withPlace.find(placeLine), std::string::npos);
  std::string expected = withPlace;
  expected.replace(withPlace.find(placeLine), placeLine.size(), blankLine);
  EXPECT_EQ(text, expected);
}

// A site rebuilt from the numbers of a data format, with the entry numbers the screen
// listing keys its lines to (1 for the alignment point).
struct Rebuilt {
  SiteResult result;
  void add(std::string label, float longitude, float azimuth, float elevation, float miles,
           float km, float declination) {
    ListedSatellite satellite;
    satellite.passCounter = result.satellites.empty() ? 1.0f : 2.0f;
    satellite.entry = {std::move(label), longitude};
    satellite.evaluation.outcome = EntryOutcome::Listed;
    satellite.evaluation.angles = {azimuth, elevation, miles, km};
    satellite.evaluation.declination = declination;
    result.satellites.push_back(satellite);
  }
};

float asFloat(const nlohmann::json& value) {
  return static_cast<float>(value.get<double>());
}

// RFC 4180 records, read independently of the program's own reader: quoted fields with
// doubled quotes, CR LF record ends.
std::vector<std::vector<std::string>> parseCsv(const std::string& text) {
  std::vector<std::vector<std::string>> records(1, std::vector<std::string>(1));
  bool quoted = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    std::string& field = records.back().back();
    if (quoted) {
      if (c == '"' && i + 1 < text.size() && text[i + 1] == '"') {
        field += '"';
        ++i;
      } else if (c == '"') {
        quoted = false;
      } else {
        field += c;
      }
    } else if (c == '"') {
      quoted = true;
    } else if (c == ',') {
      records.back().emplace_back();
    } else if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
      ++i;
      records.emplace_back(1);
    } else {
      field += c;
    }
  }
  if (records.back().size() == 1 && records.back()[0].empty()) records.pop_back();
  return records;
}

TEST(ListingAsData, JsonRoundedAsTheListingGivesTheListing) {
  for (const Site& site : kSites) {
    SCOPED_TRACE(std::string(site.place) + " " + site.latitude + " " + site.longitude);
    const SiteResult result = resultFor(site);
    std::string json;
    writeJsonObject(json, result, FormatOptions{});
    ASSERT_EQ(json.back(), '\n');
    EXPECT_EQ(json.find('\n'), json.size() - 1);  // one line
    const nlohmann::json object = nlohmann::json::parse(json);
    Rebuilt rebuilt;
    rebuilt.result.placeName = object.at("place").get<std::string>();
    rebuilt.result.regionName = object.at("region").get<std::string>();
    rebuilt.result.latitude = asFloat(object.at("latitude"));
    rebuilt.result.longitude = asFloat(object.at("longitude"));
    const nlohmann::json& satellites = object.at("satellites");
    EXPECT_EQ(satellites.size(), result.satellites.size());
    EXPECT_EQ(object.at("declination").is_null(), result.satellites.empty());
    for (const nlohmann::json& satellite : satellites) {
      const bool alignmentPoint = rebuilt.result.satellites.empty();
      // The alignment point has no elevation and no ranges.
      EXPECT_EQ(satellite.contains("elevation"), !alignmentPoint);
      EXPECT_EQ(satellite.contains("range_km"), !alignmentPoint);
      rebuilt.add(satellite.at("label").get<std::string>(), asFloat(satellite.at("longitude")),
                  asFloat(satellite.at("azimuth")),
                  alignmentPoint ? 0.0f : asFloat(satellite.at("elevation")),
                  alignmentPoint ? 0.0f : asFloat(satellite.at("range_miles")),
                  alignmentPoint ? 0.0f : asFloat(satellite.at("range_km")),
                  asFloat(object.at("declination")));
    }
    EXPECT_EQ(textListing(rebuilt.result, false), textListing(result, false));
  }
}

TEST(ListingAsData, CsvRoundedAsTheListingGivesTheListing) {
  for (const Site& site : kSites) {
    SCOPED_TRACE(std::string(site.place) + " " + site.latitude + " " + site.longitude);
    const SiteResult result = resultFor(site);
    std::string csv;
    writeCsvHeader(csv, FormatOptions{});
    writeCsvRows(csv, result, FormatOptions{});
    const auto records = parseCsv(csv);
    ASSERT_EQ(records.size(), result.satellites.size() + 1);
    EXPECT_EQ(records[0],
              (std::vector<std::string>{"place", "region", "latitude", "longitude", "declination",
                                        "label", "satellite_longitude", "azimuth", "elevation",
                                        "range_miles", "range_km"}));
    if (result.satellites.empty()) continue;
    Rebuilt rebuilt;
    rebuilt.result.placeName = records[1][0];
    rebuilt.result.regionName = records[1][1];
    rebuilt.result.latitude = std::stof(records[1][2]);
    rebuilt.result.longitude = std::stof(records[1][3]);
    for (std::size_t i = 1; i < records.size(); ++i) {
      const std::vector<std::string>& row = records[i];
      ASSERT_EQ(row.size(), 11u);
      const bool alignmentPoint = i == 1;
      EXPECT_EQ(row[8].empty(), alignmentPoint);
      EXPECT_EQ(row[10].empty(), alignmentPoint);
      rebuilt.add(row[5], std::stof(row[6]), std::stof(row[7]),
                  alignmentPoint ? 0.0f : std::stof(row[8]),
                  alignmentPoint ? 0.0f : std::stof(row[9]),
                  alignmentPoint ? 0.0f : std::stof(row[10]), std::stof(row[4]));
    }
    EXPECT_EQ(textListing(rebuilt.result, false), textListing(result, false));
  }
}

// The rows of a screen listing, each as its label, azimuth and (but for the alignment point)
// elevation, in the characters the listing shows.
std::vector<std::vector<std::string>> listingRows(const std::string& listing) {
  std::vector<std::vector<std::string>> rows;
  std::istringstream lines(listing);
  std::string line;
  std::string previous;
  bool pastHeadings = false;
  auto field = [](const std::string& of, std::size_t from, std::size_t length) {
    std::string text = of.substr(from, length);
    text.erase(0, text.find_first_not_of(' '));
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
  };
  while (std::getline(lines, line)) {
    if (line.find("AZIMUTH") != std::string::npos) {
      pastHeadings = true;
    } else if (pastHeadings && line.size() >= 41 && line.compare(25, 4, "WEST") == 0) {
      std::vector<std::string> row{field(line, 0, 17), field(line, 36, 5)};
      // A longitude too long for its columns pushes "WEST" and the rest onto a second line.
      if (row[0].empty()) row[0] = field(previous, 0, 17);
      if (line.size() >= 52 && line[51] != ' ') row.push_back(field(line, 48, 4));
      rows.push_back(row);
    }
    previous = line;
  }
  return rows;
}

// The chart's labels, in the order of the listing's rows: the alignment point, then the
// satellites by their entry numbers.
std::vector<std::vector<std::string>> chartLabels(const pugi::xml_document& chart) {
  std::vector<std::pair<int, std::vector<std::string>>> labels;
  for (const pugi::xpath_node& group : chart.select_nodes("//g[starts-with(@id, 'label-')]")) {
    const std::string id = group.node().attribute("id").as_string();
    const std::string entry = id.substr(6);
    std::vector<std::string> texts;
    for (const pugi::xml_node text : group.node().children("text")) {
      texts.emplace_back(text.child_value());
    }
    labels.emplace_back(entry == "alignment" ? 1 : std::stoi(entry), texts);
  }
  std::sort(labels.begin(), labels.end());
  std::vector<std::vector<std::string>> rows;
  rows.reserve(labels.size());
  for (auto& label : labels) rows.push_back(std::move(label.second));
  return rows;
}

// The chart that --format svg writes comes from the listing's own pass: a label for every row
// of the listing, with the row's figures, for the built-in catalogue and for one's own.
TEST(ListingAsChart, LabelsAreTheListingsRows) {
  const ListingFormat* svg = findListingFormat("svg");
  ASSERT_NE(svg, nullptr);
  CatalogueEntries ownCatalogue(1, builtInCatalogueEntries().front());
  ownCatalogue.push_back({"MY BIRD", 93.5f});
  ownCatalogue.push_back({"*EASTERN BIRD", 340.8f});  // 19.2 east; a star stands out
  ownCatalogue.push_back({"FAR WEST", 170.0f});
  for (const bool own : {false, true}) {
    for (const Site& site : kSites) {
      SCOPED_TRACE(std::string(own ? "own catalogue, " : "") + site.place + " " + site.latitude +
                   " " + site.longitude);
      CommandLine line;
      line.place = site.place;
      line.latitude = site.latitude;
      line.longitude = site.longitude;
      const SiteLocation location = std::get<SiteLocation>(siteFromOptions(line, false));
      const CatalogueEntries entries = own ? ownCatalogue : builtInCatalogueEntries();
      const SiteResult listed = passOverCatalogue(location, entries);
      EXPECT_TRUE(listed.arc.empty());  // only when asked for
      PassRequest request;
      request.arc = svg->drawsArc;
      const SiteResult charted = passOverCatalogue(location, entries, request);
      EXPECT_EQ(charted.arc.empty(), charted.satellites.empty());

      std::string out;
      svg->writeStart(out, FormatOptions{});
      svg->writeSite(out, charted, FormatOptions{});
      svg->writeEnd(out, FormatOptions{});
      pugi::xml_document chart;
      const pugi::xml_parse_result parsed = chart.load_string(out.c_str());
      ASSERT_TRUE(parsed) << parsed.description();
      EXPECT_EQ(chartLabels(chart), listingRows(textListing(listed, false)));
    }
  }
}

// Two days for the aids: one within the magnetic model's years, and one after them, when the
// compass gives no bearings.
constexpr CalendarDate kAidsDays[] = {{2026, 12, 24}, {2031, 6, 1}};

std::string dayName(const CalendarDate& day) {
  return std::to_string(day.year) + "-" + std::to_string(day.month) + "-" + std::to_string(day.day);
}

PassRequest aidsOn(const CalendarDate& day) {
  PassRequest request;
  request.aidsDate = day;
  return request;
}

TEST(ListingWithoutQuestions, AidsAreTheDialoguesByteForByte) {
  for (const CalendarDate& day : kAidsDays) {
    for (const Site& site : kSites) {
      SCOPED_TRACE(dayName(day) + " " + site.place + " " + site.latitude + " " + site.longitude);
      const SiteResult result = resultFor(site, aidsOn(day));
      ASSERT_TRUE(result.aids);
      const AidsRequest aids{true, day, {}};
      EXPECT_EQ(textListing(result, false), dialogueListing(site, false, aids).screen);
      EXPECT_EQ(textListing(result, true), dialogueListing(site, true, aids).printer);
    }
  }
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
  };
  std::vector<Row> rows;
};

AidsText aidsText(const std::string& text) {
  AidsText aids;
  std::istringstream lines(text);
  std::string line;
  bool inRows = false;
  while (std::getline(lines, line)) {
    if (line.rfind("POINTING AIDS FOR ", 0) == 0) {
      aids.date = line.substr(18, 10);
    } else if (line.rfind("MAGNETIC DECLINATION ", 0) == 0) {
      aids.declinationWords = line.substr(21);
    } else if (line.rfind("SATELLITE     COMPASS", 0) == 0) {
      inRows = true;
    } else if (inRows && line.empty()) {
      inRows = false;  // the mount's table follows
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

// Seconds since 1970 of a UTC time in the forms the aids write: ISO "2026-12-24T18:21:41Z",
// and the text's "YY-MM-DD HH:MM" (20YY) or "HH:MM" on `day`.
double isoSeconds(const std::string& iso) {
  std::tm parts{};
  parts.tm_year = std::stoi(iso.substr(0, 4)) - 1900;
  parts.tm_mon = std::stoi(iso.substr(5, 2)) - 1;
  parts.tm_mday = std::stoi(iso.substr(8, 2));
  parts.tm_hour = std::stoi(iso.substr(11, 2));
  parts.tm_min = std::stoi(iso.substr(14, 2));
  parts.tm_sec = std::stoi(iso.substr(17, 2));
  return static_cast<double>(timegm(&parts));
}
double outageSeconds(const std::string& text) {
  return isoSeconds("20" + text.substr(0, 8) + "T" + text.substr(9, 5) + ":00Z");
}
double minuteOfDaySeconds(const std::string& hhmm) {
  return std::stoi(hhmm.substr(0, 2)) * 3600.0 + std::stoi(hhmm.substr(3, 2)) * 60.0;
}

// The text's minutes hold a time to within half a minute.
constexpr double kHalfMinute = 30.0 + 0.5;  // the data's whole seconds are rounded too

// The data forms of the aids, read by real parsers, agree with their text form: each number
// rounded as the text rounds it gives the text, to the precision each form states. CSV
// carries the very fields of JSON.
TEST(ListingAsData, AidsAgreeWithTheirTextForm) {
  for (const CalendarDate& day : kAidsDays) {
    for (const Site& site : kSites) {
      SCOPED_TRACE(dayName(day) + " " + site.place + " " + site.latitude + " " + site.longitude);
      const SiteResult result = resultFor(site, aidsOn(day));
      const AidsText text = aidsText(textListing(result, false));
      ASSERT_EQ(text.rows.size(), result.satellites.size());

      std::string json;
      writeJsonObject(json, result, FormatOptions{false, false, true});
      const nlohmann::json object = nlohmann::json::parse(json);
      const nlohmann::json& siteAids = object.at("aids");
      EXPECT_EQ(siteAids.at("date"), text.date);
      std::string words = text.declinationWords;
      words.erase(0, words.find_first_not_of(' '));
      EXPECT_EQ(siteAids.at("compass_note"), words);
      const bool usable = words.rfind("NONE", 0) != 0;
      EXPECT_EQ(siteAids.at("magnetic_declination").is_null(), !usable);
      if (usable) {
        const double declination = siteAids.at("magnetic_declination").get<double>();
        const double shown = std::stod(words);  // "1.7 DEGREES EAST"
        EXPECT_NEAR(std::abs(declination), shown, 0.05 + 0.005);
        if (shown > 0) {
          EXPECT_NE(words.find(declination > 0 ? " EAST" : " WEST"), std::string::npos);
        }
      }

      const nlohmann::json& satellites = object.at("satellites");
      ASSERT_EQ(satellites.size(), text.rows.size());
      for (std::size_t i = 0; i < text.rows.size(); ++i) {
        SCOPED_TRACE(satellites[i].at("label").get<std::string>());
        const AidsText::Row& row = text.rows[i];
        const nlohmann::json& aids = satellites[i].at("aids");
        ASSERT_EQ(aids.at("compass_bearing").is_null(), row.compass == "    -");
        if (!aids.at("compass_bearing").is_null()) {
          const double bearing = aids.at("compass_bearing").get<double>();
          EXPECT_NEAR(std::remainder(bearing - std::stod(row.compass), 360.0), 0.0, 0.05 + 1e-9);
        }
        EXPECT_NEAR(aids.at("skew").get<double>(), row.skew, 0.5 + 0.05 + 1e-9);
        const nlohmann::json& times = aids.at("shadow_times_utc");
        ASSERT_EQ(times.size(), row.sunUtc.size());
        ASSERT_EQ(aids.at("shadow_times_local").size(), row.sunUtc.size());
        for (std::size_t t = 0; t < times.size(); ++t) {
          const double seconds = isoSeconds(times[t].get<std::string>());
          const double ofDay = std::fmod(seconds, 86400.0);
          EXPECT_NEAR(std::remainder(ofDay - minuteOfDaySeconds(row.sunUtc[t]), 86400.0), 0.0,
                      kHalfMinute);
        }
        for (const auto& [pass, shown] :
             {std::pair{"spring", row.spring}, {"autumn", row.autumn}}) {
          SCOPED_TRACE(pass);
          const std::string name(pass);
          EXPECT_NEAR(isoSeconds(aids.at(name + "_outage_utc").get<std::string>()),
                      outageSeconds(shown), kHalfMinute);
          EXPECT_NEAR(aids.at(name + "_outage_closest").get<double>(), std::stod(shown.substr(15)),
                      0.005 + 1e-9);
        }
      }

      // The CSV's aids columns, after its own, hold what JSON holds.
      std::string csv;
      const FormatOptions withAids{false, false, true};
      writeCsvHeader(csv, withAids);
      writeCsvRows(csv, result, withAids);
      const auto records = parseCsv(csv);
      const std::vector<std::string> names = {"date",
                                              "magnetic_declination",
                                              "compass_note",
                                              "polar_axis_elevation",
                                              "mount_declination",
                                              "beam_width",
                                              "compass_bearing",
                                              "skew",
                                              "shadow_times_utc",
                                              "shadow_times_local",
                                              "spring_outage_utc",
                                              "spring_outage_closest",
                                              "autumn_outage_utc",
                                              "autumn_outage_closest",
                                              "spring_outage_windows",
                                              "autumn_outage_windows",
                                              "motor_angle",
                                              "dish_scale_elevation"};
      ASSERT_EQ(records[0].size(), 11 + names.size());
      EXPECT_EQ(std::vector<std::string>(records[0].begin() + 11, records[0].end()), names);
      ASSERT_EQ(records.size(), satellites.size() + 1);
      for (std::size_t i = 1; i < records.size(); ++i) {
        ASSERT_EQ(records[i].size(), records[0].size());
        for (std::size_t f = 0; f < names.size(); ++f) {
          SCOPED_TRACE(names[f]);
          const std::string& field = records[i][11 + f];
          const nlohmann::json& value =
              f < 6 ? siteAids.at(names[f]) : satellites[i - 1].at("aids").at(names[f]);
          if (value.is_null()) {
            EXPECT_EQ(field, "");
          } else if (value.is_number()) {
            EXPECT_EQ(std::stod(field), value.get<double>());
          } else if (value.is_array()) {
            std::string items;
            for (const nlohmann::json& item : value) {
              items += (items.empty() ? "" : " ") + item.get<std::string>();
            }
            EXPECT_EQ(field, items);
          } else {
            EXPECT_EQ(field, value.get<std::string>());
          }
        }
      }
    }
  }
}

// Without --aids the data forms are as they were: no aids columns, no aids objects.
TEST(ListingAsData, AidsOnlyWhenAskedFor) {
  const SiteResult result = resultFor(kSites[0]);
  EXPECT_FALSE(result.aids);
  std::string csv;
  writeCsvHeader(csv, FormatOptions{});
  writeCsvRows(csv, result, FormatOptions{});
  for (const auto& record : parseCsv(csv)) EXPECT_EQ(record.size(), 11u);
  std::string json;
  writeJsonObject(json, result, FormatOptions{});
  const nlohmann::json object = nlohmann::json::parse(json);
  EXPECT_FALSE(object.contains("aids"));
  for (const nlohmann::json& satellite : object.at("satellites")) {
    EXPECT_FALSE(satellite.contains("aids"));
  }
}

// The chart with the aids: their date, the magnetic-north arrow and each label's compass
// bearing as the text form gives it; after the model's years, neither arrow nor bearings.
TEST(ListingAsChart, AidsShowTheTextsCompassBearings) {
  const ListingFormat* svg = findListingFormat("svg");
  for (const CalendarDate& day : kAidsDays) {
    for (const Site& site : {kSites[0], kSites[1], kSites[3]}) {
      SCOPED_TRACE(dayName(day) + " " + site.place);
      PassRequest request = aidsOn(day);
      request.arc = true;
      const SiteResult result = resultFor(site, request);
      const AidsText text = aidsText(textListing(result, false));
      std::string out;
      svg->writeSite(out, result, FormatOptions{});
      pugi::xml_document chart;
      ASSERT_TRUE(chart.load_string(out.c_str()));
      EXPECT_TRUE(chart.select_node(("//text[text()='" + text.date + "']").c_str()));
      const bool usable = text.declinationWords.rfind("NONE", 0) != 0;
      EXPECT_EQ(static_cast<bool>(chart.select_node("//g[@id='magnetic-north']")), usable);
      // Without a compass, the text's heading line says why on the chart too.
      if (!usable) {
        EXPECT_TRUE(chart.select_node(
            ("//text[text()=\"MAGNETIC DECLINATION " + text.declinationWords + "\"]").c_str()));
      }
      const std::vector<std::vector<std::string>> labels = chartLabels(chart);
      ASSERT_EQ(labels.size(), text.rows.size());
      for (std::size_t i = 0; i < labels.size(); ++i) {
        SCOPED_TRACE(labels[i].front());
        const std::size_t figures = i == 0 ? 2 : 3;  // the alignment point has no elevation
        std::string compass = text.rows[i].compass;
        compass.erase(0, compass.find_first_not_of(' '));
        EXPECT_EQ(labels[i].size(), usable ? figures + 1 : figures);
        if (usable) {
          EXPECT_EQ(labels[i].back(), compass);
        }
      }
    }
  }
}

TEST(SitePass, BuiltInCatalogueStopsBeforeTheSentinel) {
  const CatalogueEntries entries = builtInCatalogueEntries();
  ASSERT_EQ(entries.size(), 64u);
  EXPECT_EQ(entries.front().label, "Alignment Point");
  EXPECT_EQ(entries.back().label, "ECS-2");
}

TEST(SitePass, TakesAtMost360Entries) {
  CatalogueEntries entries(1, builtInCatalogueEntries().front());
  for (int i = 0; i < 400; ++i) entries.push_back({"SAT " + std::to_string(i), 95.5f});
  SiteLocation site;
  site.placeName = "A";
  site.latitudeText = "33.7";
  site.latitude = 33.7f;
  site.longitude = 95.5f;
  const SiteResult result = passOverCatalogue(site, entries);
  ASSERT_EQ(result.satellites.size(), 360u);  // every one is on the site's meridian
  EXPECT_EQ(result.satellites.back().entry.label, "SAT 358");
  EXPECT_EQ(result.satellites.back().passCounter, 360.0f);
}

// Satellites that share a slot take the evaluation of the first one again: each row must be
// what its own evaluation gives, to the bit, wherever the shared slots stand in the order.
TEST(SitePass, SharedSlotsListAsTheirOwnEvaluations) {
  CatalogueEntries entries(1, builtInCatalogueEntries().front());
  for (const float longitude : {85.0f, 85.0f, 99.0f, 85.0f, 101.0f, 99.0f, 85.0f, 0.0f, -0.0f}) {
    entries.push_back({"SAT " + std::to_string(entries.size()), longitude});
  }
  SiteLocation site;
  site.placeName = "A";
  site.latitudeText = "33.7";
  site.latitude = 33.7f;
  site.longitude = 95.5f;
  const SiteResult result = passOverCatalogue(site, entries);
  const SiteQuantities quantities = prepareSite(site.latitude, site.longitude, site.latitudeText);
  ASSERT_EQ(result.satellites.size(), 8u);  // 0 and -0 degrees west are below the horizon
  for (const ListedSatellite& listed : result.satellites) {
    SCOPED_TRACE(listed.entry.label);
    const EntryEvaluation own = evaluateEntry(quantities, listed.entry);
    EXPECT_EQ(std::bit_cast<std::uint32_t>(listed.evaluation.angles.azimuth),
              std::bit_cast<std::uint32_t>(own.angles.azimuth));
    EXPECT_EQ(std::bit_cast<std::uint32_t>(listed.evaluation.angles.elevation),
              std::bit_cast<std::uint32_t>(own.angles.elevation));
    EXPECT_EQ(std::bit_cast<std::uint32_t>(listed.evaluation.angles.rangeMiles),
              std::bit_cast<std::uint32_t>(own.angles.rangeMiles));
    EXPECT_EQ(std::bit_cast<std::uint32_t>(listed.evaluation.angles.rangeKm),
              std::bit_cast<std::uint32_t>(own.angles.rangeKm));
  }
}

}  // namespace
}  // namespace kivron
