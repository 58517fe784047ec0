#include "listing/listing_formats.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "floor/code_page.h"
#include "floor/output_channel.h"
#include "listing/alignment_listing.h"
#include "listing/pointing_aids_listing.h"
#include "listing/sky_chart.h"

namespace kivron {
namespace {

void writeNothing(std::string&, const FormatOptions&) {}

// Every format the program writes, in the order --help lists them. A new format is one more
// row: its name, a line for --help, its four writers, and whether it holds one site only and
// draws the arc.
constexpr std::array kFormats = {
    ListingFormat{"text", "the alignment listing (the default)", writeNothing, writeTextSeparator,
                  writeTextListing, writeNothing},
    ListingFormat{"csv", "one row per listed satellite (RFC 4180)", writeCsvHeader, writeNothing,
                  writeCsvRows, writeNothing},
    ListingFormat{"json", "one object per site, one line each", writeNothing, writeNothing,
                  writeJsonObject, writeNothing},
    ListingFormat{"svg", "the sky chart of one site, to print", writeNothing, writeNothing,
                  writeSkyChart, writeNothing, /*oneSite=*/true, /*drawsArc=*/true},
};

// Between two listings on the screen; a listing itself starts at its title, without the
// empty line the heading has above it.
constexpr std::string_view kFormFeedLine = "\f\n";
constexpr std::string_view kCsvLineEnd = "\r\n";  // RFC 4180 ends every record with CR LF

// A PC code as UTF-8, or as itself.
void appendCode(std::string& out, unsigned char code, bool utf8) {
  if (code < 128 || !utf8) {
    out += static_cast<char>(code);
    return;
  }
  char bytes[4];
  const int count = appendUtf8(unicodeForCode(code), bytes);
  out.append(bytes, static_cast<std::size_t>(count));
}

// The length of the run of ASCII at the start of `text`, looked at eight bytes at a time.
std::size_t asciiPrefix(std::string_view text) {
  constexpr std::uint64_t kHighBits = 0x8080808080808080U;
  std::size_t length = 0;
  for (std::uint64_t word = 0; length + sizeof word <= text.size(); length += sizeof word) {
    std::memcpy(&word, text.data() + length, sizeof word);
    if ((word & kHighBits) != 0) break;
  }
  while (length < text.size() && static_cast<unsigned char>(text[length]) < 128) ++length;
  return length;
}

void appendText(std::string& out, std::string_view text, bool utf8) {
  if (!utf8) {
    out += text;
    return;
  }
  // ASCII is the same in UTF-8: each run of it is copied in one piece.
  while (!text.empty()) {
    const std::size_t ascii = asciiPrefix(text);
    out.append(text.data(), ascii);
    if (ascii == text.size()) return;
    appendCode(out, static_cast<unsigned char>(text[ascii]), utf8);
    text.remove_prefix(ascii + 1);
  }
}

void appendCsvField(std::string& out, std::string_view text, bool utf8) {
  if (text.find_first_of(",\"\r\n") == std::string_view::npos) {
    appendText(out, text, utf8);
    return;
  }
  out += '"';
  for (const char c : text) {
    if (c == '"') out += '"';  // a quote inside a quoted field is doubled
    appendCode(out, static_cast<unsigned char>(c), utf8);
  }
  out += '"';
}

void appendJsonString(std::string& out, std::string_view text) {
  out += '"';
  for (const char c : text) {
    const auto code = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (code < 0x20 || code == 0x7F) {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\u%04X", code);
      out += escape;
    } else {
      appendCode(out, code, true);  // JSON text is Unicode
    }
  }
  out += '"';
}

void appendNumber(std::string& out, float value) {
  char digits[32];
  const auto [end, error] = std::to_chars(digits, digits + sizeof digits, value);
  out.append(digits, end);
}

// The members of a JSON object, "name":value, a comma before each but the first; the
// braces come with the writer's start and end.
class JsonMembers {
 public:
  explicit JsonMembers(std::string& out) : out_(out) { out_ += '{'; }
  JsonMembers(const JsonMembers&) = delete;
  JsonMembers& operator=(const JsonMembers&) = delete;
  ~JsonMembers() { out_ += '}'; }

