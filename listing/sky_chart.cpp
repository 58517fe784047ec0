#include "listing/sky_chart.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "floor/code_page.h"
#include "geometry/sky_direction.h"
#include "listing/number_rendering.h"
#include "listing/pointing_aids_listing.h"

namespace kivron {
namespace {

// The document's user unit is a tenth of a millimetre, so every coordinate is written with
// one decimal and still places things to a hundredth of a millimetre.
constexpr double kUnitsPerMillimetre = 10;
constexpr double kPageWidth = 2794;   // 279.4 mm: Letter's long side; A4's is 297 mm
constexpr double kPageHeight = 2100;  // 210 mm: A4's short side; Letter's is 215.9 mm
constexpr double kMargin = 100;       // 10 mm, clear of the unprintable edge of any printer

// Every text is set in a monospaced face, so that its width follows from its length: these
// faces advance 0.6 em per character, and the layout reserves a little more. Vertically a
// line reserves the capitals and accents above the baseline and the descenders below it.
constexpr std::string_view kFontFamily =
    "DejaVu Sans Mono, Liberation Mono, Nimbus Mono PS, Courier New, monospace";
constexpr double kCharWidthEm = 0.62;
constexpr double kAscentEm = 0.8;
constexpr double kDescentEm = 0.25;
constexpr double kLinePitchEm = 1.25;  // a fifth of an em between the boxes of two lines

// Font sizes in user units: 2.7 mm (7.7 pt) for the labels, small print that still reads at
// arm's length beside a dish; smaller only when the columns could not hold every label.
constexpr double kLabelFontSize = 27;
constexpr double kSmallestLabelFontSize = 16;  // 1.6 mm, 4.5 pt: the least a printer keeps legible
constexpr double kHeadingFontSize = 28;
constexpr double kPlaceFontSize = 48;
constexpr double kSmallestPlaceFontSize = 28;
constexpr double kRimFontSize = 28;
constexpr double kRingFontSize = 22;
constexpr double kLegendFontSize = 24;

// The title band at the top: the chart's name, the place, the site's figures.
constexpr double kChartNameBaseline = kMargin + kAscentEm * kHeadingFontSize;
constexpr double kPlaceBaseline = kChartNameBaseline + 62;
constexpr double kFiguresBaseline = kPlaceBaseline + 52;
constexpr double kChartTop = kFiguresBaseline + kDescentEm * kHeadingFontSize + 30;
// The legend line at the bottom.
constexpr double kLegendBaseline = kPageHeight - kMargin - kDescentEm * kLegendFontSize;
constexpr double kChartBottom = kLegendBaseline - kAscentEm * kLegendFontSize - 30;

// Around the horizon circle: ticks every 10 degrees, longer every 30, and the azimuth
// labels beyond them, each centred on its direction.
constexpr double kShortTick = 14;
constexpr double kLongTick = 26;
constexpr double kRimLabelRadius = 70;  // beyond the horizon, to the centre of a rim label
constexpr double kRimRoomSideways = 70 + 3 * kCharWidthEm * kRimFontSize;  // "270" beside E, W
constexpr double kRimRoomUpDown = 70 + 0.6 * kRimFontSize;                 // above N, below S
constexpr double kLeaderRoom = 90;  // between the rim labels and a column, for the leader lines
constexpr double kLeaderGap = 8;    // between a leader line's end and its label

// Label columns. A label reads: the satellite's label, its azimuth, its elevation and, when
// known, its compass bearing, each field in a fixed number of characters.
constexpr int kLongestLabel = 20;       // a longer label is cut to this, the last character "~"
constexpr int kShortestLabelField = 9;  // "SATELLITE", the column heading
constexpr int kAzimuthChars = 5;        // "###.#"
constexpr int kElevationChars = 4;      // "##.#"
constexpr int kCompassChars = 5;        // "###.#"
constexpr int kFieldGap = 2;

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

// A target closer than this to the middle of the chart (the alignment point, on the
// meridian) lies on neither side; it goes to the right-hand column.
constexpr double kMeridianTolerance = 0.05;

// Dots and marks.
constexpr double kDotRadius = 9;
constexpr double kStarredDotRadius = 14;
constexpr double kAlignmentMarkLength = 26;  // the mark fills the tick band at its azimuth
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

// Outlines: a white one parts neighbouring dots, a dark one rings the starred dots.
constexpr double kDotOutline = 2;
constexpr double kStarredDotOutline = 2.5;

// A chart of the built-in catalogue takes about 35 kB; reserving that spares regrowing.
constexpr std::size_t kTypicalSize = std::size_t{48} * 1024;

constexpr std::string_view kChartName = "TESSAROVIACAST SATELLITE ANTENNA ALIGNMENT CHART";
constexpr std::string_view kNothingAbove = "NO SATELLITE IS ABOVE THE HORIZON";

// ---- Writing the document --------------------------------------------------------------

// A coordinate or length, with one decimal unless it is whole; never "-0", so the bytes do not
// depend on the sign of a rounding error.
void appendNumber(std::string& out, double value) {
  double rounded = std::round(value * 10) / 10;
  if (rounded == 0) rounded = 0;
  char digits[32];
  const std::to_chars_result result =
      std::to_chars(digits, digits + sizeof digits, rounded, std::chars_format::fixed, 1);
  char* end = result.ptr;
  if (end[-1] == '0') end -= 2;  // a whole number without its ".0"
  out.append(digits, end);
}

// A PC-character-set text as UTF-8 character data, with the XML specials escaped.
void appendText(std::string& out, std::string_view text) {
  for (const char c : text) {
    const char32_t unicode = unicodeForCode(static_cast<std::uint8_t>(c));
    switch (unicode) {
      case U'&':
        out += "&amp;";
        break;
      case U'<':
        out += "&lt;";
        break;
      case U'>':
        out += "&gt;";
        break;
      default: {
        char utf8[4];
        out.append(utf8, static_cast<std::size_t>(appendUtf8(unicode, utf8)));
      }
    }
  }
}

// The presentation attributes of a filled shape, with an outline when `outline` is given.
std::string paint(std::string_view fill, std::string_view outline = {}, double width = 0) {
  std::string attributes = "fill=\"";
  attributes += fill;
  attributes += '"';
  if (!outline.empty()) {
    attributes += " stroke=\"";
    attributes += outline;
    attributes += "\" stroke-width=\"";
    appendNumber(attributes, width);
    attributes += '"';
  }
  return attributes;
}

struct Point {
  double x = 0;
  double y = 0;
};

enum class Anchor { Start, Middle, End };

struct TextStyle {
  double size = kLabelFontSize;
  Anchor anchor = Anchor::Start;
  bool bold = false;
  std::string_view fill = kInk;
};

// One line of text with its baseline at `baseline`; `content` is UTF-8 or, with
// `pcText`, a PC-character-set text.
void appendTextElement(std::string& out, double x, double baseline, const TextStyle& style,
                       std::string_view content, bool pcText = false) {
  out += "<text x=\"";
  appendNumber(out, x);
  out += "\" y=\"";
  appendNumber(out, baseline);
  out += "\" font-size=\"";
  appendNumber(out, style.size);
  out += '"';
  if (style.anchor == Anchor::Middle) out += " text-anchor=\"middle\"";
  if (style.anchor == Anchor::End) out += " text-anchor=\"end\"";
  if (style.bold) out += " font-weight=\"bold\"";
  if (style.fill != kInk) {
    out += " fill=\"";
    out += style.fill;
    out += '"';
  }
  out += '>';
  if (pcText) {
    appendText(out, content);
  } else {
    out += content;  // ASCII, or UTF-8 such as the degree sign
  }
  out += "</text>\n";
}

// The baseline that centres a line of `size` on `middle`.
double baselineFor(double middle, double size) {
  return middle + (kAscentEm - kDescentEm) / 2 * size;
}

std::string_view trimmed(std::string_view field) {
  const std::size_t first = field.find_first_not_of(' ');
  return first == std::string_view::npos ? std::string_view{} : field.substr(first);
}

// The listing's texts of an azimuth and an elevation, without the field's leading blanks:
// the chart aligns them at their right end instead.
std::string azimuthText(float azimuth) {
  return std::string(trimmed(renderMasked(kAzimuthField, azimuth).view()));
}
std::string elevationText(float elevation) {
  return std::string(trimmed(renderMasked(kAngleField, elevation).view()));
}

// ---- The chart's geometry --------------------------------------------------------------

struct Chart {
  Point centre;
  double radius = 0;

