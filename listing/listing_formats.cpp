#include "listing/listing_formats.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "floor/code_page.h"
#include "floor/gathering_sink.h"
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

// The first byte from 128 up in [at, end), or end: eight bytes at a time.
const char* firstHighByte(const char* at, const char* end) {
  constexpr std::uint64_t kHighBits = 0x8080808080808080u;
  for (; end - at >= 8; at += 8) {
    std::uint64_t word;
    std::memcpy(&word, at, sizeof word);
    if ((word & kHighBits) != 0) break;
  }
  while (at < end && static_cast<unsigned char>(*at) < 128) ++at;
  return at;
}

// The codes below 128 in runs, each run in one piece; only the codes from 128 up are
// converted one at a time.
void appendText(std::string& out, std::string_view text, bool utf8) {
  if (!utf8) {
    out += text;
    return;
  }
  const char* at = text.data();
  const char* const end = at + text.size();
  while (at < end) {
    const char* const run = at;
    at = firstHighByte(at, end);
    out.append(run, static_cast<std::size_t>(at - run));
    if (at < end) appendCode(out, static_cast<unsigned char>(*at++), true);
  }
}

// A CSV field is quoted when it holds a comma, a quote or a line end: one pass over the
// text, without a search per character of the set.
bool needsCsvQuotes(std::string_view text) {
  bool quote = false;
  for (const char c : text) quote |= (c == ',') | (c == '"') | (c == '\r') | (c == '\n');
  return quote;
}

