#include "listing/sky_chart_layout.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace kivron::sky_chart {
namespace {

int capacityOf(double size) {
  const double lines = std::floor((kChartBottom - kChartTop) / pitchOf(size));
  return std::max(0, static_cast<int>(lines) - 1);
}

}  // namespace

double pitchOf(double size) {
  return kLinePitchEm * size;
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

double baselineFor(double middle, double size) {
  return middle + (kAscentEm - kDescentEm) / 2 * size;
}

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

}  // namespace kivron::sky_chart
