#include "listing/sky_chart.h"

#include <cmath>
#include <cstddef>
#include <string_view>

#include "geometry/sky_direction.h"
#include "listing/number_rendering.h"
#include "listing/pointing_aids_listing.h"
#include "listing/sky_chart_labels.h"
#include "listing/sky_chart_layout.h"
#include "listing/svg_writer.h"

// The sky chart drawn part by part: the title band, the sky (its grid, the arc, the marks,
// the dots and the leader lines), the label columns and the legend. The page's measures are
// in sky_chart_layout, the labels' places in sky_chart_labels, the SVG in svg_writer.
namespace kivron {
namespace {

using namespace sky_chart;
using namespace svg;

// Around the horizon circle: ticks every 10 degrees, longer every 30.
constexpr double kShortTick = 14;
constexpr double kLongTick = 26;

// Line widths: the horizon and the arc bold, the ticks firm, the grid and leaders fine.
constexpr double kHorizonStroke = 5;
constexpr double kArcStroke = 5;
constexpr double kTickStroke = 3;
constexpr double kGridStroke = 2;
constexpr double kLeaderStroke = 1.8;  // 0.18 mm: visible on paper, lighter than any text

// The grid: azimuth ticks every 10 degrees, labels and spokes every 30, rings every 30.
constexpr int kTickStep = 10;
constexpr int kLabelStep = 30;
constexpr double kBesideSpoke = 8;  // an elevation label starts this far right of its spoke
constexpr double kBackingPad = 8;   // the white behind a rim label reaches this far past it

// The compass of the pointing aids, at the right of the title band.
constexpr double kCompassRadius = 60;
constexpr double kCompassTop = kMargin + 25;  // room above it for its "N"
constexpr double kCompassGap = 40;            // between the compass and the words beside it
constexpr double kCompassHead = 20;           // length of the magnetic arrow's head
constexpr double kCompassSpread = 22;         // degrees between the head's sides and the shaft
constexpr double kTitleToAidsGap = 60;        // the place line stops this far short of the aids

// The legend: a symbol, a small gap, its words, three characters to the next symbol.
constexpr double kLegendSymbolGap = 10;
constexpr double kLegendItemGapChars = 3;
constexpr double kLegendLineLength = 50;

// Dots and marks.
constexpr double kDotRadius = 9;
constexpr double kStarredDotRadius = 14;
constexpr double kAlignmentMarkHalfWidth = 13;
constexpr double kAlignmentMarkGap = 2;  // between the rim and the mark's tip

// Colours: dark enough to survive a grey-scale printer.
constexpr std::string_view kInk = "#1a1a1a";
constexpr std::string_view kGrid = "#b8b8b8";
constexpr std::string_view kArcColour = "#2060b0";
constexpr std::string_view kStarColour = "#c01818";
constexpr std::string_view kLeaderColour = "#8c8c8c";
constexpr std::string_view kAlignmentColour = "#107030";
constexpr std::string_view kHeadingColour = "#555555";
constexpr std::string_view kRingLabelColour = "#707070";
constexpr std::string_view kPaper = "#ffffff";
// The document's fill is kInk; a text in it says no colour of its own.
constexpr std::string_view kTextInk = {};

// Outlines: a white one parts neighbouring dots, a dark one rings the starred dots.
constexpr double kDotOutline = 2;
constexpr double kStarredDotOutline = 2.5;

// A chart of the built-in catalogue takes about 35 kB; reserving that spares regrowing.
constexpr std::size_t kTypicalSize = std::size_t{48} * 1024;

constexpr std::string_view kChartName = "TESSAROVIACAST SATELLITE ANTENNA ALIGNMENT CHART";
constexpr std::string_view kNothingAbove = "NO SATELLITE IS ABOVE THE HORIZON";

bool isStarred(const Text& label) {
  return !label.empty() && label.front() == '*';
}

void appendSkyGrid(std::string& out, const Chart& chart, double ringLabelAzimuth) {
  out += "<g fill=\"none\" stroke=\"";
  out += kGrid;
  out += "\" stroke-width=\"";
  appendNumber(out, kGridStroke);
  out += "\">\n";
  for (int azimuth = 0; azimuth < 360; azimuth += kLabelStep) {
    appendLine(out, chart.centre, chart.at(azimuth, 0), kGrid, kGridStroke);
  }
  for (const int elevation : {30, 60}) {
    appendCircle(out, chart.centre, chart.radius * (90 - elevation) / 90, "");
  }
  out += "</g>\n";

  appendCircle(out, chart.centre, chart.radius,
               "id=\"horizon\" " + paint("none", kInk, kHorizonStroke));
  for (int azimuth = 0; azimuth < 360; azimuth += kTickStep) {
    const double length = azimuth % kLabelStep == 0 ? kLongTick : kShortTick;
    appendLine(out, chart.beyondRim(azimuth, 0), chart.beyondRim(azimuth, length), kInk,
               kTickStroke);
  }
  // The elevations, written beside the spoke that points away from the arc: 0, 30 and 60
  // just inside their rings, 90 a little out from the centre.
  const double inward = ringLabelAzimuth < 90 || ringLabelAzimuth > 270 ? 1 : -1;
  for (const int elevation : {0, 30, 60, 90}) {
    const Point on = chart.at(ringLabelAzimuth, elevation);
    const double shift = elevation == 90 ? -1.4 * kRingFontSize : 0.9 * kRingFontSize;
    appendTextElement(out, on.x + kBesideSpoke, baselineFor(on.y + inward * shift, kRingFontSize),
                      {kRingFontSize, Anchor::Start, false, kRingLabelColour},
                      std::to_string(elevation) + "\u00B0");
  }
}

// The azimuth labels every 30 degrees beyond the ticks, each centred on its direction and
// backed with white so that leader lines passing behind it do not blur it.
void appendRimLabels(std::string& out, const Chart& chart) {
  static constexpr std::string_view kCardinal[] = {"N", "E", "S", "W"};
  for (int azimuth = 0; azimuth < 360; azimuth += kLabelStep) {
    const Point middle = chart.beyondRim(azimuth, kRimLabelRadius);
    const bool cardinal = azimuth % 90 == 0;
    const std::string text =
        cardinal ? std::string(kCardinal[azimuth / 90]) : std::to_string(azimuth) + "\u00B0";
    const double width = (cardinal ? 1 : 4) * kCharWidthEm * kRimFontSize + 2 * kBackingPad;
    const double height = (kAscentEm + kDescentEm) * kRimFontSize;
    appendRect(out, {middle.x - width / 2, middle.y - height / 2}, width, height, paint(kPaper));
    appendTextElement(out, middle.x, baselineFor(middle.y, kRimFontSize),
                      {kRimFontSize, Anchor::Middle, cardinal, kTextInk}, text);
  }
}

std::vector<Point> alignmentMark(const Chart& chart, double azimuth) {
  const Point tip = chart.beyondRim(azimuth, kAlignmentMarkGap);
  const Point base = chart.beyondRim(azimuth, kAlignmentMarkLength);
  const double across = azimuth * kDegree;
  const double dx = std::cos(across) * kAlignmentMarkHalfWidth;
  const double dy = std::sin(across) * kAlignmentMarkHalfWidth;
  return {tip, {base.x + dx, base.y + dy}, {base.x - dx, base.y - dy}};
}

void appendLabelColumn(std::string& out, const std::vector<ChartLabel*>& column,
                       const Layout& layout, double left) {
  if (column.empty()) return;
  const double size = layout.labelSize;
  const double cell = kCharWidthEm * size;
  const LabelFields& fields = layout.fields;
  // The headings stand on the line above the column's first label.
  const double baseline = baselineFor(column.front()->middle - pitchOf(size), size);
  out += "<g class=\"column-heading\">\n";
  const TextStyle heading{size, Anchor::Start, true, kHeadingColour};
  appendTextElement(out, left, baseline, heading, "SATELLITE");
  TextStyle right = heading;
  right.anchor = Anchor::End;
  appendTextElement(out, left + fields.azimuthEnd() * cell, baseline, right, "AZ");
  appendTextElement(out, left + fields.elevationEnd() * cell, baseline, right, "EL");
  if (fields.compass)
    appendTextElement(out, left + fields.compassEnd() * cell, baseline, right, "MAG");
  if (fields.mount)
    appendTextElement(out, left + fields.motorEnd() * cell, baseline, right, "MOTOR");
  if (fields.scale)
    appendTextElement(out, left + fields.scaleEnd() * cell, baseline, right, "SCALE");
  out += "</g>\n";

  for (const ChartLabel* label : column) {
    out += "<g id=\"label-";
    out += label->id;
    out += "\">\n";
    const double y = baselineFor(label->middle, size);
    const std::string_view fill = label->starred     ? kStarColour
                                  : label->alignment ? kAlignmentColour
                                                     : kTextInk;
    const TextStyle name{size, Anchor::Start, label->starred || label->alignment, fill};
    TextStyle number = name;
    number.anchor = Anchor::End;
    appendTextElement(out, left, y, name, label->name, true);
    appendTextElement(out, left + fields.azimuthEnd() * cell, y, number, label->azimuth);
    if (!label->elevation.empty()) {
      appendTextElement(out, left + fields.elevationEnd() * cell, y, number, label->elevation);
    }
    if (!label->compass.empty()) {
      appendTextElement(out, left + fields.compassEnd() * cell, y, number, label->compass);
    }
    if (fields.mount && !label->motor.empty()) {
      appendTextElement(out, left + fields.motorEnd() * cell, y, number, label->motor);
    }
    if (fields.scale && !label->scale.empty()) {
      appendTextElement(out, left + fields.scaleEnd() * cell, y, number, label->scale);
    }
    out += "</g>\n";
  }
}

void appendLeaders(std::string& out, const std::vector<ChartLabel*>& column, double edge) {
  for (const ChartLabel* label : column) {
    std::string id = " id=\"leader-" + label->id + "\"";
    appendLine(out, label->target, {edge, label->middle}, kLeaderColour, kLeaderStroke, id);
  }
}

std::string siteFigures(const SkyChartInput& input) {
  std::string figures = "LATITUDE ";
  figures += trimmed(renderFree(input.latitude).view());
  figures += "   LONGITUDE ";
  figures += trimmed(renderFree(input.longitude).view());
  figures += " WEST";
  if (input.antennaDeclination) {
    figures += "   ANTENNA DECLINATION ";
    figures += trimmed(renderMasked(kAngleField, *input.antennaDeclination).view());
    figures += " DEGREES";
  }
  return figures;
}

// The date, the magnetic declination in words and a small compass at the right of the
// title band: true north straight up, magnetic north the red arrow turned by the
// declination. The words stand on the lines of the chart's name and of the site's figures;
// gives the left end of what stands on the line between them, the place line (the compass,
// or the right margin without one).
double appendAids(std::string& out, const SkyChartInput& input) {
  const Point centre{kPageWidth - kMargin - kCompassRadius, kCompassTop + kCompassRadius};
  const double textEnd =
      input.magneticDeclination ? centre.x - kCompassRadius - kCompassGap : kPageWidth - kMargin;
  const auto words = [&](double baseline, std::string_view text, bool pcText,
                         std::string_view fill) {
    appendTextElement(out, textEnd, baseline, {kHeadingFontSize, Anchor::End, false, fill}, text,
                      pcText);
  };
  if (input.dateText) words(kChartNameBaseline, *input.dateText, true, kTextInk);
  // Beside the site's figures, in the room they leave, smaller if need be.
  const double figuresEnd =
      kMargin + static_cast<double>(siteFigures(input).size()) * kCharWidthEm * kHeadingFontSize;
  if (!input.magneticDeclination && input.compassNote) {
    const FittedText note =
        fitted("MAGNETIC DECLINATION " + *input.compassNote, textEnd - figuresEnd - kTitleToAidsGap,
               kHeadingFontSize, kSmallestLabelFontSize);
    appendTextElement(out, textEnd, kFiguresBaseline, {note.size, Anchor::End, false, kTextInk},
                      note.text);
  }
  if (input.magneticDeclination) {
    const float declination = *input.magneticDeclination;
    std::string text = "MAGNETIC DECLINATION ";
    if (input.compassNote) {
      text += *input.compassNote;  // the text form's words
    } else {
      text += azimuthText(std::fabs(declination));
      text += declination < 0 ? " DEGREES WEST" : " DEGREES EAST";
    }
    const FittedText fit = fitted(text, textEnd - figuresEnd - kTitleToAidsGap, kHeadingFontSize,
                                  kSmallestLabelFontSize);
    appendTextElement(out, textEnd, kFiguresBaseline, {fit.size, Anchor::End, false, kStarColour},
                      fit.text);

    out += "<g id=\"magnetic-north\">\n";
    appendCircle(out, centre, kCompassRadius, paint("none", kGrid, kGridStroke));
    appendLine(out, centre, {centre.x, centre.y - kCompassRadius}, kInk, 3);
    appendTextElement(out, centre.x, centre.y - kCompassRadius - 6,
                      {kRingFontSize, Anchor::Middle, true, kTextInk}, "N");
    const double turn = declination * kDegree;
    const Point tip{centre.x + kCompassRadius * std::sin(turn),
                    centre.y - kCompassRadius * std::cos(turn)};
    appendLine(out, centre, tip, kStarColour, kTickStroke);
    constexpr double kHead = kCompassHead;
    constexpr double kSpread = kCompassSpread * kDegree;
    appendPolygon(
        out,
        {tip,
         {tip.x - kHead * std::sin(turn - kSpread), tip.y + kHead * std::cos(turn - kSpread)},
         {tip.x - kHead * std::sin(turn + kSpread), tip.y + kHead * std::cos(turn + kSpread)}},
        paint(kStarColour));
    out += "</g>\n";
  }
  return input.magneticDeclination ? centre.x - kCompassRadius : kPageWidth - kMargin;
}

// The polar mount's settings, on a line of their own above the legend, smaller if need be.
void appendMount(std::string& out, const SkyChartInput& input) {
  if (!input.mountNote) return;
  const FittedText line =
      fitted(*input.mountNote, kPageWidth - 2 * kMargin, kLegendFontSize, kSmallestLabelFontSize);
  out += "<g id=\"mount\">\n";
  appendTextElement(out, kMargin, kMountBaseline, {line.size, Anchor::Start, false, kTextInk},
                    line.text);
  out += "</g>\n";
}

// The legend: what the marks mean.
void appendLegend(std::string& out, bool compass) {
  double x = kMargin;
  const double middle = kLegendBaseline - (kAscentEm - kDescentEm) / 2 * kLegendFontSize;
  const double cell = kCharWidthEm * kLegendFontSize;
  const TextStyle words{kLegendFontSize, Anchor::Start, false, kTextInk};
  const auto item = [&](std::string_view text) {
    appendTextElement(out, x, kLegendBaseline, words, text);
    x += (static_cast<double>(text.size()) + kLegendItemGapChars) * cell;
  };
  appendCircle(out, {x + kDotRadius, middle}, kDotRadius, paint(kInk, kPaper, kDotOutline));
  x += 2 * kDotRadius + kLegendSymbolGap;
  item("SATELLITE");
  appendCircle(out, {x + kStarredDotRadius, middle}, kStarredDotRadius,
               paint(kStarColour, kInk, kStarredDotOutline));
  x += 2 * kStarredDotRadius + kLegendSymbolGap;
  item("* CARRIES TESSAROVIACAST");
  appendPolygon(out,
                {{x + kAlignmentMarkHalfWidth, middle + kAlignmentMarkHalfWidth},
                 {x, middle - kAlignmentMarkHalfWidth},
                 {x + 2 * kAlignmentMarkHalfWidth, middle - kAlignmentMarkHalfWidth}},
                paint(kAlignmentColour));
  x += 2 * kAlignmentMarkHalfWidth + kLegendSymbolGap;
  item("ALIGNMENT POINT");
  appendLine(out, {x, middle}, {x + kLegendLineLength, middle}, kArcColour, kArcStroke);
  x += kLegendLineLength + kLegendSymbolGap;
  item("GEOSTATIONARY ARC");
  item(compass ? "AZ, MAG: TRUE AND COMPASS BEARING; EL: ELEVATION; DEGREES"
               : "AZ: BEARING FROM TRUE NORTH; EL: ELEVATION; DEGREES");
}

void appendArc(std::string& out, const Chart& chart, const std::vector<LookAngles>& arc) {
  if (arc.empty()) return;
  std::vector<Point> points;
  points.reserve(arc.size());
  for (const LookAngles& angles : arc) points.push_back(chart.at(angles.azimuth, angles.elevation));
  appendPolyline(
      out, "id=\"arc\" " + paint("none", kArcColour, kArcStroke) + " stroke-linejoin=\"round\"",
      points);
}

// The satellites' dots, the starred ones last, so that they lie on top.
void appendDots(std::string& out, const Chart& chart, const SkyChartInput& input) {
  for (const bool starred : {false, true}) {
    for (const SkyChartSatellite& satellite : input.satellites) {
      if (isStarred(satellite.label) != starred) continue;
      const std::string attributes = "id=\"sat-" + std::to_string(satellite.entryNumber) +
                                     "\" class=\"satellite\" " +
                                     (starred ? paint(kStarColour, kInk, kStarredDotOutline)
                                              : paint(kInk, kPaper, kDotOutline));
      appendCircle(out, chart.at(satellite.azimuth, satellite.elevation),
                   starred ? kStarredDotRadius : kDotRadius, attributes);
    }
  }
}

// The elevations are written beside the spoke that points away from the arc, which the
// alignment point is the middle of.
double ringLabelAzimuth(const SkyChartInput& input) {
  return input.alignmentPoint ? std::fmod(input.alignmentPoint->azimuth + 180.0, 360.0) : 0;
}

// The sky: the grid, the arc, the leader lines, the rim labels over them, the alignment
// mark and the dots; a word at the centre when nothing is above the horizon.
void appendSky(std::string& out, const SkyChartInput& input, const Layout& layout,
               const LabelColumns& columns) {
  const Chart& chart = layout.chart;
  appendSkyGrid(out, chart, ringLabelAzimuth(input));
  appendArc(out, chart, input.arc);
  out += "<g fill=\"none\">\n";
  appendLeaders(out, columns.left, layout.leftColumn + layout.columnWidth + kLeaderGap);
  appendLeaders(out, columns.right, layout.rightColumn - kLeaderGap);
  out += "</g>\n";
  appendRimLabels(out, chart);
  if (input.alignmentPoint) {
    out += "<g id=\"alignment-point\">\n";
    appendPolygon(out, alignmentMark(chart, input.alignmentPoint->azimuth),
                  paint(kAlignmentColour));
    out += "</g>\n";
  }
  appendDots(out, chart, input);
  if (!input.alignmentPoint && input.satellites.empty()) {
    appendTextElement(out, chart.centre.x, baselineFor(chart.centre.y - 60, kHeadingFontSize),
                      {kHeadingFontSize, Anchor::Middle, true, kTextInk}, kNothingAbove);
  }
}

// The place and region, as one text; empty for a site given without a place (the command
// line allows it).
Text placeOf(const SkyChartInput& input) {
  Text place = input.placeName;
  if (!input.regionName.empty()) place += ", " + input.regionName;
  return place;
}

// The document's frame, its title and the white page.
void appendPage(std::string& out, const Text& place) {
  appendDocumentStart(out, {kPageWidth / kUnitsPerMillimetre, kPageHeight / kUnitsPerMillimetre,
                            kPageWidth, kPageHeight, kFontFamily, kInk});
  out += "<title>";
  out += kChartName;
  if (!place.empty()) {
    out += ": ";
    appendText(out, place);
  }
  out += "</title>\n";
  appendRect(out, {0, 0}, kPageWidth, kPageHeight, paint(kPaper));
}

// The title band: the aids at its right, the chart's name, the place in the room the aids
// leave, and the site's figures.
void appendTitleBand(std::string& out, const SkyChartInput& input, const Text& place) {
  const double aidsStart = appendAids(out, input);
  const double titleWidth =
      aidsStart - kMargin - (aidsStart < kPageWidth - kMargin ? kTitleToAidsGap : 0);
  appendTextElement(out, kMargin, kChartNameBaseline,
                    {kHeadingFontSize, Anchor::Start, false, kHeadingColour}, kChartName);
  const FittedText placeLine = fitted(place, titleWidth, kPlaceFontSize, kSmallestPlaceFontSize);
  appendTextElement(out, kMargin, kPlaceBaseline, {placeLine.size, Anchor::Start, true, kTextInk},
                    placeLine.text, true);
  appendTextElement(out, kMargin, kFiguresBaseline,
                    {kHeadingFontSize, Anchor::Start, false, kTextInk}, siteFigures(input));
}

}  // namespace

SkyChartInput skyChartInput(const SiteResult& site) {
  SkyChartInput chart;
  chart.placeName = site.placeName;
  chart.regionName = site.regionName;
  chart.latitude = site.latitude;
  chart.longitude = site.longitude;
  chart.arc = site.arc;
  if (site.aids) {
    chart.dateText = aidsDateText(site.aids->date);
    if (site.aids->compass.verdict == CompassVerdict::Usable) {
      chart.magneticDeclination = static_cast<float>(site.aids->compass.declination);
    }
    std::string note = declinationInWords(*site.aids);
    chart.compassNote = note.erase(0, note.find_first_not_of(' '));
    std::string mount;
    for (const std::string& line : mountHeading(*site.aids)) {
      mount += mount.empty() ? line : "; " + line;
    }
    chart.mountNote = mount;
  }
  for (std::size_t row = 0; row < site.satellites.size(); ++row) {
    const ListedSatellite& listed = site.satellites[row];
    const LookAngles& angles = listed.evaluation.angles;
    std::optional<float> compassBearing;
    std::optional<double> motorAngle;
    std::optional<double> dishScale;
    if (site.aids && row < site.aids->satellites.size()) {
      const SatelliteAids& aids = site.aids->satellites[row];
      if (aids.compassBearing) compassBearing = shownBearing(*aids.compassBearing);
      motorAngle = aids.motorAngle;
      dishScale = aids.dishScaleElevation;
    }
    if (listed.passCounter == 1.0f) {
      chart.antennaDeclination = listed.evaluation.declination;
      chart.alignmentPoint = SkyChartAlignmentPoint{listed.entry.label, listed.entry.longitude,
                                                    angles.azimuth,     compassBearing,
                                                    motorAngle,         dishScale};
      continue;
    }
    chart.satellites.push_back(SkyChartSatellite{
        static_cast<int>(listed.passCounter), listed.entry.label, listed.entry.longitude,
        angles.azimuth, angles.elevation, compassBearing, motorAngle, dishScale});
  }
  return chart;
}

std::string renderSkyChart(const SkyChartInput& input) {
  const LabelFields fields = labelFieldsFor(input);
  const Layout layout = layOut(fields, input.satellites.size() + (input.alignmentPoint ? 1 : 0));
  const LabelColumns columns = placeLabels(input, layout);
  const Text place = placeOf(input);

  std::string out;
  out.reserve(kTypicalSize);
  appendPage(out, place);
  appendTitleBand(out, input, place);
  appendSky(out, input, layout, columns);
  appendLabelColumn(out, columns.left, layout, layout.leftColumn);
  appendLabelColumn(out, columns.right, layout, layout.rightColumn);
  appendMount(out, input);
  appendLegend(out, fields.compass);
  appendDocumentEnd(out);
  return out;
}

}  // namespace kivron
