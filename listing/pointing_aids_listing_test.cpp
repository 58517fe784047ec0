/*
 * Checks the pointing aids' text and data forms against exact strings, figure by figure. The
 * fixture pins the local time zone, and sample() builds one set of aids by hand, so expected texts
 * hang on stored values rather than on a run of the geometry. Tests take a fresh copy, change the
 * fields they are about and pass it to the writers, or pass single satellites to the row and field
 * functions. The zone is process-wide state: a test that switches it must call setenv and then
 * tzset before it renders, and TearDown puts the earlier zone back.
 */
#include "listing/pointing_aids_listing.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>

#include "tests/support/recording_sink.h"

namespace kivron {
namespace {

// Local times in a fixed zone, whatever the machine's: Central time, UTC - 6 in winter.
class PointingAidsListing : public testing::Test {
 protected:
  // Runs before each test, so a zone that one test switches to never reaches the next.
  void SetUp() override {
    const char* zone = std::getenv("TZ");
    // Copied into a string because the setenv below may overwrite or free what getenv's pointer
    // refers to; the optional keeps "was not set" apart from any value.
    savedZone_ = zone != nullptr ? std::optional<std::string>(zone) : std::nullopt;
    // In a POSIX zone the offset counts hours west of Greenwich, so 6 means UTC - 6. Summer time
    // runs from the second Sunday of March to the first Sunday of November, which leaves the
    // sample's December times at -06:00.
    setenv("TZ", "CST6CDT,M3.2.0,M11.1.0", 1);
    tzset();
  }
  void TearDown() override {
    if (savedZone_) {
      setenv("TZ", savedZone_->c_str(), 1);
    } else {
      // A variable that was absent is removed again, since setting it to some value would not be
      // the same state.
      unsetenv("TZ");
    }
    // Makes the C library read the restored zone; without it later local times could still follow
    // the test's.
    tzset();
  }

  // Gives the instant as seconds on utcSecondsOf's scale. It is a double so that fractions
  // survive: the 29.6 seconds of the first shadow time decide how it rounds.
  static double at(const CalendarDate& date, int hour, int minute, double second = 0) {
    return utcSecondsOf(date) + hour * 3600.0 + minute * 60.0 + second;
  }

