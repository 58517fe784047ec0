#include "listing/sky_chart.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <pugixml.hpp>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "floor/text_to_number.h"
#include "flow/sky_chart_pass.h"
#include "geometry/look_angles.h"
#include "geometry/satellite_catalogue.h"
#include "listing/number_rendering.h"

extern char** environ;

namespace kivron {
namespace {

// What the test assumes of the fonts, independently of the layout: every face the chart
// names advances at most 0.61 em per character, and a line's glyphs stay within 0.8 em
// above the baseline and 0.25 em below it.
constexpr double kCharWidthEm = 0.61;
constexpr double kAscentEm = 0.8;
constexpr double kDescentEm = 0.25;
constexpr double kPageWidth = 2794;
constexpr double kPageHeight = 2100;
constexpr double kDegree = 3.14159265358979323846 / 180;
// Coordinates are written to a tenth of a user unit: a position computed from the written
// centre and radius may differ from the written one by three half-tenths.
constexpr double kWritten = 0.16;

SiteLocation siteAt(std::string_view place, std::string_view region, std::string_view latitudeText,
                    std::string_view longitudeText) {
  SiteLocation site;
  site.placeName = Text(place);
  site.regionName = Text(region);
  site.latitudeText = Text(latitudeText);
  site.latitude = storeSingle(textToNumber(latitudeText).value);
  site.longitude = storeSingle(textToNumber(longitudeText).value);
  if (site.longitude < 0) site.longitude = storeSingle(Extended{site.longitude} + 360);
  return site;
}

// The satellites listed for a site, the alignment point not counted.
int listedSatellites(float latitude, float longitude, std::string_view latitudeText) {
  CatalogueReader reader;
  int listed = 0;
  for (std::size_t entry = 1; entry < kCatalogueEntryCount; ++entry) {
    CatalogueEntry read = reader.readEntry();
    if (entry == 1) continue;
    float siteLatitude = latitude;
    if (evaluateEntry(siteLatitude, longitude, latitudeText, read).outcome ==
        EntryOutcome::Listed) {
      ++listed;
    }
  }
  return listed;
}

// A high-latitude site that sees exactly two satellites, found by scanning: near 81 degrees
// only the satellites closest to the site's meridian clear the horizon.
SiteLocation twoSatelliteSite() {
  for (int tenths = 800; tenths <= 812; ++tenths) {
    for (int halfDegrees = 0; halfDegrees < 720; ++halfDegrees) {
      const std::string latitude = std::to_string(tenths / 10) + "." + std::to_string(tenths % 10);
      const std::string longitude = std::to_string(halfDegrees / 2) + (halfDegrees % 2 ? ".5" : "");
      SiteLocation site = siteAt("POLAR STATION", "", latitude, longitude);
      if (listedSatellites(site.latitude, site.longitude, site.latitudeText) == 2) return site;
    }
  }
  ADD_FAILURE() << "no site with two satellites";
  return {};
}

struct Box {
  double left, top, right, bottom;
  std::string what;
};

bool overlap(const Box& a, const Box& b) {
  return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

bool boxMeetsCircle(const Box& box, double cx, double cy, double r) {
  const double nx = std::clamp(cx, box.left, box.right);
  const double ny = std::clamp(cy, box.top, box.bottom);
  return std::hypot(nx - cx, ny - cy) < r;
}

std::size_t codePoints(std::string_view utf8) {
  std::size_t count = 0;
  for (const char c : utf8) count += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return count;
}

// The box a text element's glyphs can cover, from its declared size and anchor.
Box boxOf(const pugi::xml_node& text) {
  const double x = text.attribute("x").as_double();
  const double y = text.attribute("y").as_double();
  const double size = text.attribute("font-size").as_double();
  const std::string anchor = text.attribute("text-anchor").as_string("start");
  const std::string content = text.child_value();
  const double width = static_cast<double>(codePoints(content)) * kCharWidthEm * size;
  const double left = anchor == "end" ? x - width : anchor == "middle" ? x - width / 2 : x;
  return {left, y - kAscentEm * size, left + width, y + kDescentEm * size, content};
}

struct Dot {
  double x, y, r;
};

// The chart of one site, read back through the XML parser.
struct ParsedChart {
  explicit ParsedChart(const SkyChartInput& chartInput) : input(chartInput) {
    svg = renderSkyChart(input);
    const pugi::xml_parse_result result = document.load_string(svg.c_str());
    EXPECT_TRUE(result) << result.description() << " at " << result.offset;
    root = document.child("svg");
    const pugi::xml_node horizon = root.find_child_by_attribute("circle", "id", "horizon");
    cx = horizon.attribute("cx").as_double();
    cy = horizon.attribute("cy").as_double();
    r = horizon.attribute("r").as_double();
    for (const pugi::xpath_node& node : document.select_nodes("//text")) {
      boxes.push_back(boxOf(node.node()));
    }
    for (const pugi::xpath_node& node : document.select_nodes("//circle[@class='satellite']")) {
      const pugi::xml_node c = node.node();
      dots[c.attribute("id").as_string()] = {c.attribute("cx").as_double(),
                                             c.attribute("cy").as_double(),
                                             c.attribute("r").as_double()};
    }
  }

  // Where the chart must put a direction of the sky.
  void expected(double azimuth, double elevation, double& x, double& y) const {
    const double distance = r * (90 - elevation) / 90;
    x = cx + distance * std::sin(azimuth * kDegree);
    y = cy - distance * std::cos(azimuth * kDegree);
  }

  std::vector<std::string> labelTexts(const std::string& id) const {
    std::vector<std::string> texts;
    const pugi::xpath_node group = document.select_node(("//g[@id='label-" + id + "']").c_str());
    for (const pugi::xml_node text : group.node().children("text")) {
      texts.emplace_back(text.child_value());
    }
    return texts;
  }

  SkyChartInput input;
  std::string svg;
  pugi::xml_document document;
  pugi::xml_node root;
  double cx = 0, cy = 0, r = 0;
  std::vector<Box> boxes;
  std::map<std::string, Dot> dots;
};

std::string trimmedMask(std::string_view mask, float value) {
  std::string text(renderMasked(mask, value).view());
  return text.substr(text.find_first_not_of(' '));
}

// Every geometric promise of the chart, for whatever site it shows.
void checkGeometry(const ParsedChart& chart) {
  ASSERT_GT(chart.r, 0);
  // Each satellite's dot stands where its azimuth and elevation put it, and its label shows
  // its label and the listing's figures.
  ASSERT_EQ(chart.dots.size(), chart.input.satellites.size());
  for (const SkyChartSatellite& satellite : chart.input.satellites) {
    const std::string id = std::to_string(satellite.entryNumber);
    SCOPED_TRACE(satellite.label);
    ASSERT_EQ(chart.dots.count("sat-" + id), 1u);
    const Dot& dot = chart.dots.at("sat-" + id);
    double x = 0, y = 0;
    chart.expected(satellite.azimuth, satellite.elevation, x, y);
    EXPECT_NEAR(dot.x, x, kWritten);
    EXPECT_NEAR(dot.y, y, kWritten);
    const std::vector<std::string> texts = chart.labelTexts(id);
    ASSERT_GE(texts.size(), 3u);
    // A label longer than the listing's 16 columns is cut, its last character shown as "~".
    EXPECT_EQ(texts[0],
              satellite.label.size() <= 16 ? satellite.label : satellite.label.substr(0, 15) + "~");
    EXPECT_EQ(texts[1], trimmedMask("###.#", satellite.azimuth));
    EXPECT_EQ(texts[2], trimmedMask("##.#", satellite.elevation));
    // The leader line runs from the dot to the label.
    const pugi::xpath_node leader =
        chart.document.select_node(("//line[@id='leader-" + id + "']").c_str());
    ASSERT_TRUE(leader);
    EXPECT_NEAR(leader.node().attribute("x1").as_double(), dot.x, 0.051);
    EXPECT_NEAR(leader.node().attribute("y1").as_double(), dot.y, 0.051);
    const Box name =
        boxOf(chart.document.select_node(("//g[@id='label-" + id + "']/text").c_str()).node());
    const double endY = leader.node().attribute("y2").as_double();
    EXPECT_GT(endY, name.top);
    EXPECT_LT(endY, name.bottom);
  }
  // The arc runs from rim to rim, and every dot lies on it.
  const pugi::xpath_node arc = chart.document.select_node("//polyline[@id='arc']");
  if (!chart.input.arc.empty()) {
    ASSERT_TRUE(arc);
    std::istringstream points(arc.node().attribute("points").as_string());
    std::vector<std::pair<double, double>> vertices;
    double x = 0, y = 0;
    char comma = 0;
    while (points >> x >> comma >> y) vertices.emplace_back(x, y);
    ASSERT_GE(vertices.size(), 2u);
    for (const auto& end : {vertices.front(), vertices.back()}) {
      EXPECT_NEAR(std::hypot(end.first - chart.cx, end.second - chart.cy), chart.r, 0.2);
    }
    for (const auto& [id, dot] : chart.dots) {
      double nearest = 1e9;
      for (std::size_t i = 1; i < vertices.size(); ++i) {
        const auto [ax, ay] = vertices[i - 1];
        const auto [bx, by] = vertices[i];
        const double length2 = (bx - ax) * (bx - ax) + (by - ay) * (by - ay);
        const double t =
            length2 == 0
                ? 0
                : std::clamp(((dot.x - ax) * (bx - ax) + (dot.y - ay) * (by - ay)) / length2, 0.0,
                             1.0);
        nearest =
            std::min(nearest, std::hypot(ax + t * (bx - ax) - dot.x, ay + t * (by - ay) - dot.y));
      }
      EXPECT_LT(nearest, 0.5) << id << " is off the arc";
    }
  }
  // No two texts overlap, none covers a dot, and all stay on the page.
  for (std::size_t i = 0; i < chart.boxes.size(); ++i) {
    const Box& a = chart.boxes[i];
    EXPECT_TRUE(a.left >= 0 && a.top >= 0 && a.right <= kPageWidth && a.bottom <= kPageHeight)
        << a.what << " leaves the page";
    for (std::size_t j = i + 1; j < chart.boxes.size(); ++j) {
      EXPECT_FALSE(overlap(a, chart.boxes[j])) << a.what << " overlaps " << chart.boxes[j].what;
    }
    for (const auto& [id, dot] : chart.dots) {
      EXPECT_FALSE(boxMeetsCircle(a, dot.x, dot.y, dot.r)) << a.what << " covers " << id;
    }
  }
}

struct SiteCase {
  const char* name;
  SiteLocation site;
  std::size_t satellites;  // listed, the alignment point not counted
};

TEST(SkyChart, DotsSitOnTheirLookAnglesAndLabelsNeverOverlap) {
  const SiteCase cases[] = {
      {"northern", siteAt("PARIS", "TEXAS", "33.7", "95.5"), 45},
      {"southern", siteAt("SYDNEY", "NEW SOUTH WALES", "-33.9", "-151.2"), 0},
      {"equatorial", siteAt("QUITO", "ECUADOR", "0", "78.5"), 0},
      {"two satellites", twoSatelliteSite(), 2},
  };
  for (const SiteCase& c : cases) {
    SCOPED_TRACE(c.name);
    const SkyChartInput input = skyChartOf(c.site);
    if (c.satellites > 0) {
      EXPECT_EQ(input.satellites.size(), c.satellites);
    }
    EXPECT_FALSE(input.satellites.empty());
    ASSERT_TRUE(input.alignmentPoint);
    checkGeometry(ParsedChart(input));
  }
}

TEST(SkyChart, ShowsTheListingsFiguresForParisTexas) {
  const ParsedChart chart(skyChartOf(siteAt("PARIS", "TEXAS", "33.7", "95.5")));
  // The rows of the README's listing: entries 32 and 41, and the alignment point.
  EXPECT_EQ(chart.labelTexts("32"), (std::vector<std::string>{"*GALAXY III", "176.4", "50.8"}));
  EXPECT_EQ(chart.labelTexts("41"), (std::vector<std::string>{"ANIK C-1 (KU)", "200.6", "48.8"}));
  EXPECT_EQ(chart.labelTexts("alignment"), (std::vector<std::string>{"Alignment Point", "180.0"}));
  // The two starred satellites stand out: a larger dot and a bold label.
  for (const char* id : {"32", "35"}) {
    SCOPED_TRACE(id);
    EXPECT_GT(chart.dots.at(std::string("sat-") + id).r, chart.dots.at("sat-33").r);
    const pugi::xpath_node name =
        chart.document.select_node((std::string("//g[@id='label-") + id + "']/text").c_str());
    EXPECT_STREQ(name.node().attribute("font-weight").as_string(), "bold");
  }
  // The alignment point is marked on the rim, due south.
  const pugi::xpath_node mark = chart.document.select_node("//g[@id='alignment-point']/polygon");
  ASSERT_TRUE(mark);
  std::istringstream points(mark.node().attribute("points").as_string());
  double tipX = 0, tipY = 0;
  char comma = 0;
  points >> tipX >> comma >> tipY;
  EXPECT_NEAR(tipX, chart.cx, 0.051);
  EXPECT_NEAR(tipY - chart.cy, chart.r + 2, 0.051);
  // The title names the site and its figures as the listing's heading does.
  std::vector<std::string> texts;
  for (const Box& box : chart.boxes) texts.push_back(box.what);
  EXPECT_NE(std::find(texts.begin(), texts.end(), "PARIS, TEXAS"), texts.end());
  EXPECT_NE(std::find(texts.begin(), texts.end(),
                      "LATITUDE 33.7   LONGITUDE 95.5 WEST   ANTENNA DECLINATION 5.5 DEGREES"),
            texts.end());
}

TEST(SkyChart, IsPlainSvgWithTheSameBytesEveryTime) {
  const SkyChartInput input = skyChartOf(siteAt("PARIS", "TEXAS", "33.7", "95.5"));
  const ParsedChart chart(input);
  EXPECT_EQ(renderSkyChart(input), chart.svg);
  EXPECT_STREQ(chart.root.attribute("version").as_string(), "1.1");
  EXPECT_STREQ(chart.root.attribute("xmlns").as_string(), "http://www.w3.org/2000/svg");
  EXPECT_STREQ(chart.root.attribute("width").as_string(), "279.4mm");
  EXPECT_STREQ(chart.root.attribute("height").as_string(), "210mm");
  // Only drawing elements: no script, no style sheet, no image, no link to anything outside.
  const std::set<std::string> drawing = {"svg",    "title",   "rect",     "g",   "line",
                                         "circle", "polygon", "polyline", "text"};
  for (const pugi::xpath_node& node : chart.document.select_nodes("//*")) {
    EXPECT_EQ(drawing.count(node.node().name()), 1u) << node.node().name();
    for (const pugi::xml_attribute attribute : node.node().attributes()) {
      const std::string name = attribute.name();
      EXPECT_EQ(name.find("href"), std::string::npos);
      EXPECT_EQ(std::string(attribute.value()).find("url("), std::string::npos) << name;
      EXPECT_NE(name.substr(0, 2), "on") << name;
    }
  }
}

TEST(SkyChart, WritesPcTextsAsEscapedUtf8) {
  // "AT&T <LAB>" and a PC e-acute (code 130) in the region.
  SkyChartInput input = skyChartOf(siteAt("AT&T <LAB>", "CAF\x82", "40", "76.5"));
  const ParsedChart chart(input);
  const pugi::xpath_node title = chart.document.select_node("/svg/title");
  EXPECT_STREQ(title.node().child_value(),
               "TESSAROVIACAST SATELLITE ANTENNA ALIGNMENT CHART: AT&T <LAB>, CAF\u00e9");
}

TEST(SkyChart, CarriesTheAidsWhenGiven) {
  SkyChartInput input = skyChartOf(siteAt("PARIS", "TEXAS", "33.7", "95.5"));
  input.dateText = "2026-12-24";
  input.magneticDeclination = 3.24f;
  input.alignmentPoint->compassBearing = 176.76f;
  for (SkyChartSatellite& satellite : input.satellites) {
    satellite.compassBearing =
        storeSingle(std::fmod(static_cast<double>(satellite.azimuth) - 3.24 + 360, 360.0));
  }
  const ParsedChart chart(input);
  checkGeometry(chart);
  EXPECT_EQ(chart.labelTexts("32"),
            (std::vector<std::string>{"*GALAXY III", "176.4", "50.8", "173.2"}));
  EXPECT_EQ(chart.labelTexts("alignment"),
            (std::vector<std::string>{"Alignment Point", "180.0", "176.8"}));
  std::vector<std::string> texts;
  for (const Box& box : chart.boxes) texts.push_back(box.what);
  EXPECT_NE(std::find(texts.begin(), texts.end(), "2026-12-24"), texts.end());
  EXPECT_NE(std::find(texts.begin(), texts.end(), "MAGNETIC DECLINATION 3.2 DEGREES EAST"),
            texts.end());
  // The magnetic-north arrow is turned east of the true one by the declination.
  const pugi::xpath_node lines = chart.document.select_node("//g[@id='magnetic-north']/line[2]");
  ASSERT_TRUE(lines);
  const pugi::xml_node arrow = lines.node();
  const double dx = arrow.attribute("x2").as_double() - arrow.attribute("x1").as_double();
  const double dy = arrow.attribute("y1").as_double() - arrow.attribute("y2").as_double();
  EXPECT_NEAR(std::atan2(dx, dy) / kDegree, 3.24, 0.1);
}

TEST(SkyChart, ManyLabelsStillFitTheColumns) {
  // More satellites than one column holds, all on the eastern side of a northern sky.
  SkyChartInput input;
  input.placeName = "CROWDED";
  for (int i = 0; i < 150; ++i) {
    input.satellites.push_back({i + 2,
                                "SAT " + std::to_string(i),
                                static_cast<float>(10 + i),
                                static_cast<float>(95 + i * 0.5),
                                static_cast<float>(i % 50),
                                {},
                                {},
                                {}});
  }
  checkGeometry(ParsedChart(input));
}

TEST(SkyChart, LongTextsStayOnThePage) {
  // An answer may hold 255 characters, a label of one's own catalogue more than 15: the place
  // line shrinks, then is cut; a label is cut to the listing's 16 columns, its last one "~".
  for (const std::size_t placeLength : {std::size_t{60}, std::size_t{100}, std::size_t{255}}) {
    SCOPED_TRACE(placeLength);
    SkyChartInput input = skyChartOf(siteAt(std::string(placeLength, 'W'), "", "33.7", "95.5"));
    input.satellites.front().label = "A LABEL OF THIRTY CHARACTERS!!";
    input.dateText = "2026-12-24";
    input.magneticDeclination = -12.5f;
    const ParsedChart chart(input);
    checkGeometry(chart);
  }
}

// Without a magnetic declination the chart says why, beside the site's figures, however long
// they are: smaller when the room is short, never over them.
TEST(SkyChart, SaysWhyThereIsNoCompass) {
  for (const char* longitude : {"95.5", "95.123456", "-151.123456"}) {
    SCOPED_TRACE(longitude);
    SkyChartInput input = skyChartOf(siteAt("PARIS", "TEXAS", "-33.912345", longitude));
    input.dateText = "2031-06-01";
    input.compassNote = "NONE: 2031-06-01 IS OUTSIDE THE MODEL'S YEARS 2025 TO 2030";
    const ParsedChart chart(input);
    checkGeometry(chart);
    EXPECT_TRUE(chart.document.select_node(
        "//text[text()=\"MAGNETIC DECLINATION NONE: 2031-06-01 IS OUTSIDE THE MODEL'S YEARS "
        "2025 TO 2030\"]"));
    EXPECT_FALSE(chart.document.select_node("//g[@id='magnetic-north']"));
  }
}

// With the polar mount, each label ends with its motor angle (and, for an offset dish, the
// elevation on its scale), and the mount's settings stand on their own line above the
// legend: for a few labels and for crowded columns, with and without an offset, nothing
// overlapping, the sky clear of the mount's line.
TEST(SkyChart, CarriesTheMountWhenGiven) {
  constexpr std::string_view kMount =
      "MOUNT: POLAR AXIS 33.7 DEGREES ABOVE THE NORTH HORIZON, DECLINATION 5.5; MOTOR: DEGREES "
      "EAST OR WEST FROM THE SOUTH POSITION";
  constexpr std::string_view kScale =
      "; DISH SCALE: ELEVATION TO SET ON THE MOUNT OF A DISH WITH A 22.0 DEGREE OFFSET";
  struct Case {
    const char* name;
    SiteLocation site;
    bool offset;
    bool crowded;
  };
  const Case cases[] = {
      {"northern", siteAt("PARIS", "TEXAS", "33.7", "95.5"), false, false},
      {"northern, offset", siteAt("PARIS", "TEXAS", "33.7", "95.5"), true, false},
      {"southern, offset", siteAt("SYDNEY", "NEW SOUTH WALES", "-33.9", "-151.2"), true, false},
      {"crowded, offset", siteAt("PARIS", "TEXAS", "33.7", "95.5"), true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SkyChartInput input = skyChartOf(c.site);
    if (c.crowded) {
      input.arc.clear();  // the crowd is not on it
      for (int i = 0; i < 100; ++i) {
        input.satellites.push_back({200 + i,
                                    "CROWD " + std::to_string(i),
                                    static_cast<float>(10 + i),
                                    static_cast<float>(95 + i),
                                    static_cast<float>(i % 40),
                                    {},
                                    {},
                                    {}});
      }
    }
    input.dateText = "2026-12-24";
    input.magneticDeclination = 3.24f;
    input.mountNote = std::string(kMount) + std::string(c.offset ? kScale : "");
    input.alignmentPoint->compassBearing = 176.8f;
    input.alignmentPoint->motorAngle = 0.0;
    if (c.offset) input.alignmentPoint->dishScaleElevation = 28.8;
    for (SkyChartSatellite& satellite : input.satellites) {
      satellite.compassBearing = satellite.azimuth;
      satellite.motorAngle = -123.45;  // the widest, "123.5W"
      if (c.offset) satellite.dishScaleElevation = -21.6;
    }
    const ParsedChart chart(input);
    checkGeometry(chart);
    const std::vector<std::string> alignment = chart.labelTexts("alignment");
    ASSERT_EQ(alignment.size(), c.offset ? 5u : 4u);  // no elevation
    EXPECT_EQ(alignment[3], "0.0");
    const std::vector<std::string> first =
        chart.labelTexts(std::to_string(input.satellites.front().entryNumber));
    ASSERT_GE(first.size(), 5u);
    EXPECT_EQ(first[4], "123.5W");
    EXPECT_EQ(first.size(), c.offset ? 6u : 5u);
    if (c.offset) {
      EXPECT_EQ(first[5], "-21.6");
    }
    std::vector<std::string> headings;
    for (const pugi::xpath_node& node :
         chart.document.select_nodes("(//g[@class='column-heading'])[1]/text")) {
      headings.emplace_back(node.node().child_value());
    }
    EXPECT_EQ(headings.back(), c.offset ? "SCALE" : "MOTOR");

    const pugi::xpath_node mount = chart.document.select_node("//g[@id='mount']/text");
    ASSERT_TRUE(mount);
    EXPECT_EQ(mount.node().child_value(), *input.mountNote);
    const Box line = boxOf(mount.node());
    // Below the sky (the rim's "S" and the legend are texts: checkGeometry keeps them apart).
    EXPECT_GT(line.top, chart.cy + chart.r);
    EXPECT_LE(line.right, kPageWidth);
  }
  // Without the mount nothing of it shows.
  const ParsedChart plain(skyChartOf(siteAt("PARIS", "TEXAS", "33.7", "95.5")));
  EXPECT_FALSE(plain.document.select_node("//g[@id='mount']"));
  EXPECT_EQ(plain.labelTexts("32").size(), 3u);
}

TEST(SkyChart, SaysSoWhenNothingIsAboveTheHorizon) {
  const SkyChartInput input = skyChartOf(siteAt("NORTH POLE", "", "85", "0"));
  EXPECT_FALSE(input.alignmentPoint);
  EXPECT_TRUE(input.arc.empty());
  const ParsedChart chart(input);
  checkGeometry(chart);
  EXPECT_TRUE(chart.document.select_node("//text[text()='NO SATELLITE IS ABOVE THE HORIZON']"));
}

// ---- A real renderer -------------------------------------------------------------------

std::string findProgram(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::istringstream folders(path ? path : "");
  std::string folder;
  while (std::getline(folders, folder, ':')) {
    std::string candidate = folder;
    candidate += '/';
    candidate += name;
    if (access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  return {};
}

std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(SkyChart, RendersWithoutWarningsInARealRenderer) {
  const std::string renderer = findProgram("rsvg-convert");
  if (renderer.empty()) GTEST_SKIP() << "rsvg-convert not found (librsvg2-bin)";
  char folderTemplate[] = "/tmp/kivron-sky-XXXXXX";
  ASSERT_NE(mkdtemp(folderTemplate), nullptr);
  const std::string folder = folderTemplate;
  const std::string svgPath = folder + "/chart.svg";
  const std::string pngPath = folder + "/chart.png";
  const std::string errorPath = folder + "/stderr.txt";
  std::ofstream(svgPath, std::ios::binary)
      << renderSkyChart(skyChartOf(siteAt("PARIS", "TEXAS", "33.7", "95.5")));

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 2, errorPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0600);
  std::vector<std::string> arguments = {renderer, "--dpi-x", "150",   "--dpi-y",
                                        "150",    "-o",      pngPath, svgPath};
  std::vector<char*> argv;
  argv.reserve(arguments.size() + 1);
  for (std::string& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);
  pid_t child = 0;
  ASSERT_EQ(posix_spawn(&child, renderer.c_str(), &actions, nullptr, argv.data(), environ), 0);
  posix_spawn_file_actions_destroy(&actions);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_EQ(readFile(errorPath), "");
  const std::string png = readFile(pngPath);
  ASSERT_GT(png.size(), 24u);
  EXPECT_EQ(png.substr(0, 8), "\x89PNG\r\n\x1a\n");
  // 279.4 by 210 mm at 150 dots per inch, rounded either way.
  const auto bigEndian = [&png](std::size_t at) {
    return (static_cast<unsigned char>(png[at]) << 24) |
           (static_cast<unsigned char>(png[at + 1]) << 16) |
           (static_cast<unsigned char>(png[at + 2]) << 8) | static_cast<unsigned char>(png[at + 3]);
  };
  EXPECT_NEAR(bigEndian(16), 1650, 1);
  EXPECT_NEAR(bigEndian(20), 1240, 1);
  for (const std::string& path : {svgPath, pngPath, errorPath}) std::remove(path.c_str());
  rmdir(folder.c_str());
}

}  // namespace
}  // namespace kivron
