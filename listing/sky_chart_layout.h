// The sky chart's page: its size and margins, the metrics of its monospaced texts, the title
// band and the legend line, and where the chart and the two label columns go for the labels
// that it holds. Only measures: what is drawn where belongs to listing/sky_chart.cpp.
#pragma once

#include <cmath>
#include <cstddef>
#include <string_view>

#include "floor/text.h"
#include "geometry/sky_direction.h"
#include "listing/svg_writer.h"

namespace kivron::sky_chart {

using svg::Point;

// The document's user unit is a tenth of a millimetre, so every coordinate is written with
// one decimal and still places things to a hundredth of a millimetre.
inline constexpr double kUnitsPerMillimetre = 10;
inline constexpr double kPageWidth = 2794;   // 279.4 mm: Letter's long side; A4's is 297 mm
inline constexpr double kPageHeight = 2100;  // 210 mm: A4's short side; Letter's is 215.9 mm
inline constexpr double kMargin = 100;       // 10 mm, clear of the unprintable edge of any printer

// Every text is set in a monospaced face, so that its width follows from its length: these
// faces advance 0.6 em per character, and the layout reserves a little more. Vertically a
// line reserves the capitals and accents above the baseline and the descenders below it.
inline constexpr std::string_view kFontFamily =
    "DejaVu Sans Mono, Liberation Mono, Nimbus Mono PS, Courier New, monospace";
inline constexpr double kCharWidthEm = 0.62;
inline constexpr double kAscentEm = 0.8;
inline constexpr double kDescentEm = 0.25;
inline constexpr double kLinePitchEm = 1.25;  // a fifth of an em between the boxes of two lines

// Font sizes in user units: 2.7 mm (7.7 pt) for the labels, small print that still reads at
// arm's length beside a dish; smaller only when the columns could not hold every label.
inline constexpr double kLabelFontSize = 27;
inline constexpr double kSmallestLabelFontSize =
    16;  // 1.6 mm, 4.5 pt: the least a printer keeps legible
inline constexpr double kHeadingFontSize = 28;
inline constexpr double kPlaceFontSize = 48;
inline constexpr double kSmallestPlaceFontSize = 28;
inline constexpr double kRimFontSize = 28;
inline constexpr double kRingFontSize = 22;
inline constexpr double kLegendFontSize = 24;

// The title band at the top: the chart's name, the place, the site's figures.
inline constexpr double kChartNameBaseline = kMargin + kAscentEm * kHeadingFontSize;
inline constexpr double kPlaceBaseline = kChartNameBaseline + 62;
inline constexpr double kFiguresBaseline = kPlaceBaseline + 52;
inline constexpr double kChartTop = kFiguresBaseline + kDescentEm * kHeadingFontSize + 30;
// The legend line at the bottom.
inline constexpr double kLegendBaseline = kPageHeight - kMargin - kDescentEm * kLegendFontSize;
inline constexpr double kChartBottom = kLegendBaseline - kAscentEm * kLegendFontSize - 30;
// With the polar mount's settings, their line stands above the legend and the chart ends
// above it.
inline constexpr double kMountBaseline = kLegendBaseline - 1.5 * kLegendFontSize;
inline constexpr double kMountChartBottom = kMountBaseline - kAscentEm * kLegendFontSize - 30;
// Wide label columns (the mount's fields) take their room from the chart: below this radius,
// 45 mm, the labels are set smaller instead, down to the smallest legible size.
inline constexpr double kSmallestChartRadius = 450;

// Around the horizon circle: the ticks, and the azimuth labels beyond them, each centred on
// its direction.
inline constexpr double kRimLabelRadius = 70;  // beyond the horizon, to the centre of a rim label
inline constexpr double kRimRoomSideways =
    70 + 3 * kCharWidthEm * kRimFontSize;                          // "270" beside E, W
inline constexpr double kRimRoomUpDown = 70 + 0.6 * kRimFontSize;  // above N, below S
inline constexpr double kLeaderRoom =
    90;  // between the rim labels and a column, for the leader lines
inline constexpr double kLeaderGap = 8;  // between a leader line's end and its label

// Label columns. A label reads: the satellite's label, its azimuth, its elevation and, when
// known, its compass bearing, each field in a fixed number of characters.
inline constexpr int kLongestLabel = 16;  // the listing's label columns; a longer label is cut to
                                          // this, the last character "~"
inline constexpr int kShortestLabelField = 9;  // "SATELLITE", the column heading
inline constexpr int kAzimuthChars = 5;        // "###.#"
inline constexpr int kElevationChars = 4;      // "##.#"
inline constexpr int kCompassChars = 5;        // "###.#"
inline constexpr int kMotorChars = 6;          // "###.#E"
inline constexpr int kScaleChars = 5;          // "-##.#"
inline constexpr int kFieldGap = 2;

// The alignment point's mark fills the tick band at its azimuth; its label points at its base.
inline constexpr double kAlignmentMarkLength = 26;

/// The sky on the page.
struct Chart {
  Point centre;
  double radius = 0;

  /// Where a direction of the sky lies on the page: the zenith at the centre, the horizon
  /// on the rim, north up and azimuth clockwise.
  Point at(double azimuth, double elevation) const {
    const double r = radius * (90 - elevation) / 90;
    return {centre.x + r * std::sin(azimuth * kDegree), centre.y - r * std::cos(azimuth * kDegree)};
  }
  /// The point `distance` beyond the rim in the direction of `azimuth`.
  Point beyondRim(double azimuth, double distance) const {
    const double r = radius + distance;
    return {centre.x + r * std::sin(azimuth * kDegree), centre.y - r * std::cos(azimuth * kDegree)};
  }
};

/// The characters of a label line, field by field.
struct LabelFields {
  int name = kShortestLabelField;
  bool compass = false;
  bool mount = false;  // the motor angle, and the mount's line above the legend
  bool scale = false;  // the dish scale, after the motor angle
  int azimuthEnd() const { return name + 1 + kAzimuthChars; }
  int elevationEnd() const { return azimuthEnd() + kFieldGap + kElevationChars; }
  int compassEnd() const { return elevationEnd() + kFieldGap + kCompassChars; }
  int motorEnd() const {
    return (compass ? compassEnd() : elevationEnd()) + kFieldGap + kMotorChars;
  }
  int scaleEnd() const { return motorEnd() + kFieldGap + kScaleChars; }
  int width() const {
    if (mount) return scale ? scaleEnd() : motorEnd();
    return compass ? compassEnd() : elevationEnd();
  }
  /// The bottom of the chart and of the label columns.
  double chartBottom() const { return mount ? kMountChartBottom : kChartBottom; }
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

/// The distance between the middles of two lines of `size`.
double pitchOf(double size);

/// The page for `labelCount` labels of `fields`: the labels at the largest size at which the
/// two columns hold them all (down to the smallest legible one), the chart as large as the
/// columns beside it leave room for.
Layout layOut(const LabelFields& fields, std::size_t labelCount);

/// The baseline that centres a line of `size` on `middle`.
double baselineFor(double middle, double size);

/// A text that must fit `width`: at `size`, or smaller down to `smallest`, or cut.
struct FittedText {
  Text text;
  double size;
};
FittedText fitted(Text text, double width, double size, double smallest);

}  // namespace kivron::sky_chart