  // Where a direction of the sky lies on the page: the zenith at the centre, the horizon
  // on the rim, north up and azimuth clockwise.
  Point at(double azimuth, double elevation) const {
    const double r = radius * (90 - elevation) / 90;
    return {centre.x + r * std::sin(azimuth * kDegree), centre.y - r * std::cos(azimuth * kDegree)};
  }
  // The point `distance` beyond the rim in the direction of `azimuth`.
  Point beyondRim(double azimuth, double distance) const {
    const double r = radius + distance;
    return {centre.x + r * std::sin(azimuth * kDegree), centre.y - r * std::cos(azimuth * kDegree)};
  }
};

// One label of a column and what its leader line points at.
struct ChartLabel {
  Point target;  // the dot, or the alignment mark
  Text name;     // the label as the catalogue holds it (PC character set)
  std::string azimuth;
  std::string elevation;  // empty for the alignment point
  std::string compass;    // empty when no bearing is known
  std::string id;         // "12" for entry 12, "alignment" for the alignment point
  bool starred = false;
  bool alignment = false;
  double middle = 0;  // the vertical middle of its line, once laid out
};

// The characters of a label line, field by field.
struct LabelFields {
  int name = kShortestLabelField;
  bool compass = false;
  int azimuthEnd() const { return name + 1 + kAzimuthChars; }
  int elevationEnd() const { return azimuthEnd() + kFieldGap + kElevationChars; }
  int compassEnd() const { return elevationEnd() + kFieldGap + kCompassChars; }
  int width() const { return compass ? compassEnd() : elevationEnd(); }
};

struct Layout {
  Chart chart;
  LabelFields fields;
  double labelSize = kLabelFontSize;
  double columnWidth = 0;
  double leftColumn = 0;   // x of the left column's left edge
  double rightColumn = 0;  // x of the right column's left edge
  double columnTop = 0;    // middle of the heading line
  int capacity = 0;        // label lines per column below the heading
};

double pitchOf(double size) {
  return kLinePitchEm * size;
}

int capacityOf(double size) {
  const double lines = std::floor((kChartBottom - kChartTop) / pitchOf(size));
  return std::max(0, static_cast<int>(lines) - 1);
}

Layout layOut(const LabelFields& fields, std::size_t labelCount) {
  Layout layout;
  layout.fields = fields;
  // The columns keep every label at the largest size that fits them all.
  while (layout.labelSize > kSmallestLabelFontSize &&
         2 * static_cast<std::size_t>(capacityOf(layout.labelSize)) < labelCount) {
    layout.labelSize -= 1;
  }
  layout.capacity = capacityOf(layout.labelSize);
  layout.columnWidth = fields.width() * kCharWidthEm * layout.labelSize;

  // The chart takes what the columns leave, across and down.
  const double across =
      (kPageWidth - 2 * kMargin - 2 * layout.columnWidth - 2 * kLeaderRoom) / 2 - kRimRoomSideways;
  const double down = (kChartBottom - kChartTop) / 2 - kRimRoomUpDown;
  layout.chart.radius = std::min(across, down);
  layout.chart.centre = {kPageWidth / 2, (kChartTop + kChartBottom) / 2};
  const double besideChart = layout.chart.radius + kRimRoomSideways + kLeaderRoom;
  layout.leftColumn = layout.chart.centre.x - besideChart - layout.columnWidth;
  layout.rightColumn = layout.chart.centre.x + besideChart;
  layout.columnTop = kChartTop + pitchOf(layout.labelSize) / 2;
  return layout;
}

// Places the labels of one column, in the order of their targets from top to bottom, each
// as near its target's height as the others let it be: runs of labels that would collide
// are centred together on their targets (the least total displacement), within the column.
void placeColumn(std::vector<ChartLabel*>& column, const Layout& layout) {
  std::stable_sort(column.begin(), column.end(), [](const ChartLabel* a, const ChartLabel* b) {
    return a->target.y < b->target.y;
  });
  const double pitch = pitchOf(layout.labelSize);
  const double highest = layout.columnTop + pitch;
  const double lowest = layout.columnTop + layout.capacity * pitch;
  struct Run {
    std::size_t first;
    std::size_t count;
    double sum;  // of (target height - pitch x place in the run)
    double top;
  };
  std::vector<Run> runs;
  const auto settle = [&](Run& run) {
    const double last = lowest - static_cast<double>(run.count - 1) * pitch;
    run.top = std::clamp(run.sum / static_cast<double>(run.count), highest, last);
  };
  for (std::size_t i = 0; i < column.size(); ++i) {
    runs.push_back({i, 1, column[i]->target.y, 0});
    settle(runs.back());
    while (runs.size() > 1) {
      Run& before = runs[runs.size() - 2];
      Run& after = runs.back();
      if (before.top + static_cast<double>(before.count) * pitch <= after.top) break;
      before.sum += after.sum - static_cast<double>(after.count * before.count) * pitch;
      before.count += after.count;
      runs.pop_back();
      settle(runs.back());
    }
  }
  for (const Run& run : runs) {
    for (std::size_t k = 0; k < run.count; ++k) {
      column[run.first + k]->middle = run.top + static_cast<double>(k) * pitch;
    }
  }
}

// Sends every label to the column on its target's side of the chart; a side with more
// labels than its column holds gives those nearest the middle to the other side. Labels
// beyond what both columns hold are left out (their dots stay).
void assignColumns(std::vector<ChartLabel>& labels, const Layout& layout,
                   std::vector<ChartLabel*>& left, std::vector<ChartLabel*>& right) {
  const double middle = layout.chart.centre.x;
  for (ChartLabel& label : labels) {
    // A target on the meridian itself (the alignment point) counts as lying to the right.
    (label.target.x < middle - kMeridianTolerance ? left : right).push_back(&label);
  }
  const auto byDistanceFromMiddle = [middle](const ChartLabel* a, const ChartLabel* b) {
    return std::fabs(a->target.x - middle) > std::fabs(b->target.x - middle);
  };
  const auto capacity = static_cast<std::size_t>(layout.capacity);
  const auto balance = [&](std::vector<ChartLabel*>& from, std::vector<ChartLabel*>& to) {
    if (from.size() <= capacity) return;
    std::stable_sort(from.begin(), from.end(), byDistanceFromMiddle);
    while (from.size() > capacity && to.size() < capacity) {
      to.push_back(from.back());
      from.pop_back();
    }
    if (from.size() > capacity) from.resize(capacity);
  };
  balance(left, right);
  balance(right, left);
}

// ---- The parts of the page -------------------------------------------------------------

void appendLine(std::string& out, Point a, Point b, std::string_view stroke, double width,
                std::string_view extra = {}) {
  out += "<line x1=\"";
  appendNumber(out, a.x);
  out += "\" y1=\"";
  appendNumber(out, a.y);
  out += "\" x2=\"";
  appendNumber(out, b.x);
  out += "\" y2=\"";
  appendNumber(out, b.y);
  out += "\" stroke=\"";
  out += stroke;
  out += "\" stroke-width=\"";
  appendNumber(out, width);
  out += '"';
  out += extra;
  out += "/>\n";
}

void appendCircle(std::string& out, Point centre, double radius, std::string_view attributes) {
  out += "<circle cx=\"";
  appendNumber(out, centre.x);
  out += "\" cy=\"";
  appendNumber(out, centre.y);
  out += "\" r=\"";
  appendNumber(out, radius);
  out += "\" ";
  out += attributes;
  out += "/>\n";
}

void appendRect(std::string& out, Point corner, double width, double height,
                std::string_view attributes) {
  out += "<rect x=\"";
  appendNumber(out, corner.x);
  out += "\" y=\"";
  appendNumber(out, corner.y);
  out += "\" width=\"";
  appendNumber(out, width);
  out += "\" height=\"";
  appendNumber(out, height);
  out += "\" ";
  out += attributes;
  out += "/>\n";
}

void appendPolygon(std::string& out, const std::vector<Point>& points,
                   std::string_view attributes) {
  out += "<polygon points=\"";
  for (std::size_t i = 0; i < points.size(); ++i) {
    if (i > 0) out += ' ';
    appendNumber(out, points[i].x);
    out += ',';
    appendNumber(out, points[i].y);
  }
  out += "\" ";
  out += attributes;
  out += "/>\n";
}

// The elevation rings, the azimuth spokes, the horizon, its ticks and the azimuth labels.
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
                      {kRimFontSize, Anchor::Middle, cardinal, kInk}, text);
  }
}

