// The data forms read back by real parsers (RFC 4180 CSV, JSON): their numbers, rounded as the
// listing rounds them, give the listing again, and their aids agree with the aids' text form.
#include <gtest/gtest.h>

#include <cmath>
#include <ctime>
#include <nlohmann/json.hpp>
#include <string>
#include <utility>
#include <vector>

#include "listing/listing_formats.h"
#include "tests/support/listed_sites.h"

namespace kivron {
namespace {

// A site rebuilt from the numbers of a data format, with the entry numbers the screen
// listing keys its lines to (1 for the alignment point).
struct Rebuilt {
  SiteResult result;
  // Call this in listing order: the first call on an empty result makes the alignment point, and
  // every later call gets counter 2, whatever its row. That is enough for the writers' own test,
  // which compares the counter with 1 exactly.
  void add(std::string label, float longitude, float azimuth, float elevation, float miles,
           float km, float declination) {
    ListedSatellite satellite;
    satellite.passCounter = result.satellites.empty() ? 1.0f : 2.0f;
    satellite.entry = {std::move(label), longitude};
    satellite.evaluation.outcome = EntryOutcome::Listed;
    satellite.evaluation.angles = {azimuth, elevation, miles, km};
    // The declination belongs to the site, but each satellite carries a copy, since the writers
    // take it from the first one.
    satellite.evaluation.declination = declination;
    result.satellites.push_back(satellite);
  }
};

// A JSON null makes get throw, so the declination of a site with nothing listed must not be passed
// here.
float asFloat(const nlohmann::json& value) {
  return static_cast<float>(value.get<double>());
}

// RFC 4180 records, read independently of the program's own reader: quoted fields with
// doubled quotes, CR LF record ends.
std::vector<std::vector<std::string>> parseCsv(const std::string& text) {
  // There is always a last record with a last field, so the loop can append without testing for an
  // empty list.
  std::vector<std::vector<std::string>> records(1, std::vector<std::string>(1));
  bool quoted = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    // Taken afresh for each character, because adding a field or a record may move the strings and
    // leave an older reference dangling.
    std::string& field = records.back().back();
    if (quoted) {
      // The doubled quote has to be tried before the closing one. In "a""b" the quote after a is
      // followed by another, so one quote is stored and the second skipped, giving a"b; tried the
      // other way round, the field would close after a.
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
      // Opens an empty field at once, so commas in a row give empty fields: the three commas after
      // an alignment point's azimuth yield its empty elevation, miles and km.
      records.back().emplace_back();
    } else if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
      // Skips the LF of the pair. A CR or LF that is not part of a CR LF pair falls through to the
      // last branch and stays in the field as text.
      ++i;
      records.emplace_back(1);
    } else {
      field += c;
    }
  }
  // The CR LF that ends the last row has already opened one more record holding a single empty
  // field. A header and two rows make four records here, and three once it is dropped. Empty text
  // gives no records.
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
    // The first line feed found is also the last character. Line feeds inside texts cannot upset
    // this, as the writer escapes control codes.
    EXPECT_EQ(json.find('\n'), json.size() - 1);  // one line
    const nlohmann::json object = nlohmann::json::parse(json);
    Rebuilt rebuilt;
    // JSON carries texts as UTF-8 and nothing here turns them back into PC codes, so the
    // comparison at the end suits only places, regions and labels made of codes below 128.
    rebuilt.result.placeName = object.at("place").get<std::string>();
    rebuilt.result.regionName = object.at("region").get<std::string>();
    rebuilt.result.latitude = asFloat(object.at("latitude"));
    rebuilt.result.longitude = asFloat(object.at("longitude"));
    const nlohmann::json& satellites = object.at("satellites");
    EXPECT_EQ(satellites.size(), result.satellites.size());
    EXPECT_EQ(object.at("declination").is_null(), result.satellites.empty());
    for (const nlohmann::json& satellite : satellites) {
      // True only until the first add below, so it marks the first element of the array.
      const bool alignmentPoint = rebuilt.result.satellites.empty();
      // The alignment point has no elevation and no ranges.
      EXPECT_EQ(satellite.contains("elevation"), !alignmentPoint);
      EXPECT_EQ(satellite.contains("range_km"), !alignmentPoint);
      // Only the chosen side of each conditional is evaluated, which keeps at() from throwing on
      // the members the alignment point lacks. For the other satellites at() also proves that
      // range_miles is there.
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
    // Fatal on a mismatch, because the records are indexed from here on. The extra one is the
    // header.
    ASSERT_EQ(records.size(), result.satellites.size() + 1);
    EXPECT_EQ(records[0],
              (std::vector<std::string>{"place", "region", "latitude", "longitude", "declination",
                                        "label", "satellite_longitude", "azimuth", "elevation",
                                        "range_miles", "range_km"}));
    // A site with nothing listed writes no row, so there is no records[1] to take the place from;
    // its JSON object, by contrast, still names the place.
    if (result.satellites.empty()) continue;
    Rebuilt rebuilt;
    rebuilt.result.placeName = records[1][0];
    rebuilt.result.regionName = records[1][1];
    rebuilt.result.latitude = std::stof(records[1][2]);
    rebuilt.result.longitude = std::stof(records[1][3]);
    for (std::size_t i = 1; i < records.size(); ++i) {
      const std::vector<std::string>& row = records[i];
      // Stops the test before a short row is indexed past its end.
      ASSERT_EQ(row.size(), 11u);
      const bool alignmentPoint = i == 1;
      EXPECT_EQ(row[8].empty(), alignmentPoint);
      EXPECT_EQ(row[10].empty(), alignmentPoint);
      // Columns 5 to 10 are the satellite's own and column 4 is the site's declination, repeated
      // on every row. The empty columns of the alignment point must not reach stof, which throws
      // on empty text.
      rebuilt.add(row[5], std::stof(row[6]), std::stof(row[7]),
                  alignmentPoint ? 0.0f : std::stof(row[8]),
                  alignmentPoint ? 0.0f : std::stof(row[9]),
                  alignmentPoint ? 0.0f : std::stof(row[10]), std::stof(row[4]));
    }
    EXPECT_EQ(textListing(rebuilt.result, false), textListing(result, false));
  }
}

