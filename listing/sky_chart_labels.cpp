#include "listing/sky_chart_labels.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <optional>
#include <utility>

#include "listing/number_rendering.h"
#include "listing/pointing_aids_listing.h"

namespace kivron::sky_chart {
namespace {

// A target closer than this to the middle of the chart (the alignment point, on the
// meridian) lies on neither side; it goes to the right-hand column.
constexpr double kMeridianTolerance = 0.05;

using Column = std::vector<ChartLabel*>;

Text shortened(const Text& label) {
  if (label.size() <= static_cast<std::size_t>(kLongestLabel)) return label;
  return label.substr(0, kLongestLabel - 1) + "~";
}

bool isStarred(const Text& label) {
  return !label.empty() && label.front() == '*';
}

// The motor angle and the dish scale as the aids' mount table shows them.
void setMount(ChartLabel& label, const std::optional<double>& motor,
              const std::optional<double>& scale) {
  if (motor) label.motor = motorAngleText(*motor);
  if (scale) label.scale = dishScaleText(*scale);
}

// The labels of the alignment point and of the satellites, in listing order, each aimed at
// its target on `chart`.
std::vector<ChartLabel> chartLabels(const SkyChartInput& input, const Chart& chart) {
  std::vector<ChartLabel> labels;
  if (input.alignmentPoint) {
    const SkyChartAlignmentPoint& point = *input.alignmentPoint;
    ChartLabel label;
    label.target = chart.beyondRim(point.azimuth, kAlignmentMarkLength);
    label.name = shortened(point.label);
    label.azimuth = azimuthText(point.azimuth);
    if (point.compassBearing) label.compass = azimuthText(*point.compassBearing);
    setMount(label, point.motorAngle, point.dishScaleElevation);
    label.id = "alignment";
    label.alignment = true;
    labels.push_back(std::move(label));
  }
  for (const SkyChartSatellite& satellite : input.satellites) {
    ChartLabel label;
    label.target = chart.at(satellite.azimuth, satellite.elevation);
    label.name = shortened(satellite.label);
    label.azimuth = azimuthText(satellite.azimuth);
    label.elevation = elevationText(satellite.elevation);
    if (satellite.compassBearing) label.compass = azimuthText(*satellite.compassBearing);
    setMount(label, satellite.motorAngle, satellite.dishScaleElevation);
    label.id = std::to_string(satellite.entryNumber);
    label.starred = isStarred(satellite.label);
    labels.push_back(std::move(label));
  }
  return labels;
}

// Moves the labels of `from` nearest the middle to `to` while `from` holds more than a
// column and `to` has room; what neither holds is left out (the dots stay).
void balance(Column& from, Column& to, std::size_t capacity, double middle) {
  if (from.size() <= capacity) return;
  std::stable_sort(from.begin(), from.end(), [middle](const ChartLabel* a, const ChartLabel* b) {
    return std::fabs(a->target.x - middle) > std::fabs(b->target.x - middle);
  });
  while (from.size() > capacity && to.size() < capacity) {
    to.push_back(from.back());
    from.pop_back();
  }
  if (from.size() > capacity) from.resize(capacity);
}

// Sends every label to the column on its target's side of the chart; a side with more
// labels than its column holds gives those nearest the middle to the other side.
void assignColumns(std::vector<ChartLabel>& labels, const Layout& layout, Column& left,
                   Column& right) {
  const double middle = layout.chart.centre.x;
  for (ChartLabel& label : labels) {
    // A target on the meridian itself (the alignment point) counts as lying to the right.
    (label.target.x < middle - kMeridianTolerance ? left : right).push_back(&label);
  }
  const auto capacity = static_cast<std::size_t>(layout.capacity);
  balance(left, right, capacity, middle);
  balance(right, left, capacity, middle);
}

// A run of labels set one under the other, centred together on their targets.
struct Run {
  std::size_t first;
  std::size_t count;
  double sum;  // of (target height - pitch x place in the run)
  double top;
};

// Places the labels of one column, in the order of their targets from top to bottom, each
// as near its target's height as the others let it be: runs of labels that would collide
// are centred together on their targets (the least total displacement), within the column.
void placeColumn(Column& column, const Layout& layout) {
  std::stable_sort(column.begin(), column.end(), [](const ChartLabel* a, const ChartLabel* b) {
    return a->target.y < b->target.y;
  });
  const double pitch = pitchOf(layout.labelSize);
  const double highest = layout.columnTop + pitch;
  const double lowest = layout.columnTop + layout.capacity * pitch;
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

}  // namespace

LabelFields labelFieldsFor(const SkyChartInput& input) {
  LabelFields fields;
  const auto measure = [&fields](const auto& labelled) {
    fields.name = std::clamp(static_cast<int>(labelled.label.size()), fields.name, kLongestLabel);
    fields.compass = fields.compass || labelled.compassBearing.has_value();
    fields.scale = fields.scale || labelled.dishScaleElevation.has_value();
  };
  if (input.alignmentPoint) measure(*input.alignmentPoint);
  for (const SkyChartSatellite& satellite : input.satellites) measure(satellite);
  fields.mount = input.mountNote.has_value();
  fields.scale = fields.mount && fields.scale;
  return fields;
}

LabelColumns placeLabels(const SkyChartInput& input, const Layout& layout) {
  LabelColumns columns;
  columns.labels = chartLabels(input, layout.chart);
  assignColumns(columns.labels, layout, columns.left, columns.right);
  placeColumn(columns.left, layout);
  placeColumn(columns.right, layout);
  return columns;
}

std::string_view trimmed(std::string_view field) {
  const std::size_t first = field.find_first_not_of(' ');
  return first == std::string_view::npos ? std::string_view{} : field.substr(first);
}

std::string azimuthText(float azimuth) {
  return std::string(trimmed(renderMasked(kAzimuthField, azimuth).view()));
}

std::string elevationText(float elevation) {
  return std::string(trimmed(renderMasked(kAngleField, elevation).view()));
}

}  // namespace kivron::sky_chart