  // Three satellites chosen for their differences: one with a single sun time, one with none, and
  // one with two sun times and no compass bearing. No dish is set, so the outage windows, the beam
  // width and the dish scale stay empty until a test fills them in.
  static PointingAids sample() {
    PointingAids aids;
    aids.date = {2026, 12, 24};
    aids.compass = {CompassVerdict::Usable, 1.6789};
    // The heading's mean noon follows from this longitude: 95.5 degrees west at 15 degrees an hour
    // is 6 h 22 min, so noon falls at 18:22 UTC.
    aids.dayStart = localMeanDayStart(aids.date, 95.5);
    aids.mount = {33.7, false, 5.06};
    SatelliteAids alignment;
    alignment.label = "Alignment Point";
    alignment.longitude = 95.5f;
    alignment.azimuth = 180.0f;
    // The azimuth less the declination: 180.0 - 1.6789 = 178.3211.
    alignment.compassBearing = 178.3211;
    alignment.skew = 0.0;
    // 18:22:29.6 is 18:22 to the minute but 18:22:30 to the second. The minute has to be rounded
    // from the time itself; rounding to the second first would carry it on to 18:23.
    alignment.shadowTimes = {at({2026, 12, 24}, 18, 22, 29.6)};
    alignment.springOutage = {at({2027, 3, 6}, 18, 33, 10), 0.0912};
    alignment.autumnOutage = {at({2027, 10, 7}, 18, 10, 40), 0.1749};
    SatelliteAids east;
    east.label = "INTELSAT V";
    east.longitude = 1.0f;
    east.azimuth = 96.1f;
    east.compassBearing = 359.97;  // rounds to 360.0: shown as 0.0
    east.skew = -56.4;
    east.motorAngle = 98.04;
    east.springOutage = {at({2027, 3, 8}, 12, 48), 0.005};
    east.autumnOutage = {at({2027, 10, 5}, 12, 26), 0.09};
    SatelliteAids late;
    late.label = "AURORA 1";
    late.longitude = 143.0f;
    late.azimuth = 243.1f;
    late.skew = 48.2;
    late.motorAngle = -52.96;
    // The first time is 23:10 of the day before in local time, so only its local half gets a "-".
    // The second needs a continuation row.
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
  // Compares the raw bytes sent to the device, so the CR LF line ends, the column padding and the
  // empty lines between the tables all count.
  EXPECT_EQ(device.bytes(),
            "\r\n"
            "POINTING AIDS FOR 2026-12-24 (UTC)\r\n"
            "MAGNETIC DECLINATION  1.7 DEGREES EAST\r\n"
            "COMPASS: TRUE AZIMUTH LESS THE DECLINATION; KEEP THE COMPASS AWAY FROM STEEL\r\n"
            "SKEW: DEGREES TO TURN THE LNB, + CLOCKWISE, SEEN FROM BEHIND THE DISH\r\n"
            "SUN: WHEN IT STANDS AT THE SATELLITE'S AZIMUTH, UTC/LOCAL TIME (CST)\r\n"
            "     IN THE SITE'S MEAN SOLAR DAY, THE 24 HOURS ABOUT ITS MEAN NOON (18:22 UTC)\r\n"
            "     A VERTICAL ROD'S SHADOW THEN POINTS STRAIGHT AWAY FROM THE SATELLITE\r\n"
            "     + OR - AFTER A TIME: THE DAY AFTER OR BEFORE 2026-12-24\r\n"
            "OUTAGE: PEAKS OF THE NEXT SPRING AND AUTUMN SUN OUTAGES, YY-MM-DD HH:MM UTC,\r\n"
            "        AND HOW CLOSE THE SUN COMES TO THE SATELLITE, DEGREES\r\n"
            "\r\n"
            "SATELLITE    COMPASS SKEW SUN TIMES     SPRING OUTAGE       AUTUMN OUTAGE\r\n"
            "Alignment Point 178.3   0 18:22/12:22   27-03-06 18:33 0.09 27-10-07 18:11 0.17\r\n"
            "INTELSAT V        0.0 -56 -             27-03-08 12:48 0.01 27-10-05 12:26 0.09\r\n"
            "AURORA 1            - +48 05:10/23:10-  27-03-07 22:06 0.09 27-10-06 21:43 0.11\r\n"
            // 23:59:40 rounds to 00:00 of the next day in UTC, 18:00 of the date itself locally.
            "                          00:00+/18:00\r\n"
            "\r\n"
            "MOUNT: POLAR AXIS 33.7 DEGREES ABOVE THE NORTH HORIZON, DECLINATION 5.1\r\n"
            "MOTOR: DEGREES EAST OR WEST FROM THE SOUTH POSITION\r\n"
            "\r\n"
            "SATELLITE       MOTOR\r\n"
            "Alignment Point    0.0\r\n"
            "INTELSAT V       98.0E\r\n"
            "AURORA 1         53.0W\r\n");
}

TEST_F(PointingAidsListing, EveryLineFitsWithinTheLine) {
  PointingAids aids = sample();
  // Each verdict words the declination line differently and so gives it another length.
  for (CompassVerdict verdict :
       {CompassVerdict::Usable, CompassVerdict::OutsideModelYears, CompassVerdict::FieldTooWeak}) {
    aids.compass.verdict = verdict;
    for (const std::string& line : pointingAidsHeading(aids)) EXPECT_LE(line.size(), 79u) << line;
  }
  for (const SatelliteAids& satellite : aids.satellites) {
    for (const std::string& row : pointingAidsRows(satellite, sample().date))
      EXPECT_LE(row.size(), 79u) << row;
  }
  // The widest figures of the mount's and the windows' tables.
  aids.dish = {30.0, 60.0, 45.0};
  aids.beamWidth = 10.0;
  aids.mount = {90.0, true, 99.9};
  for (SatelliteAids& satellite : aids.satellites) {
    satellite.label = "A LABEL LONGER THAN FIFTEEN";
    // Rounds up to 180.0W, the widest motor figure; the scale's -44.96 likewise widens to -45.0.
    satellite.motorAngle = -179.96;
    satellite.dishScaleElevation = -44.96;
    // One window whose closest approach, 10.00, takes a character more than the usual 0.09.
    satellite.springWindows = {{0, 0, {0, 10.0}}};
  }
  for (const std::string& line : mountLines(aids)) EXPECT_LE(line.size(), 79u) << line;
  for (const std::string& line : outageWindowLines(aids)) EXPECT_LE(line.size(), 79u) << line;
  // A zone whose name runs long: TZ may name a zone anything.
  setenv("TZ", "<ABCDEFGHIJKLMNOPQRSTUVWXYZ>5", 1);
  // The heading names the local zone, so a 26-letter name is what could push its SUN line past the
  // limit.
  tzset();
  for (const std::string& line : pointingAidsHeading(aids)) EXPECT_LE(line.size(), 79u) << line;
}

TEST_F(PointingAidsListing, LongLabelIsCutToTheLabelColumn) {
  SatelliteAids satellite = sample().satellites[1];
  satellite.label = "A LABEL OF TWENTY-SIX CHARS";
  const std::vector<std::string> rows = pointingAidsRows(satellite, sample().date);
  // A satellite without sun times still gets one row, with "-" in that column. The assertion stops
  // the test before rows[0] is read from an empty list.
  ASSERT_EQ(rows.size(), 1u);
  // The label is cut to 15 characters, so the compass, skew and sun columns stay where they are
  // for short labels.
  EXPECT_EQ(rows[0].substr(0, 27), "A LABEL OF TWEN   0.0 -56 -");
}

TEST_F(PointingAidsListing, DeclinationInWords) {
  PointingAids aids = sample();
  EXPECT_EQ(declinationInWords(aids), " 1.7 DEGREES EAST");
  // An exact tie in binary: the words round it away from zero to 12.3. The sign goes into WEST,
  // never into the figure.
  aids.compass.declination = -12.25;
  EXPECT_EQ(declinationInWords(aids), "12.3 DEGREES WEST");
  // A declination that rounds to 0.0 names no direction. The blank in front pads the figure to
  // four characters, as with " 1.7".
  aids.compass.declination = 0.04;
  EXPECT_EQ(declinationInWords(aids), " 0.0 DEGREES");
  // The verdict decides before the figure does: the 0.04 is still stored but must not be shown.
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
  ASSERT_EQ(site.size(), 6u);
  EXPECT_EQ(site[0].text, "2026-12-24");
  // The data forms give the declination to two decimals, where the words give one.
  EXPECT_EQ(site[1].text, "1.68");
  EXPECT_TRUE(site[1].number);
  EXPECT_EQ(site[3].text, "33.7");
  EXPECT_EQ(site[4].text, "5.1");
  EXPECT_EQ(site[5].text, "");  // no dish, no beam

  const std::vector<AidsField> alignment = satelliteAidsFields(aids.satellites[0]);
  const std::vector<std::string_view> names = aidsFieldNames();
  ASSERT_EQ(alignment.size(), names.size());
  // Readers find a field by its place in the name list, so names and fields must agree in order,
  // not just in number.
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
  // An empty figure stays marked as a number, which is what makes it null in JSON instead of an
  // empty string.
  EXPECT_TRUE(late[0].number);
  EXPECT_EQ(late[2].text, "2026-12-24T05:10:00Z 2026-12-24T23:59:40Z");
  // The local form carries its own date: 05:10 UTC less 6 hours is 23:10 on the 23rd. Unlike the
  // text rows, the seconds are kept and 23:59:40 is not rounded up.
  EXPECT_EQ(late[3].text, "2026-12-23T23:10:00-06:00 2026-12-24T17:59:40-06:00");
  const std::vector<AidsField> east = satelliteAidsFields(aids.satellites[1]);
  EXPECT_EQ(east[2].text, "");     // no shadow time
  EXPECT_EQ(east[0].text, "0.0");  // 359.97 rounds to 360.0: 0.0 as in the text
  EXPECT_EQ(east[10].text, "98.0");
  // The sign stands for the direction here, west negative, where the text form writes 53.0W.
  EXPECT_EQ(late[10].text, "-53.0");
  EXPECT_EQ(late[11].text, "");  // no offset angle
}

// The figures that once came out wrong, in the text form and the data forms alike.
TEST_F(PointingAidsListing, FiguresAtTheirEdges) {
  struct Case {
    const char* what;
    double declination;
    bool caution;
    const char* words;
  };
  // The figures sit around changes of width or wording: 99.94 stays at 99.9, -99.96 grows to
  // 100.0, and -0.04 loses both its sign and its direction.
  const Case kCases[] = {
      {"a polar declination", 140.23, false, "140.2 DEGREES EAST"},
      {"west of a pole", -150.64, true, "150.6 DEGREES WEST; WEAK FIELD, USE WITH CAUTION"},
      {"just under a hundred", 99.94, false, "99.9 DEGREES EAST"},
      {"rounds up to a hundred", -99.96, false, "100.0 DEGREES WEST"},
      {"none to speak of, west", -0.04, false, " 0.0 DEGREES"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    PointingAids aids = sample();
    aids.compass = {CompassVerdict::Usable, c.declination, c.caution};
    EXPECT_EQ(declinationInWords(aids), c.words);
    const std::vector<std::string> heading = pointingAidsHeading(aids);
    EXPECT_EQ(heading[1], std::string("MAGNETIC DECLINATION ") + c.words);
    // rfind from position 0 tests for a prefix. Comparing the result with the flag checks both
    // that the warning appears when asked for and that it is absent otherwise.
    EXPECT_EQ(heading[3].rfind("         THE FIELD IS UNDER 6,000 NT", 0) == 0, c.caution);
    std::string note = c.words;
    // The data form's note has no padding, so " 0.0 DEGREES" must arrive as "0.0 DEGREES".
    note.erase(0, note.find_first_not_of(' '));
    EXPECT_EQ(siteAidsFields(aids)[2].text, note);
    for (const std::string& line : heading) EXPECT_LE(line.size(), 79u) << line;
  }
  // A bearing that rounds to 360 is 0.0 everywhere; a skew or a motor angle just below 0 is
  // never "-0.0".
  SatelliteAids satellite = sample().satellites[0];
  satellite.compassBearing = 359.96;
  satellite.skew = -0.04;
  satellite.motorAngle = -0.03;
  const std::vector<AidsField> fields = satelliteAidsFields(satellite);
  EXPECT_EQ(fields[0].text, "0.0");
  EXPECT_EQ(fields[1].text, "0.0");
  EXPECT_EQ(fields[10].text, "0.0");
  // Characters 16 to 24 of a row: the compass figure in five, a blank, then the skew in whole
  // degrees in three.
  EXPECT_EQ(pointingAidsRows(satellite, sample().date)[0].substr(16, 9), "  0.0   0");
  EXPECT_EQ(shownBearing(359.96), 0.0f);
  // 359.94 would print as 359.9, so it comes back unchanged; 359.96 would print as 360.0 and
  // becomes 0.
  EXPECT_EQ(shownBearing(359.94), 359.94f);
}

// Near midnight the rounded minute carries its day: the marks say which day each clock's
// time falls on, against the aids' date.
TEST_F(PointingAidsListing, SunTimesRoundWithTheirDay) {
  struct Case {
    const char* zone;
    double utc;  // seconds after 0 h UTC of 2026-12-24
    const char* shown;
  };
  // Each half is rounded and then marked by its own clock's day. In the first case 23:59:40 UTC
  // becomes 00:00 of the 25th, and 11:59:40 local, already the 25th, becomes 12:00, so both get
  // "+". In the last, 23:59:50 local on the 23rd rounds onto the date and gets no mark.
  const Case kCases[] = {
      {"<+12>-12", 86400 - 20, "00:00+/12:00+"},  // the last 30 s of the day, 12 h east
      {"<+12>-12", 86400 - 31, "23:59/11:59+"},
      {"<+12>-12", 11 * 3600 + 59 * 60 + 45, "12:00/00:00+"},
      {"UTC0", -25, "00:00/00:00"},  // just before the date: rounds onto it
      {"UTC0", -35, "23:59-/23:59-"},
      {"CST6CDT,M3.2.0,M11.1.0", 5 * 3600 + 59 * 60 + 50, "06:00/00:00"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.zone);
    setenv("TZ", c.zone, 1);
    tzset();
    SatelliteAids satellite = sample().satellites[0];
    satellite.shadowTimes = {utcSecondsOf({2026, 12, 24}) + c.utc};
    // The sun column starts at character 26 and is 13 wide, the length of "00:00+/12:00+". Padding
    // the expected text shows up any stray mark after a shorter one.
    EXPECT_EQ(pointingAidsRows(satellite, {2026, 12, 24})[0].substr(26, 13),
              std::string(c.shown) + std::string(13 - std::string(c.shown).size(), ' '));
  }
}

TEST_F(PointingAidsListing, MountAndOffsetScale) {
  PointingAids aids = sample();
  // An offset angle alone brings in the DISH SCALE heading and column; the outage windows need
  // more of the dish than this, as the last check shows.
  aids.dish.offsetAngle = 22.0;
  aids.satellites[0].dishScaleElevation = 28.34;
  aids.satellites[1].dishScaleElevation = -4.06;
  aids.satellites[2].dishScaleElevation = 3.0;
  const std::vector<std::string> lines = mountLines(aids);
  const std::vector<std::string> expected = {
      "MOUNT: POLAR AXIS 33.7 DEGREES ABOVE THE NORTH HORIZON, DECLINATION 5.1",
      "MOTOR: DEGREES EAST OR WEST FROM THE SOUTH POSITION",
      "DISH SCALE: ELEVATION TO SET ON THE MOUNT OF A DISH WITH A 22.0 DEGREE OFFSET",
      "",
      "SATELLITE       MOTOR   DISH SCALE",
      "Alignment Point    0.0   28.3",
      "INTELSAT V       98.0E   -4.1",
      "AURORA 1         53.0W    3.0",
  };
  EXPECT_EQ(lines, expected);
  EXPECT_EQ(satelliteAidsFields(aids.satellites[1])[11].text, "-4.1");
  // South of the equator the axis points south and the motor counts from north.
  aids.mount.southern = true;
  EXPECT_NE(mountLines(aids)[0].find(" ABOVE THE SOUTH HORIZON,"), std::string::npos);
  EXPECT_EQ(mountLines(aids)[1], "MOTOR: DEGREES EAST OR WEST FROM THE NORTH POSITION");
  EXPECT_TRUE(outageWindowLines(aids).empty());  // no dish
}

TEST_F(PointingAidsListing, OutageWindowsOfADish) {
  PointingAids aids = sample();
  aids.dish = {0.6, 12.0, std::nullopt};
  aids.beamWidth = halfPowerBeamWidth(0.6, 12.0);
  SatelliteAids& alignment = aids.satellites[0];
  // Each window holds its start, its end and its peak with the closest approach. The table rounds
  // each time to the minute separately: 18:29:40 becomes 18:30 and the peak 18:33:45 becomes
  // 18:34.
  alignment.springWindows = {
      {at({2027, 3, 5}, 18, 30, 10),
       at({2027, 3, 5}, 18, 37, 20),
       {at({2027, 3, 5}, 18, 33, 45), 0.41}},
      {at({2027, 3, 6}, 18, 29, 40), at({2027, 3, 6}, 18, 36, 50), alignment.springOutage}};
  // Shrinking a vector does not move the elements that remain, so the reference `alignment` is
  // still good for the field checks below.
  aids.satellites.resize(1);
  const std::vector<std::string> lines = outageWindowLines(aids);
  const std::vector<std::string> expected = {
      "SUN OUTAGE WINDOWS: A 0.60 M DISH AT 12.0 GHZ, HALF-POWER BEAM 2.91 DEGREES",
      "WHEN ANY OF THE SUN'S DISC IS IN THE BEAM, UTC; THE DAY'S PEAK AND HOW CLOSE",
      "",
      "SATELLITE       PASS   DAY      START PEAK  END   CLOSEST",
      "Alignment Point SPRING 27-03-05 18:30 18:34 18:37 0.41",
      "                       27-03-06 18:30 18:33 18:37 0.09",
      "                AUTUMN - (THE SUN STAYS OUTSIDE THE BEAM)",
  };
  EXPECT_EQ(lines, expected);
  const std::vector<AidsField> fields = satelliteAidsFields(alignment);
  // Start and end are joined by "/" and windows by one blank. The seconds are exact here, so
  // 18:29:40 is not the table's 18:30.
  EXPECT_EQ(fields[8].text,
            "2027-03-05T18:30:10Z/2027-03-05T18:37:20Z 2027-03-06T18:29:40Z/2027-03-06T18:36:50Z");
  EXPECT_EQ(fields[9].text, "");
  EXPECT_EQ(siteAidsFields(aids)[5].text, "2.91");
}

// The data forms' figures are written as printf writes them, ties and all.
TEST_F(PointingAidsListing, FiguresAsPrintfWritesThem) {
  SatelliteAids satellite = sample().satellites[0];
  // The reference rendering: the C library's own, except that a negative value rounding to zero
  // loses its sign, as the fields require.
  auto printf = [](const char* pattern, double value) {
    char text[64];
    std::snprintf(text, sizeof text, pattern, value);
    return std::string(text) == "-0.0" ? std::string("0.0") : std::string(text);
  };
  // 0.25 and 0.125 are exact ties in binary, while 2.675 and 1.005 are stored slightly below what
  // they look like and round down to 2.67 and 1.00. Rounding by scaling and adding a half can get
  // such values wrong.
  std::vector<double> values = {0.05,   0.15,  0.25,  0.35,  -0.05,  2.675,     1.005,    179.95,
                                -89.95, 0.125, 0.375, 1e-12, -1e-12, 359.99999, 12345.675};
  // A fixed seed and unsigned arithmetic, which wraps by definition, give the same 20000 values on
  // each run.
  unsigned state = 24;
  for (int i = 0; i < 20000; ++i) {
    state = state * 1103515245u + 12345u;
    // Spreads the values over -200 to 199.9998 in steps of 0.0002, fine enough to land close to
    // the rounding limits of both one and two decimals.
    values.push_back((static_cast<double>(state % 2000000u) - 1000000.0) / 5000.0);
  }
  for (const double value : values) {
    SCOPED_TRACE(value);
    satellite.skew = value;
    // A distance is never negative, so the two-decimal comparison cannot meet "-0.00", which the
    // reference above does not convert.
    satellite.springOutage.closestDegrees = std::abs(value);
    const std::vector<AidsField> fields = satelliteAidsFields(satellite);
    // ASSERT ends the test at the first mismatch, with its value in the trace, instead of
    // reporting thousands.
    ASSERT_EQ(fields[1].text, printf("%.1f", value));
    ASSERT_EQ(fields[5].text, printf("%.2f", std::abs(value)));
  }
}

}  // namespace
}  // namespace kivron