void appendCsvField(std::string& out, std::string_view text, bool utf8) {
  if (!needsCsvQuotes(text)) {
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

// Whether a byte stands for itself in a JSON string: printable ASCII other than the quote and
// the backslash.
bool plainInJson(unsigned char code) {
  return code >= 0x20 && code < 0x7F && code != '"' && code != '\\';
}

void appendJsonString(std::string& out, std::string_view text) {
  out += '"';
  const char* at = text.data();
  const char* const end = at + text.size();
  while (at < end) {
    const char* const run = at;
    while (at < end && plainInJson(static_cast<unsigned char>(*at))) ++at;
    out.append(run, static_cast<std::size_t>(at - run));
    if (at == end) break;
    const char c = *at++;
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
  out.append(digits, static_cast<std::size_t>(end - digits));
}

// One row built in a buffer of its own and appended in one piece: the numbers are written
// straight into it and the fixed pieces copied without a call each. The caller sees to it
// that what it writes fits (room()).
class RowBuffer {
 public:
  static constexpr std::size_t kSize = 1024;
  /// The most a float's shortest text takes ("-1.17549435e-38").
  static constexpr std::size_t kNumberRoom = 16;

  std::size_t room() const { return static_cast<std::size_t>(buffer_ + kSize - at_); }
  void text(std::string_view text) {
    std::memcpy(at_, text.data(), text.size());
    at_ += text.size();
  }
  template <std::size_t N>
  void literal(const char (&text)[N]) {
    std::memcpy(at_, text, N - 1);
    at_ += N - 1;
  }
  void byte(char c) { *at_++ = c; }
  void number(float value) { at_ = std::to_chars(at_, buffer_ + kSize, value).ptr; }
  /// Appends the row to `out` and starts the next one (as a length: a pair of pointers would
  /// take the string's general replace).
  void appendTo(std::string& out) {
    out.append(buffer_, static_cast<std::size_t>(at_ - buffer_));
    at_ = buffer_;
  }

 private:
  char buffer_[kSize];
  char* at_ = buffer_;
};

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
  // The channel appends into a buffer of its own, passed on to `out` in large pieces; on the
  // screen the listing's opening LF is left out.
  class Appender final : public ByteSink {
   public:
    Appender(std::string& out, bool dropFirstLineFeed)
        : out_(out), dropFirstLineFeed_(dropFirstLineFeed) {}
    void write(std::string_view bytes) override {
      if (dropFirstLineFeed_ && !bytes.empty()) {
        dropFirstLineFeed_ = false;
        if (bytes.front() == '\n') bytes.remove_prefix(1);
      }
      out_ += bytes;
    }

   private:
    std::string& out_;
    bool dropFirstLineFeed_;
  };
  const std::size_t start = out.size();
  Appender appender(out, !options.printer);
  GatheringSink bytes(appender);
  if (options.printer) {
    PrinterChannel printer(bytes);
    printer.writeText("\f");  // the form feed that starts the page, as the dialogue sends it
    printer.endLine();
    writeListing(printer, site);
    if (site.aids) writePointingAids(printer, *site.aids);
    bytes.flush();
    return;
  }
  {
    PlainScreen screen(bytes);
    // The rows after the alignment point, which nearly always keep to their columns, are
    // laid out straight into the gathered bytes; the screen stays at the start of a line.
    writeHeading(screen, site.placeName, site.regionName, site.latitude, site.longitude);
    std::array<char, kPlainRowRoom> row;
    for (const ListedSatellite& satellite : site.satellites) {
      if (!isAlignmentPoint(satellite) && screen.position() == 0) {
        const std::size_t length =
            plainRowText(satellite.entry, satellite.evaluation, screen.lineWidth(), row);
        if (length > 0) {
          bytes.append(std::string_view(row.data(), length));
          continue;
        }
      }
      writeRow(screen, satellite.passCounter, satellite.entry, satellite.evaluation);
    }
    if (site.aids) writePointingAids(screen, *site.aids);
  }
  bytes.flush();
  if (!options.utf8) return;
  // The PC codes from 128 up (a place's letters, the table's rules) become UTF-8: from the
  // first of them on, the text is converted again.
  const std::size_t high = static_cast<std::size_t>(
      firstHighByte(out.data() + start, out.data() + out.size()) - out.data());
  if (high == out.size()) return;
  const std::string rest = out.substr(high);
  out.resize(high);
  appendText(out, rest, true);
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
  // The site's five fields are the same on every row of the site: written once on the first
  // row, and copied from there to the others.
  const std::size_t siteStart = out.size();
  appendCsvField(out, site.placeName, options.utf8);
  out += ',';
  appendCsvField(out, site.regionName, options.utf8);
  out += ',';
  appendNumber(out, site.latitude);
  out += ',';
  appendNumber(out, site.longitude);
  out += ',';
  appendNumber(out, site.satellites.front().evaluation.declination);
  out += ',';
  const std::size_t siteSize = out.size() - siteStart;
  // With the aids, the site's aids fields and then the satellite's end every row.
  std::string siteAids;
  if (options.aids) {
    appendCsvAids(siteAids, site.aids ? siteAidsFields(*site.aids) : std::vector<AidsField>{},
                  siteAidsFieldNames().size());
  }
  RowBuffer buffer;
  for (std::size_t row = 0; row < site.satellites.size(); ++row) {
    const ListedSatellite& satellite = site.satellites[row];
    const LookAngles& angles = satellite.evaluation.angles;
    const std::string_view entryText =
        options.entryTexts ? options.entryTexts->find(satellite.passCounter, satellite.entry)
                           : std::string_view();
    // A satellite's row whose texts were made once, without the aids: built in the buffer.
    if (row != 0 && !entryText.empty() && !options.aids &&
        siteSize + entryText.size() + 4 * RowBuffer::kNumberRoom + 8 <= buffer.room()) {
      buffer.text(std::string_view(out).substr(siteStart, siteSize));
      buffer.text(entryText);
      buffer.number(angles.azimuth);
      buffer.byte(',');
      buffer.number(angles.elevation);
      buffer.byte(',');
      buffer.number(angles.rangeMiles);
      buffer.byte(',');
      buffer.number(angles.rangeKm);
      buffer.literal("\r\n");
      buffer.appendTo(out);
      continue;
    }
    if (row != 0) out.append(out, siteStart, siteSize);
    if (!entryText.empty()) {
      out += entryText;
    } else {
      appendCsvField(out, satellite.entry.label, options.utf8);
      out += ',';
      appendNumber(out, satellite.entry.longitude);
      out += ',';
    }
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

void writeJsonObject(std::string& out, const SiteResult& site, const FormatOptions& options) {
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
    RowBuffer buffer;
    for (std::size_t row = 0; row < site.satellites.size(); ++row) {
      const ListedSatellite& satellite = site.satellites[row];
      const LookAngles& angles = satellite.evaluation.angles;
      if (row != 0) list += ',';
      const std::string_view entryText =
          options.entryTexts ? options.entryTexts->find(satellite.passCounter, satellite.entry)
                             : std::string_view();
      // The object's start, label and longitude as kept, up to the azimuth's name; the
      // members after it as JsonMembers writes them.
      if (!entryText.empty() && !isAlignmentPoint(satellite) && !site.aids &&
          entryText.size() + 4 * RowBuffer::kNumberRoom + 48 <= buffer.room()) {
        buffer.text(entryText);
        buffer.number(angles.azimuth);
        buffer.literal(",\"elevation\":");
        buffer.number(angles.elevation);
        buffer.literal(",\"range_miles\":");
        buffer.number(angles.rangeMiles);
        buffer.literal(",\"range_km\":");
        buffer.number(angles.rangeKm);
        buffer.byte('}');
        buffer.appendTo(list);
        continue;
      }
      if (!entryText.empty()) {
        list += entryText;
        appendNumber(list, angles.azimuth);
        if (!isAlignmentPoint(satellite)) {
          list += ",\"elevation\":";
          appendNumber(list, angles.elevation);
          list += ",\"range_miles\":";
          appendNumber(list, angles.rangeMiles);
          list += ",\"range_km\":";
          appendNumber(list, angles.rangeKm);
        }
        if (const SatelliteAids* aids = satelliteAidsAt(site, row)) {
          list += ",\"aids\":";
          appendJsonAids(list, satelliteAidsFields(*aids));
        }
        list += '}';
        continue;
      }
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

EntryTexts::EntryTexts(const ListingFormat& format, std::span<const CatalogueEntry> entries,
                       const FormatOptions& options) {
  const bool csv = format.writeSite == writeCsvRows;
  const bool json = format.writeSite == writeJsonObject;
  if (!csv && !json) return;
  entries_.assign(entries.begin(), entries.end());
  kept_.reserve(entries.size());
  for (std::size_t index = 0; index < entries.size(); ++index) {
    const std::size_t start = texts_.size();
    // The alignment point's longitude is the site's: nothing is kept for it.
    if (index != 0) {
      const CatalogueEntry& entry = entries[index];
      if (csv) {
        appendCsvField(texts_, entry.label, options.utf8);
        texts_ += ',';
        appendNumber(texts_, entry.longitude);
        texts_ += ',';
      } else {
        texts_ += "{\"label\":";
        appendJsonString(texts_, entry.label);
        texts_ += ",\"longitude\":";
        appendNumber(texts_, entry.longitude);
        texts_ += ",\"azimuth\":";
      }
    }
    kept_.push_back({start, texts_.size() - start});
  }
}

std::string_view EntryTexts::find(float passCounter, const CatalogueEntry& entry) const {
  // Pass counter N is the Nth entry walked: entries_[N - 1].
  if (!(passCounter >= 2.0f) || passCounter > static_cast<float>(entries_.size())) return {};
  const auto index = static_cast<std::size_t>(passCounter) - 1;
  const CatalogueEntry& kept = entries_[index];
  if (std::bit_cast<std::uint32_t>(kept.longitude) !=
          std::bit_cast<std::uint32_t>(entry.longitude) ||
      kept.label != entry.label) {
    return {};
  }
  return std::string_view(texts_).substr(kept_[index].start, kept_[index].size);
}

void writeSkyChart(std::string& out, const SiteResult& site, const FormatOptions&) {
  out += renderSkyChart(skyChartInput(site));
}

}  // namespace kivron
