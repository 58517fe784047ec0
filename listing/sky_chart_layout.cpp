/*
 * Works out the page geometry that label placement relies on. The label size is settled first,
 * because column capacity, column width, chart radius and column positions all follow from it.
 * Separate helpers centre a line vertically and fit a text to a width.
 */
#include "listing/sky_chart_layout.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace kivron::sky_chart {
namespace {

// One line goes to the column heading: at size 27 without the mount line, 1671.4 units over a
// pitch of 33.75 give 49 lines, so 48 labels.
int capacityOf(double size, double bottom) {
  const double lines = std::floor((bottom - kChartTop) / pitchOf(size));
  return std::max(0, static_cast<int>(lines) - 1);
}

// The chart takes what the columns leave, across and down.
double radiusBeside(double columnWidth, double bottom) {
  const double across =
      (kPageWidth - 2 * kMargin - 2 * columnWidth - 2 * kLeaderRoom) / 2 - kRimRoomSideways;
  const double down = (bottom - kChartTop) / 2 - kRimRoomUpDown;
  return std::min(across, down);
}

}  // namespace

double pitchOf(double size) {
  return kLinePitchEm * size;
}

Layout layOut(const LabelFields& fields, std::size_t labelCount) {
  Layout layout;
  layout.fields = fields;
  const double bottom = fields.chartBottom();
  const auto widthAt = [&fields](double size) { return fields.width() * kCharWidthEm * size; };
  // The columns keep every label at the largest size that fits them all and leaves the
  // chart beside them its least radius.
  while (layout.labelSize > kSmallestLabelFontSize &&
         (2 * static_cast<std::size_t>(capacityOf(layout.labelSize, bottom)) < labelCount ||
          radiusBeside(widthAt(layout.labelSize), bottom) < kSmallestChartRadius)) {
    // Whole steps from 27 end exactly at 16, where the loop stops even if labels still do not fit;
    // placement then leaves the surplus out.
    layout.labelSize -= 1;
  }
  layout.capacity = capacityOf(layout.labelSize, bottom);
  layout.columnWidth = widthAt(layout.labelSize);

  layout.chart.radius = radiusBeside(layout.columnWidth, bottom);
  layout.chart.centre = {kPageWidth / 2, (kChartTop + bottom) / 2};
  // The same allowances that radiusBeside subtracts, so the columns stay inside the margins.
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
  // An empty text returns here, before its length is used as a divisor.
  if (chars * kCharWidthEm * size <= width) return {std::move(text), size};
  const double shrunk = std::floor(width / (chars * kCharWidthEm));
  if (shrunk >= smallest) return {std::move(text), shrunk};
  const auto room = static_cast<std::size_t>(std::floor(width / (kCharWidthEm * smallest)));
  // One place is kept for the "~": room for 57 characters keeps 56.
  text.resize(room > 0 ? room - 1 : 0);
  text += '~';
  return {std::move(text), smallest};
}

}  // namespace kivron::sky_chart
