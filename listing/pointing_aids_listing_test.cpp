/*
 * Checks the text and data forms against expected literals, using one sample of three satellites
 * on a winter date. The fixture sets the process's time zone before each test and puts the old one
 * back afterwards, so local times do not depend on the machine. The sample's satellites differ in
 * which values they lack or bring to a rounding edge, and some tests alter their own copy to reach
 * further cases. The text form is checked both as exact printer bytes and by line length.
 */
#include "listing/pointing_aids_listing.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>

#include "tests/support/recording_sink.h"

namespace kivron {
namespace {

// Local times in a fixed zone, whatever the machine's: Central time, UTC - 6 in winter.
class PointingAidsListing : public testing::Test {
 protected:
  void SetUp() override {
    const char* zone = std::getenv("TZ");
    // The text is copied before setenv runs, since that call may invalidate the pointer from
    // getenv. An unset TZ is kept apart from an empty one, so that TearDown can remove the
    // variable instead of setting it.
    savedZone_ = zone != nullptr ? std::optional<std::string>(zone) : std::nullopt;
    setenv("TZ", "CST6CDT,M3.2.0,M11.1.0", 1);
    // Makes the C library take up the new TZ, which localtime_r need not do by itself.
    tzset();
  }
  // Runs even after a failed ASSERT, and also undoes a zone that a test has set for itself.
  void TearDown() override {
    if (savedZone_) {
      setenv("TZ", savedZone_->c_str(), 1);
    } else {
      unsetenv("TZ");
    }
    tzset();
  }

  // The hour and minute are UTC, whatever zone the fixture sets.
  static double at(const CalendarDate& date, int hour, int minute, double second = 0) {
    return utcSecondsOf(date) + hour * 3600.0 + minute * 60.0 + second;
  }

  static PointingAids sample() {
    PointingAids aids;
    aids.date = {2026, 12, 24};
    aids.compass = {CompassVerdict::Usable, 1.6789};
    SatelliteAids alignment;
    alignment.label = "Alignment Point";
    alignment.longitude = 95.5f;
    alignment.azimuth = 180.0f;
    alignment.compassBearing = 178.3211;
    alignment.skew = 0.0;
    // The text form rounds 18:22:29.6 down to 18:22, the data form up to 18:22:30.
    alignment.shadowTimes = {at({2026, 12, 24}, 18, 22, 29.6)};
    alignment.springOutage = {at({2027, 3, 6}, 18, 33, 10), 0.0912};
    alignment.autumnOutage = {at({2027, 10, 7}, 18, 10, 40), 0.1749};
    SatelliteAids east;
    east.label = "INTELSAT V";
    east.longitude = 1.0f;
    east.azimuth = 96.1f;
    east.compassBearing = 359.97;  // rounds to 360.0: shown as 0.0
    east.skew = -56.4;
    east.springOutage = {at({2027, 3, 8}, 12, 48), 0.005};
    east.autumnOutage = {at({2027, 10, 5}, 12, 26), 0.09};
    SatelliteAids late;
    late.label = "AURORA 1";
    late.longitude = 143.0f;
    late.azimuth = 243.1f;
    late.skew = 48.2;
    // 05:10 UTC is 23:10 on the 23rd in local time, and the second time passes midnight UTC once
    // rounded to the minute, so both are marked "-". This satellite's bearing is left unset to
    // show the dash in the compass column.
    late.shadowTimes = {at({2026, 12, 24}, 5, 10), at({2026, 12, 24}, 23, 59, 40)};
    late.springOutage = {at({2027, 3, 7}, 22, 6), 0.09};
    late.autumnOutage = {at({2027, 10, 6}, 21, 43), 0.11};
    aids.satellites = {alignment, east, late};
    return aids;
  }