void appendArc(std::string& out, const Chart& chart, const std::vector<LookAngles>& arc) {
  if (arc.empty()) return;
  out += "<polyline id=\"arc\" fill=\"none\" stroke=\"";
  out += kArcColour;
  out += "\" stroke-width=\"";
  appendNumber(out, kArcStroke);
  out += "\" stroke-linejoin=\"round\" points=\"";
  for (std::size_t i = 0; i < arc.size(); ++i) {
    const Point p = chart.at(arc[i].azimuth, arc[i].elevation);
    if (i > 0) out += ' ';
    appendNumber(out, p.x);
    out += ',';
    appendNumber(out, p.y);
  }
  out += "\"/>\n";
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
  out += "</g>\n";

  for (const ChartLabel* label : column) {
    out += "<g id=\"label-";
    out += label->id;
    out += "\">\n";
    const double y = baselineFor(label->middle, size);
    const std::string_view fill = label->starred     ? kStarColour
                                  : label->alignment ? kAlignmentColour
                                                     : kInk;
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
    out += "</g>\n";
  }
}

void appendLeaders(std::string& out, const std::vector<ChartLabel*>& column, double edge) {
  for (const ChartLabel* label : column) {
    std::string id = " id=\"leader-" + label->id + "\"";
    appendLine(out, label->target, {edge, label->middle}, kLeaderColour, kLeaderStroke, id);
  }
}