// Seconds since 1970 of a UTC time in the forms the aids write: ISO "2026-12-24T18:21:41Z",
// and the text's "YY-MM-DD HH:MM" (20YY) or "HH:MM" on `day`.
double isoSeconds(const std::string& iso) {
  std::tm parts{};
  // The tm structure counts years from 1900 and months from 0, so 2026-12 becomes 126 and 11. The
  // fields are cut at fixed positions, so the text must keep its leading zeros.
  parts.tm_year = std::stoi(iso.substr(0, 4)) - 1900;
  parts.tm_mon = std::stoi(iso.substr(5, 2)) - 1;
  parts.tm_mday = std::stoi(iso.substr(8, 2));
  parts.tm_hour = std::stoi(iso.substr(11, 2));
  parts.tm_min = std::stoi(iso.substr(14, 2));
  parts.tm_sec = std::stoi(iso.substr(17, 2));
  // Reads the parts as UTC; mktime would shift them by the time zone of the machine running the
  // test.
  return static_cast<double>(timegm(&parts));
}
double outageSeconds(const std::string& text) {
  // "26-03-05 18:21" becomes "2026-03-05T18:21:00Z". Whatever follows the first 14 characters is
  // ignored, so a whole outage column can be passed.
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
      // The members are printer, utf8 and aids, in that order. The JSON writer goes by the aids
      // the site holds; it is the CSV writer that needs the third flag.
      writeJsonObject(json, result, FormatOptions{false, false, true});
      const nlohmann::json object = nlohmann::json::parse(json);
      const nlohmann::json& siteAids = object.at("aids");
      EXPECT_EQ(siteAids.at("date"), text.date);
      std::string words = text.declinationWords;
      // Drops the blanks the text has before the words; if there is nothing but blanks, the words
      // end up empty.
      words.erase(0, words.find_first_not_of(' '));
      EXPECT_EQ(siteAids.at("compass_note"), words);
      const bool usable = words.rfind("NONE", 0) != 0;
      EXPECT_EQ(siteAids.at("magnetic_declination").is_null(), !usable);
      if (usable) {
        const double declination = siteAids.at("magnetic_declination").get<double>();
        const double shown = std::stod(words);  // "1.7 DEGREES EAST"
        // The sign is dropped because the text gives the direction in words. Half a tenth allows
        // for the text's rounding and 0.005 for the data's.
        EXPECT_NEAR(std::abs(declination), shown, 0.05 + 0.005);
        // A value shown as 0.0 is not held to a direction.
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
        // Fatal, since a dash in the text against a number in the data would send the dash to
        // stod, which throws.
        ASSERT_EQ(aids.at("compass_bearing").is_null(), row.compass == "    -");
        if (!aids.at("compass_bearing").is_null()) {
          const double bearing = aids.at("compass_bearing").get<double>();
          // Bearings wrap at north: 359.98 against a shown 0.0 differs by 359.98, which remainder
          // turns into -0.02, within the tolerance.
          EXPECT_NEAR(std::remainder(bearing - std::stod(row.compass), 360.0), 0.0, 0.05 + 1e-9);
        }
        EXPECT_NEAR(aids.at("skew").get<double>(), row.skew, 0.5 + 0.05 + 1e-9);
        const nlohmann::json& times = aids.at("shadow_times_utc");
        // Both lengths must match before the loop indexes the text's times. The local times are
        // checked for their count only.
        ASSERT_EQ(times.size(), row.sunUtc.size());
        ASSERT_EQ(aids.at("shadow_times_local").size(), row.sunUtc.size());
        for (std::size_t t = 0; t < times.size(); ++t) {
          const double seconds = isoSeconds(times[t].get<std::string>());
          const double ofDay = std::fmod(seconds, 86400.0);
          // The text has no date here, so only times of day are compared, around midnight too:
          // 23:59:45 against 00:00 is 86385 seconds, which remainder turns into -15.
          EXPECT_NEAR(std::remainder(ofDay - minuteOfDaySeconds(row.sunUtc[t]), 86400.0), 0.0,
                      kHalfMinute);
        }
        for (const auto& [pass, shown] :
             {std::pair{"spring", row.spring}, {"autumn", row.autumn}}) {
          SCOPED_TRACE(pass);
          const std::string name(pass);
          EXPECT_NEAR(isoSeconds(aids.at(name + "_outage_utc").get<std::string>()),
                      outageSeconds(shown), kHalfMinute);
          // The date and time take 14 characters and a blank follows, so the closest distance
          // starts at position 15.
          EXPECT_NEAR(aids.at(name + "_outage_closest").get<double>(), std::stod(shown.substr(15)),
                      0.005 + 1e-9);
        }
      }

      // The CSV's aids columns, after its own, hold what JSON holds.
      std::string csv;
      // The header and the rows must get the same options, or their column counts would differ.
      const FormatOptions withAids{false, false, true};
      writeCsvHeader(csv, withAids);
      writeCsvRows(csv, result, withAids);
      const auto records = parseCsv(csv);
      // The order matters: the first six are the site's fields and the other twelve the
      // satellite's, and the lookup below splits them at index 6.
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
          // Record i belongs to satellite i - 1 because of the header. The site's fields are
          // compared again on every row, as CSV repeats them.
          const nlohmann::json& value =
              f < 6 ? siteAids.at(names[f]) : satellites[i - 1].at("aids").at(names[f]);
          if (value.is_null()) {
            EXPECT_EQ(field, "");
          } else if (value.is_number()) {
            // Exact equality holds because both writers copy the same decimal text, so both sides
            // parse the same digits.
            EXPECT_EQ(std::stod(field), value.get<double>());
          } else if (value.is_array()) {
            // A list is kept as one text with blanks between its items; CSV writes it whole and
            // JSON splits it, so joining the items again must give the CSV field. An empty array
            // gives an empty field.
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
  // The two forms have separate switches: JSON follows the site's aids and CSV the option, so both
  // are left off here.
  EXPECT_FALSE(result.aids);
  std::string csv;
  writeCsvHeader(csv, FormatOptions{});
  writeCsvRows(csv, result, FormatOptions{});
  // Holds for the header and for the alignment point too, whose missing values still have their
  // commas.
  for (const auto& record : parseCsv(csv)) EXPECT_EQ(record.size(), 11u);
  std::string json;
  writeJsonObject(json, result, FormatOptions{});
  const nlohmann::json object = nlohmann::json::parse(json);
  EXPECT_FALSE(object.contains("aids"));
  for (const nlohmann::json& satellite : object.at("satellites")) {
    EXPECT_FALSE(satellite.contains("aids"));
  }
}

}  // namespace
}  // namespace kivron
