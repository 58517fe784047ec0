// The sky chart's labels: one for the alignment point and one for each satellite, each sent
// to the column on its target's side of the chart and set as near its target's height as
// the other labels let it be.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "floor/text.h"
#include "listing/sky_chart.h"
#include "listing/sky_chart_layout.h"

namespace kivron::sky_chart {

/// One label of a column and what its leader line points at.
struct ChartLabel {
  Point target;  // the dot, or the alignment mark
  Text name;     // the label as the catalogue holds it (PC character set), cut to kLongestLabel
  std::string azimuth;
  std::string elevation;  // empty for the alignment point
  std::string compass;    // empty when no bearing is known
  std::string motor;      // the motor angle, "52.3E"; empty without the mount
  std::string scale;      // the dish scale; empty without an offset angle
  std::string id;         // "12" for entry 12, "alignment" for the alignment point
  bool starred = false;
  bool alignment = false;
  double middle = 0;  // the vertical middle of its line, once placed
};

/// The labels of a chart, in listing order (the alignment point first), and the two columns
/// that show them, each from top to bottom. A label that neither column had room for is in
/// neither.
struct LabelColumns {
  std::vector<ChartLabel> labels;
  std::vector<ChartLabel*> left;  // into `labels`
  std::vector<ChartLabel*> right;
};

/// The width of the fields that the labels of `input` need.
LabelFields labelFieldsFor(const SkyChartInput& input);

/// The labels of `input` in their columns of `layout`, placed.
LabelColumns placeLabels(const SkyChartInput& input, const Layout& layout);

/// A field of the listing without its leading blanks.
std::string_view trimmed(std::string_view field);

/// The listing's texts of an azimuth and an elevation, without the field's leading blanks:
/// the chart aligns them at their right end instead.
std::string azimuthText(float azimuth);
std::string elevationText(float elevation);

}  // namespace kivron::sky_chart