 private:
  std::optional<std::string> savedZone_;
};

TEST_F(PointingAidsListing, TextFormOnThePrinter) {
  RecordingSink device;
  PrinterChannel printer(device);
  writePointingAids(printer, sample());
  EXPECT_EQ(device.bytes(),
            "\r\n"
            "POINTING AIDS FOR 2026-12-24 (UTC)\r\n"
            "MAGNETIC DECLINATION  1.7 DEGREES EAST\r\n"
            "COMPASS: TRUE AZIMUTH LESS THE DECLINATION; KEEP THE COMPASS AWAY FROM STEEL\r\n"
            "SKEW: DEGREES TO TURN THE LNB, + CLOCKWISE, SEEN FROM BEHIND THE DISH\r\n"
            "SUN: WHEN IT STANDS AT THE SATELLITE'S AZIMUTH, UTC/LOCAL TIME (CST)\r\n"
            "     A VERTICAL ROD'S SHADOW THEN POINTS STRAIGHT AWAY FROM THE SATELLITE\r\n"
            "     + OR - AFTER A LOCAL TIME: THE NEXT OR THE PREVIOUS DAY\r\n"
            "OUTAGE: PEAKS OF THE NEXT SPRING AND AUTUMN SUN OUTAGES, YY-MM-DD HH:MM UTC,\r\n"
            "        AND HOW CLOSE THE SUN COMES TO THE SATELLITE, DEGREES\r\n"
            "\r\n"
            "SATELLITE     COMPASS SKEW SUN TIMES    SPRING OUTAGE       AUTUMN OUTAGE\r\n"
            "Alignment Point 178.3    0 18:22/12:22  27-03-06 18:33 0.09 27-10-07 18:11 0.17\r\n"
            "INTELSAT V        0.0  -56 -            27-03-08 12:48 0.01 27-10-05 12:26 0.09\r\n"
            "AURORA 1            -  +48 05:10/23:10- 27-03-07 22:06 0.09 27-10-06 21:43 0.11\r\n"
            // 23:59:40 rounds to the next day's 00:00, 18:00 local on the day before it.
            "                           00:00/18:00-\r\n");
}

TEST_F(PointingAidsListing, EveryLineFitsWithinTheLine) {
  PointingAids aids = sample();
  // The verdict chooses the wording of the declination and compass lines, so each wording is
  // measured.
  for (CompassVerdict verdict :
       {CompassVerdict::Usable, CompassVerdict::OutsideModelYears, CompassVerdict::FieldTooWeak}) {
    aids.compass.verdict = verdict;
    for (const std::string& line : pointingAidsHeading(aids)) EXPECT_LE(line.size(), 79u) << line;
  }
  for (const SatelliteAids& satellite : aids.satellites) {
    for (const std::string& row : pointingAidsRows(satellite)) EXPECT_LE(row.size(), 79u) << row;
  }
  // A zone whose name runs long: TZ may name a zone anything.
  setenv("TZ", "<ABCDEFGHIJKLMNOPQRSTUVWXYZ>5", 1);
  // The 26-letter name would bring the sun line to 91 characters; cut to 10 letters, it has 75.
  tzset();
  for (const std::string& line : pointingAidsHeading(aids)) EXPECT_LE(line.size(), 79u) << line;
}

TEST_F(PointingAidsListing, LongLabelIsCutToTheLabelColumn) {
  SatelliteAids satellite = sample().satellites[1];
  satellite.label = "A LABEL OF TWENTY-SIX CHARS";
  const std::vector<std::string> rows = pointingAidsRows(satellite);
  ASSERT_EQ(rows.size(), 1u);
  // The first 15 characters of the label, one blank, the bearing ending at column 21, then the
  // skew in columns 24 to 26.
  EXPECT_EQ(rows[0].substr(0, 27), "A LABEL OF TWEN   0.0  -56 ");
}

TEST_F(PointingAidsListing, DeclinationInWords) {
  PointingAids aids = sample();
  EXPECT_EQ(declinationInWords(aids), " 1.7 DEGREES EAST");
  aids.compass.declination = -12.25;
  // 12.25 is exact in binary, so this pins how a half is rendered: up to 12.3, where printf's %.1f
  // would normally give 12.2 by rounding to even.
  EXPECT_EQ(declinationInWords(aids), "12.3 DEGREES WEST");
  aids.compass.declination = 0.04;
  EXPECT_EQ(declinationInWords(aids), " 0.0 DEGREES");
  aids.compass.verdict = CompassVerdict::OutsideModelYears;
  EXPECT_EQ(declinationInWords(aids), "NONE: 2026-12-24 IS OUTSIDE THE MODEL'S YEARS 2025 TO 2030");
  aids.compass.verdict = CompassVerdict::FieldTooWeak;
  EXPECT_EQ(declinationInWords(aids), "NONE: FIELD TOO WEAK FOR A COMPASS HERE (UNDER 2,000 NT)");
  const std::vector<std::string> heading = pointingAidsHeading(aids);
  EXPECT_EQ(heading[2], "COMPASS: NO BEARINGS; USE THE TRUE AZIMUTH OR THE SUN");
}

TEST_F(PointingAidsListing, FieldsForTheDataForms) {
  const PointingAids aids = sample();
  const std::vector<AidsField> site = siteAidsFields(aids);
  ASSERT_EQ(site.size(), 3u);
  EXPECT_EQ(site[0].text, "2026-12-24");
  EXPECT_EQ(site[1].text, "1.68");
  EXPECT_TRUE(site[1].number);

  const std::vector<AidsField> alignment = satelliteAidsFields(aids.satellites[0]);
  const std::vector<std::string_view> names = aidsFieldNames();
  // The sizes must agree before the loop indexes both lists; a mismatch ends the test here.
  ASSERT_EQ(alignment.size(), names.size());
  for (std::size_t i = 0; i < names.size(); ++i) EXPECT_EQ(alignment[i].name, names[i]);
  EXPECT_EQ(alignment[0].text, "178.3");
  EXPECT_EQ(alignment[1].text, "0.0");
  EXPECT_EQ(alignment[2].text, "2026-12-24T18:22:30Z");
  EXPECT_EQ(alignment[3].text, "2026-12-24T12:22:30-06:00");
  EXPECT_EQ(alignment[4].text, "2027-03-06T18:33:10Z");
  EXPECT_EQ(alignment[5].text, "0.09");
  EXPECT_EQ(alignment[6].text, "2027-10-07T18:10:40Z");
  EXPECT_EQ(alignment[7].text, "0.17");

  const std::vector<AidsField> late = satelliteAidsFields(aids.satellites[2]);
  EXPECT_EQ(late[0].text, "");  // no compass bearing
  EXPECT_TRUE(late[0].number);
  EXPECT_EQ(late[2].text, "2026-12-24T05:10:00Z 2026-12-24T23:59:40Z");
  // The data form keeps the seconds, so 23:59:40 UTC stays 17:59:40 local, while the text form
  // shows the rounded 18:00.
  EXPECT_EQ(late[3].text, "2026-12-23T23:10:00-06:00 2026-12-24T17:59:40-06:00");
  const std::vector<AidsField> east = satelliteAidsFields(aids.satellites[1]);
  EXPECT_EQ(east[2].text, "");  // no shadow time
}

}  // namespace
}  // namespace kivron