  /// Starts a member; the caller appends its value to what this returns.
  std::string& key(std::string_view name) {
    if (!first_) out_ += ',';
    first_ = false;
    out_ += '"';
    out_ += name;
    out_ += "\":";
    return out_;
  }
  void text(std::string_view name, std::string_view value) { appendJsonString(key(name), value); }
  void number(std::string_view name, float value) { appendNumber(key(name), value); }

 private:
  std::string& out_;
  bool first_ = true;
};

bool isAlignmentPoint(const ListedSatellite& satellite) {
  return satellite.passCounter == 1.0f;
}

// The aids of the satellite in row `row` of the site; none without aids.
const SatelliteAids* satelliteAidsAt(const SiteResult& site, std::size_t row) {
  if (!site.aids || row >= site.aids->satellites.size()) return nullptr;
  return &site.aids->satellites[row];
}

// Aids fields after a CSV row's own, each after a comma; `count` empty ones without them.
void appendCsvAids(std::string& out, const std::vector<AidsField>& fields, std::size_t count) {
  if (fields.empty()) {
    out.append(count, ',');
    return;
  }
  for (const AidsField& field : fields) {
    out += ',';
    // Numbers and lists of ISO times hold no character CSV quotes: as they stand.
    if (field.number || field.list) {
      out += field.text;
    } else {
      appendCsvField(out, field.text, false);
    }
  }
}

// The aids' object: a number unquoted (null when there is none), a list as an array of texts.
void appendJsonAids(std::string& out, const std::vector<AidsField>& fields) {
  JsonMembers members(out);
  for (const AidsField& field : fields) {
    std::string& value = members.key(field.name);
    if (field.list) {
      value += '[';
      std::string_view items = field.text;
      for (bool firstItem = true; !items.empty(); firstItem = false) {
        const std::size_t blank = std::min(items.find(' '), items.size());
        if (!firstItem) value += ',';
        appendJsonString(value, items.substr(0, blank));
        items.remove_prefix(std::min(blank + 1, items.size()));
      }
      value += ']';
    } else if (field.number) {
      value += field.text.empty() ? "null" : field.text;
    } else {
      appendJsonString(value, field.text);
    }
  }
}

}  // namespace

std::span<const ListingFormat> listingFormats() {
  return kFormats;
}

const ListingFormat* findListingFormat(std::string_view name) {
  for (const ListingFormat& format : kFormats) {
    if (format.name == name) return &format;
  }
  return nullptr;
}

std::string shortestDecimal(float value) {
  std::string text;
  appendNumber(text, value);
  return text;
}

void writeTextSeparator(std::string& out, const FormatOptions& options) {
  if (!options.printer) out += kFormFeedLine;
}

void writeTextListing(std::string& out, const SiteResult& site, const FormatOptions& options) {
  StringSink bytes;
  if (options.printer) {
    PrinterChannel printer(bytes);
    printer.writeText("\f");  // the form feed that starts the page, as the dialogue sends it
    printer.endLine();
    writeListing(printer, site);
    if (site.aids) writePointingAids(printer, *site.aids);
    out += bytes.bytes();
    return;
  }
  PlainScreen screen(bytes);
  writeListing(screen, site);
  if (site.aids) writePointingAids(screen, *site.aids);
  std::string_view text = bytes.bytes();
  if (!text.empty() && text.front() == '\n') text.remove_prefix(1);
  appendText(out, text, options.utf8);
}

void writeCsvHeader(std::string& out, const FormatOptions& options) {
  out += "place,region,latitude,longitude,declination,label,satellite_longitude,azimuth,";
  out += "elevation,range_miles,range_km";
  if (options.aids) {
    for (const std::vector<std::string_view>& names : {siteAidsFieldNames(), aidsFieldNames()}) {
      for (const std::string_view name : names) {
        out += ',';
        out += name;
      }
    }
  }
  out += kCsvLineEnd;
}

void writeCsvRows(std::string& out, const SiteResult& site, const FormatOptions& options) {
  if (site.satellites.empty()) return;
  // The site's five fields are the same on every row of the site.
  std::string siteFields;
  appendCsvField(siteFields, site.placeName, options.utf8);
  siteFields += ',';
  appendCsvField(siteFields, site.regionName, options.utf8);
  siteFields += ',';
  appendNumber(siteFields, site.latitude);
  siteFields += ',';
  appendNumber(siteFields, site.longitude);
  siteFields += ',';
  appendNumber(siteFields, site.satellites.front().evaluation.declination);
  siteFields += ',';
  // With the aids, the site's aids fields and then the satellite's end every row.
  std::string siteAids;
  if (options.aids) {
    appendCsvAids(siteAids, site.aids ? siteAidsFields(*site.aids) : std::vector<AidsField>{},
                  siteAidsFieldNames().size());
  }
  for (std::size_t row = 0; row < site.satellites.size(); ++row) {
    const ListedSatellite& satellite = site.satellites[row];
    const LookAngles& angles = satellite.evaluation.angles;
    out += siteFields;
    appendCsvField(out, satellite.entry.label, options.utf8);
    out += ',';
    appendNumber(out, satellite.entry.longitude);
    out += ',';
    appendNumber(out, angles.azimuth);
    out += ',';
    if (!isAlignmentPoint(satellite)) {
      appendNumber(out, angles.elevation);
      out += ',';
      appendNumber(out, angles.rangeMiles);
      out += ',';
      appendNumber(out, angles.rangeKm);
    } else {
      out += ",,";  // the alignment point has no elevation and no ranges
    }
    if (options.aids) {
      out += siteAids;
      const SatelliteAids* aids = satelliteAidsAt(site, row);
      appendCsvAids(out, aids ? satelliteAidsFields(*aids) : std::vector<AidsField>{},
                    aidsFieldNames().size());
    }
    out += kCsvLineEnd;
  }
}

void writeJsonObject(std::string& out, const SiteResult& site, const FormatOptions&) {
  {
    JsonMembers members(out);
    members.text("place", site.placeName);
    members.text("region", site.regionName);
    members.number("latitude", site.latitude);
    members.number("longitude", site.longitude);
    if (site.satellites.empty()) {
      members.key("declination") += "null";
    } else {
      members.number("declination", site.satellites.front().evaluation.declination);
    }
    if (site.aids) appendJsonAids(members.key("aids"), siteAidsFields(*site.aids));
    std::string& list = members.key("satellites");
    list += '[';
    for (std::size_t row = 0; row < site.satellites.size(); ++row) {
      const ListedSatellite& satellite = site.satellites[row];
      const LookAngles& angles = satellite.evaluation.angles;
      if (row != 0) list += ',';
      JsonMembers entry(list);
      entry.text("label", satellite.entry.label);
      entry.number("longitude", satellite.entry.longitude);
      entry.number("azimuth", angles.azimuth);
      if (!isAlignmentPoint(satellite)) {
        entry.number("elevation", angles.elevation);
        entry.number("range_miles", angles.rangeMiles);
        entry.number("range_km", angles.rangeKm);
      }
      if (const SatelliteAids* aids = satelliteAidsAt(site, row)) {
        appendJsonAids(entry.key("aids"), satelliteAidsFields(*aids));
      }
    }
    list += ']';
  }
  out += '\n';
}

void writeSkyChart(std::string& out, const SiteResult& site, const FormatOptions&) {
  out += renderSkyChart(skyChartInput(site));
}

}  // namespace kivron
