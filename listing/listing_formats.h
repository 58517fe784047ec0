// The formats a listing can be written in, in one table: the text of the alignment listing
// (screen text or printer bytes), CSV, JSON and the sky chart (SVG). Each writer turns one
// SiteResult into its bytes, appended to a string, so that sites can be rendered apart and
// written in order by the caller; where the bytes go (standard output, the printer) is
// flow/'s business.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "listing/site_result.h"

namespace kivron {

class EntryTexts;

/// How the texts of the program (PC character set) and the destination are to be written.
struct FormatOptions {
  bool printer = false;  // text only: the printer's bytes, opening form-feed line included
  bool utf8 = false;     // PC codes from 128 up are written as UTF-8 (JSON always is)
  bool aids = false;     // the pointing aids are asked for: CSV has their columns
  /// The catalogue's own fields as the format writes them, made once for many sites; may be
  /// null, and then each row writes them afresh, to the same bytes.
  const EntryTexts* entryTexts = nullptr;
};

/// One output format: its name on the command line and its writers.
struct ListingFormat {
  std::string_view name;
  std::string_view description;  // for --help
  /// What comes before the first site (CSV's header row); may append nothing.
  void (*writeStart)(std::string& out, const FormatOptions& options);
  /// What stands between two sites; may append nothing.
  void (*writeSeparator)(std::string& out, const FormatOptions& options);
  /// One site.
  void (*writeSite)(std::string& out, const SiteResult& site, const FormatOptions& options);
  /// What comes after the last site (none of the present formats has anything here).
  void (*writeEnd)(std::string& out, const FormatOptions& options);
  /// The output is one document of one site (the chart): it cannot hold a file of sites.
  bool oneSite = false;
  /// The writer draws the site's geostationary arc, which the pass must then gather.
  bool drawsArc = false;
};

/// What every row of a satellite writes before its look angles, the same for every site: its
/// label and longitude as CSV ("label,longitude,") or as the start of a JSON object. A file
/// of sites makes them once for its catalogue instead of once per row.
class EntryTexts {
 public:
  /// The texts of `entries` (in walking order, the first the alignment point, whose
  /// longitude is each site's own and is not kept) for the CSV or JSON writer; for any other
  /// format it keeps nothing.
  EntryTexts(const ListingFormat& format, std::span<const CatalogueEntry> entries,
             const FormatOptions& options);

  /// The text of the entry that a pass listed with `passCounter`, when it was made for that
  /// entry's label and longitude; otherwise empty, and the writer makes it afresh.
  std::string_view find(float passCounter, const CatalogueEntry& entry) const;

 private:
  struct Kept {
    std::size_t start;
    std::size_t size;
  };
  std::vector<CatalogueEntry> entries_;
  std::vector<Kept> kept_;
  std::string texts_;
};

/// Every format, the default (text) first.
std::span<const ListingFormat> listingFormats();

/// The format of that name, or null.
const ListingFormat* findListingFormat(std::string_view name);

/// The shortest decimal text that reads back as the same float ("33.7", "180", "1e+38").
std::string shortestDecimal(float value);

/// The text of the alignment listing, and after it the pointing aids when the site has them,
/// as the dialogue writes them. On the screen it starts with the title and has LF line ends.
/// On the printer it is exactly what the dialogue sends: the opening form-feed line, the
/// heading and the rows, with CR LF.
void writeTextListing(std::string& out, const SiteResult& site, const FormatOptions& options);
/// Between two listings on the screen, a form-feed line; on the printer nothing, since each
/// listing opens with its own.
void writeTextSeparator(std::string& out, const FormatOptions& options);

/// The CSV header row: place, region, latitude, longitude, declination, label,
/// satellite_longitude, azimuth, elevation, range_miles, range_km; CR LF line ends. With
/// `options.aids`, the names of the site's aids fields and of a satellite's follow
/// (listing/pointing_aids_listing.h).
void writeCsvHeader(std::string& out, const FormatOptions& options);
/// One CSV row per listed satellite; the alignment point leaves elevation and ranges empty.
/// With `options.aids`, the site's aids fields and the satellite's end each row.
void writeCsvRows(std::string& out, const SiteResult& site, const FormatOptions& options);

/// One JSON object on one line: the site fields, the declination (null when nothing is
/// listed) and the array of satellites; the alignment point has no elevation or ranges. A
/// site with aids has an object "aids" of its aids fields, and so has each satellite.
void writeJsonObject(std::string& out, const SiteResult& site, const FormatOptions& options);

/// The sky chart of the site (listing/sky_chart.h) as a standalone SVG document in UTF-8,
/// whatever the options say: the site's listed satellites on its arc, which `site` must hold.
void writeSkyChart(std::string& out, const SiteResult& site, const FormatOptions& options);

}  // namespace kivron