// A text that must fit `width`: at `size`, or smaller down to `smallest`, or cut.
struct FittedText {
  Text text;
  double size;
};

FittedText fitted(Text text, double width, double size, double smallest) {
  const double chars = static_cast<double>(text.size());
  if (chars * kCharWidthEm * size <= width) return {std::move(text), size};
  const double shrunk = std::floor(width / (chars * kCharWidthEm));
  if (shrunk >= smallest) return {std::move(text), shrunk};
  const auto room = static_cast<std::size_t>(std::floor(width / (kCharWidthEm * smallest)));
  text.resize(room > 0 ? room - 1 : 0);
  text += '~';
  return {std::move(text), smallest};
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
  if (input.dateText) words(kChartNameBaseline, *input.dateText, true, kInk);
  // Beside the site's figures, in the room they leave, smaller if need be.
  const double figuresEnd =
      kMargin + static_cast<double>(siteFigures(input).size()) * kCharWidthEm * kHeadingFontSize;
  if (!input.magneticDeclination && input.compassNote) {
    const FittedText note =
        fitted("MAGNETIC DECLINATION " + *input.compassNote, textEnd - figuresEnd - kTitleToAidsGap,
               kHeadingFontSize, kSmallestLabelFontSize);
    appendTextElement(out, textEnd, kFiguresBaseline, {note.size, Anchor::End, false, kInk},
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
                      {kRingFontSize, Anchor::Middle, true, kInk}, "N");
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

// The legend: what the marks mean.
void appendLegend(std::string& out, bool compass) {
  double x = kMargin;
  const double middle = kLegendBaseline - (kAscentEm - kDescentEm) / 2 * kLegendFontSize;
  const double cell = kCharWidthEm * kLegendFontSize;
  const TextStyle words{kLegendFontSize, Anchor::Start, false, kInk};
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
  }
  for (std::size_t row = 0; row < site.satellites.size(); ++row) {
    const ListedSatellite& listed = site.satellites[row];
    const LookAngles& angles = listed.evaluation.angles;
    std::optional<float> compassBearing;
    if (site.aids && row < site.aids->satellites.size() &&
        site.aids->satellites[row].compassBearing) {
      compassBearing = shownBearing(*site.aids->satellites[row].compassBearing);
    }
    if (listed.passCounter == 1.0f) {
      chart.antennaDeclination = listed.evaluation.declination;
      chart.alignmentPoint = SkyChartAlignmentPoint{listed.entry.label, listed.entry.longitude,
                                                    angles.azimuth, compassBearing};
      continue;
    }
    chart.satellites.push_back(SkyChartSatellite{static_cast<int>(listed.passCounter),
                                                 listed.entry.label, listed.entry.longitude,
                                                 angles.azimuth, angles.elevation, compassBearing});
  }
  return chart;
}

std::string renderSkyChart(const SkyChartInput& input) {
  // The labels, in listing order: the alignment point first, then the satellites.
  std::vector<ChartLabel> labels;
  LabelFields fields;
  const auto measure = [&fields](const Text& name, bool compass) {
    fields.name = std::clamp(static_cast<int>(name.size()), fields.name, kLongestLabel);
    fields.compass = fields.compass || compass;
  };
  if (input.alignmentPoint)
    measure(input.alignmentPoint->label, input.alignmentPoint->compassBearing.has_value());
  for (const SkyChartSatellite& satellite : input.satellites) {
    measure(satellite.label, satellite.compassBearing.has_value());
  }
  const Layout layout = layOut(fields, input.satellites.size() + (input.alignmentPoint ? 1 : 0));
  const Chart& chart = layout.chart;

  const auto shortened = [](const Text& label) {
    if (label.size() <= static_cast<std::size_t>(kLongestLabel)) return label;
    return label.substr(0, kLongestLabel - 1) + "~";
  };
  double ringLabelAzimuth = 0;
  if (input.alignmentPoint) {
    const SkyChartAlignmentPoint& point = *input.alignmentPoint;
    ChartLabel label;
    label.target = chart.beyondRim(point.azimuth, kAlignmentMarkLength);
    label.name = shortened(point.label);
    label.azimuth = azimuthText(point.azimuth);
    if (point.compassBearing) label.compass = azimuthText(*point.compassBearing);
    label.id = "alignment";
    label.alignment = true;
    labels.push_back(std::move(label));
    ringLabelAzimuth = std::fmod(point.azimuth + 180.0, 360.0);
  }
  for (const SkyChartSatellite& satellite : input.satellites) {
    ChartLabel label;
    label.target = chart.at(satellite.azimuth, satellite.elevation);
    label.name = shortened(satellite.label);
    label.azimuth = azimuthText(satellite.azimuth);
    label.elevation = elevationText(satellite.elevation);
    if (satellite.compassBearing) label.compass = azimuthText(*satellite.compassBearing);
    label.id = std::to_string(satellite.entryNumber);
    label.starred = !satellite.label.empty() && satellite.label.front() == '*';
    labels.push_back(std::move(label));
  }
  std::vector<ChartLabel*> left;
  std::vector<ChartLabel*> right;
  assignColumns(labels, layout, left, right);
  placeColumn(left, layout);
  placeColumn(right, layout);

  std::string out;
  out.reserve(kTypicalSize);
  out += "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\"?>\n";
  out += "<svg xmlns=\"http://www.w3.org/2000/svg\" version=\"1.1\" width=\"";
  appendNumber(out, kPageWidth / kUnitsPerMillimetre);
  out += "mm\" height=\"";
  appendNumber(out, kPageHeight / kUnitsPerMillimetre);
  out += "mm\" viewBox=\"0 0 ";
  appendNumber(out, kPageWidth);
  out += ' ';
  appendNumber(out, kPageHeight);
  out += "\" font-family=\"";
  out += kFontFamily;
  out += "\" ";
  out += paint(kInk);
  // A site given without a place (the command line allows it) has the chart's name alone.
  Text place = input.placeName;
  if (!input.regionName.empty()) place += ", " + input.regionName;
  out += ">\n<title>";
  out += kChartName;
  if (!place.empty()) {
    out += ": ";
    appendText(out, place);
  }
  out += "</title>\n";
  appendRect(out, {0, 0}, kPageWidth, kPageHeight, paint(kPaper));

  // The title band.
  const double aidsStart = appendAids(out, input);
  const double titleWidth =
      aidsStart - kMargin - (aidsStart < kPageWidth - kMargin ? kTitleToAidsGap : 0);
  appendTextElement(out, kMargin, kChartNameBaseline,
                    {kHeadingFontSize, Anchor::Start, false, kHeadingColour}, kChartName);
  const FittedText placeLine = fitted(place, titleWidth, kPlaceFontSize, kSmallestPlaceFontSize);
  appendTextElement(out, kMargin, kPlaceBaseline, {placeLine.size, Anchor::Start, true, kInk},
                    placeLine.text, true);
  appendTextElement(out, kMargin, kFiguresBaseline, {kHeadingFontSize, Anchor::Start, false, kInk},
                    siteFigures(input));

  // The sky.
  appendSkyGrid(out, chart, ringLabelAzimuth);
  appendArc(out, chart, input.arc);
  out += "<g fill=\"none\">\n";
  appendLeaders(out, left, layout.leftColumn + layout.columnWidth + kLeaderGap);
  appendLeaders(out, right, layout.rightColumn - kLeaderGap);
  out += "</g>\n";
  appendRimLabels(out, chart);
  if (input.alignmentPoint) {
    out += "<g id=\"alignment-point\">\n";
    appendPolygon(out, alignmentMark(chart, input.alignmentPoint->azimuth),
                  paint(kAlignmentColour));
    out += "</g>\n";
  }
  for (const bool starred : {false, true}) {
    for (const SkyChartSatellite& satellite : input.satellites) {
      if ((!satellite.label.empty() && satellite.label.front() == '*') != starred) continue;
      const std::string attributes = "id=\"sat-" + std::to_string(satellite.entryNumber) +
                                     "\" class=\"satellite\" " +
                                     (starred ? paint(kStarColour, kInk, kStarredDotOutline)
                                              : paint(kInk, kPaper, kDotOutline));
      appendCircle(out, chart.at(satellite.azimuth, satellite.elevation),
                   starred ? kStarredDotRadius : kDotRadius, attributes);
    }
  }
  if (!input.alignmentPoint && input.satellites.empty()) {
    appendTextElement(out, chart.centre.x, baselineFor(chart.centre.y - 60, kHeadingFontSize),
                      {kHeadingFontSize, Anchor::Middle, true, kInk}, kNothingAbove);
  }

  // The labels beside it.
  appendLabelColumn(out, left, layout, layout.leftColumn);
  appendLabelColumn(out, right, layout, layout.rightColumn);

  appendLegend(out, fields.compass);
  out += "</svg>\n";
  return out;
}

}  // namespace kivron
