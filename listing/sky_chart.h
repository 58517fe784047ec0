// The sky chart: the site's sky seen from above the dish, as one SVG 1.1 document to print
// on an A4 or Letter page. This file turns the values of a listing (the site, the alignment
// point, the listed satellites with their stored look angles, the geostationary arc) into the
// exact bytes of the document; computing those values belongs to geometry/, and gathering
// them for a site to flow/.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "floor/text.h"
#include "geometry/geometry.h"
#include "listing/site_result.h"

namespace kivron {

/// One listed satellite of the chart: its catalogue entry number, its label and longitude as
/// the catalogue holds them, and its stored look angles.
struct SkyChartSatellite {
  int entryNumber = 0;
  Text label;
  float longitude = 0.0f;                    // degrees west
  float azimuth = 0.0f;                      // degrees clockwise from true north
  float elevation = 0.0f;                    // degrees above the horizon
  std::optional<float> compassBearing;       // degrees from magnetic north, when known
  std::optional<double> motorAngle;          // a polar mount's, degrees, east positive
  std::optional<double> dishScaleElevation;  // on an offset dish's mount scale, degrees
};

/// The alignment point: the point of the arc on the site's own meridian.
struct SkyChartAlignmentPoint {
  Text label;
  float longitude = 0.0f;  // degrees west: the site's
  float azimuth = 0.0f;    // 180 for a northern site, 0 for a southern one
  std::optional<float> compassBearing;
  std::optional<double> motorAngle;
  std::optional<double> dishScaleElevation;
};

/// Everything the chart shows. The texts are PC-character-set texts, as the listing has them.
struct SkyChartInput {
  Text placeName;
  Text regionName;
  float latitude = 0.0f;                    // degrees north, as stored before the catalogue pass
  float longitude = 0.0f;                   // degrees west
  std::optional<float> antennaDeclination;  // known when the alignment point is listed
  std::optional<SkyChartAlignmentPoint> alignmentPoint;
  std::vector<SkyChartSatellite> satellites;  // in listing order
  std::vector<LookAngles> arc;                // the geostationary arc, horizon to horizon
  // The pointing aids, each shown only when given.
  std::optional<Text> dateText;
  std::optional<float> magneticDeclination;  // degrees, east of true north positive
  /// The declination in the words of the aids' text form; without a magnetic declination,
  /// why there is none (a date outside the magnetic model's years, a field too weak for a
  /// compass).
  std::optional<std::string> compassNote;
  /// The polar mount's settings in the words of the aids' text form, the lines of its heading
  /// joined: with them, each label shows its motor angle (and its dish scale when known).
  std::optional<std::string> mountNote;
};

/// The chart's input for the result of a site's pass, as the listing writes its rows: entry 1
/// (pass counter 1) is the alignment point and gives the antenna declination, every other
/// listed entry is a satellite. The arc is the result's; with the result's aids, the chart
/// carries their date, the magnetic declination and the compass bearings where a compass
/// may be used, the polar mount's settings, the motor angles and the dish scale.
SkyChartInput skyChartInput(const SiteResult& site);

/// The chart of `input` as the UTF-8 bytes of a standalone SVG 1.1 document: a landscape
/// page of 279.4 by 210 mm, which fits A4 and Letter alike. North is at the top, east to the
/// right; elevation falls from 90 degrees at the centre to 0 at the rim. Every satellite is a
/// dot at its look angles, labelled in a column beside the chart with its label, azimuth and
/// elevation as the listing rounds them (and its compass bearing, motor angle and dish scale
/// when given); the labels
/// whose first character is the star stand out. The document uses no script, no external
/// font, image or style sheet, and the same input always gives the same bytes.
std::string renderSkyChart(const SkyChartInput& input);

}  // namespace kivron
