// The floor of the sites batch: the least a program must do to turn a file of sites into the
// rows kivron writes for them, against which bench/sites_bench.sh measures kivron on the same
// file. Per site it parses the line, works out each catalogue entry's look angles in double
// precision with the same formulas (the same calls of the trigonometric functions and square
// roots, the last two longitudes' results taken again as kivron does) and writes the rows:
// CSV and JSON with the shortest float texts of std::to_chars, text as fixed-point figures in
// columns. What is the same for every site (the labels and longitudes of the catalogue, the
// headings) is written once and copied; one buffer, one write of 1 MiB at a time, one core.
//
// Usage: sites_floor csv|json|text < sites.csv > rows
// It reads the built-in catalogue as kivron's pass walks it, and nothing else of kivron.
#include <unistd.h>

#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "flow/site_pass.h"

namespace {

// The float literal is widened to double, so its value is about 8.7e-8 above pi; each conversion
// through kDegree carries that excess.
constexpr double kPi = 3.1415927f;
constexpr double kDegree = kPi / 180;
constexpr double kRangeScale = 26475.0;
constexpr double kRangeCoefficient = 0.295f;
constexpr double kKilometresPerMile = 1.60935f;
constexpr double kInverseArcRadiusRatio = 1.0 / double{6.61f};
constexpr double kEarthRadius = 3964.0;
constexpr double kArcHeight = 22300.0;

enum class Format { Csv, Json, Text };

// listed stays false for a satellite out of view. In that case evaluate may already have filled
// the ranges or the elevation, so the other fields count only when listed is true.
struct Angles {
  bool listed = false;
  float azimuth = 0, elevation = 0, miles = 0, km = 0;
};

// The longitude in degrees serves as text and as the key for reusing results; radians holds the
// converted value, rounded to float, that evaluate subtracts.
struct Entry {
  std::string label;
  float longitude = 0;
  double radians = 0;
  std::string prefix;  // the entry's own fields as the format writes them, made once
};

// Every writer below appends here. To capture text in another string, main swaps that string with
// this one, runs the writers and swaps back.
std::string out;

// Below 1 MiB (1 << 20 bytes) nothing is sent unless `all` is set. One write may take only part of
// the bytes, so the loop goes on from where it stopped.
void flush(bool all) {
  if (!all && out.size() < (1u << 20)) return;
  const char* p = out.data();
  std::size_t left = out.size();
  while (left > 0) {
    const ssize_t n = ::write(STDOUT_FILENO, p, left);
    if (n <= 0) return;
    p += n;
    left -= static_cast<std::size_t>(n);
  }
  out.clear();
}

// Without a precision, to_chars gives the shortest text that reads back as the same float, so
// 33.7f comes out as 33.7 rather than its longer double expansion.
void number(float value) {
  char digits[32];
  const auto result = std::to_chars(digits, digits + sizeof digits, value);
  out.append(digits, result.ptr);
}

// A figure with `decimals` decimals, right-aligned in `width` columns, thousands grouped
// when `grouped`.
void fixed(double value, int decimals, int width, bool grouped) {
  // The figure is rounded to a whole number of units or tenths, and its characters are gathered
  // from the last to the first. With 0 decimals, width 12 and grouping, 22229.6 becomes 22230, is
  // gathered as "032,22" and comes out as "22,230" after six blanks.
  char digits[32];
  const double scale = decimals == 1 ? 10 : 1;
  auto whole = static_cast<long long>(std::llround(std::fabs(value) * scale));
  int n = 0;
  char reversed[32];
  int group = 0;
  if (decimals == 1) {
    reversed[n++] = static_cast<char>('0' + whole % 10);
    reversed[n++] = '.';
    whole /= 10;
  }
  // The body runs at least once, so a value below 1 keeps its leading zero: 0.4 leaves whole at 0
  // after the tenths and still gives "0.4". The comma is added only when a fourth digit follows,
  // so none can lead the figure.
  do {
    if (grouped && group == 3) {
      reversed[n++] = ',';
      group = 0;
    }
    reversed[n++] = static_cast<char>('0' + whole % 10);
    whole /= 10;
    ++group;
  } while (whole > 0);
  if (value < 0) reversed[n++] = '-';
  int at = 0;
  // Padding only fills up to the width; a longer figure is written whole and pushes the rest of
  // the row to the right.
  for (int i = n; i < width; ++i) digits[at++] = ' ';
  while (n > 0) digits[at++] = reversed[--n];
  out.append(digits, static_cast<std::size_t>(at));
}

// Angles are in radians, longitudes counted westward. Intermediate results are narrowed to float
// at set points, and those roundings show in the shortest texts that number writes, so merging or
// reordering steps can change the output.
Angles evaluate(double siteLongitude, double sinPhi, double cosPhi, bool southern,
                double satellite) {
  Angles angles;
  auto d = static_cast<float>(siteLongitude - satellite);
  // Brings the difference into half a turn either way: a site at 350 degrees and a satellite at 10
  // differ by 340, which becomes -20.
  if (std::fabs(d) > kPi) d = static_cast<float>(std::remainder(double{d}, 2 * kPi));
  // A quarter turn or more away is out of view. Written as a negated comparison, the test also
  // turns away a NaN.
  if (!(std::fabs(d) < kPi / 2)) return angles;
  const double cosD = std::cos(double{d});
  const double x = cosPhi * cosD;
  angles.miles = static_cast<float>(kRangeScale * std::sqrt(1 - x * kRangeCoefficient));
  angles.km = static_cast<float>(double{angles.miles} * kKilometresPerMile);
  // This is the arc cosine of x, the angle at the earth's centre, made from an arc tangent. Right
  // below the satellite x is 1 and the quotient infinite; kPi / 2 exceeds the true value slightly,
  // so b is about 4.4e-8 and the division by s below is not by zero.
  const auto b = static_cast<float>(
      -std::atan(double{static_cast<float>(x)} / std::sqrt(1 - x * x)) + kPi / 2);
  const auto s = static_cast<float>(std::sin(double{b}));
  const auto t = static_cast<float>((std::cos(double{b}) - kInverseArcRadiusRatio) / s);
  const auto e = static_cast<float>(std::atan(double{t}));
  angles.elevation = static_cast<float>(e / kDegree);
  if (angles.elevation < 0) return angles;
  float azimuth = 180;
  // On the satellite's own meridian the azimuth stays 180 and the division by a zero tangent is
  // avoided. Otherwise a positive d puts the satellite to the east: latitude 33.7 with d of 2
  // degrees gives a of about 3.6 and an azimuth of 176.4. On the equator q is 0, the quotient
  // infinite and a 90.
  if (d != 0) {
    const auto q = static_cast<float>(sinPhi / std::tan(std::fabs(double{d})));
    const auto a = static_cast<float>(std::atan(1.0 / q) / kDegree);
    azimuth = d < 0 ? 180 + a : 180 - a;
  }
  // South of the equator sinPhi, and so a, is negative. With a of -3.6 and a negative d, 176.4
  // becomes -3.6 and then 356.4; with a positive d, 183.6 becomes 3.6.
  if (southern) {
    azimuth -= 180;
    if (azimuth < 0) azimuth += 360;
  }
  angles.azimuth = azimuth;
  angles.listed = true;
  return angles;
}

void csvText(std::string_view text) {
  // Quotes are put on only where a separator, quote or line end would break the field; inside them
  // a quote is doubled.
  if (text.find_first_of(",\"\r\n") == std::string_view::npos) {
    out += text;
    return;
  }
  out += '"';
  for (const char c : text) {
    if (c == '"') out += '"';
    out += c;
  }
  out += '"';
}

void jsonText(std::string_view text) {
  out += '"';
  for (const char c : text) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  out += '"';
}

std::string_view trim(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return text;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string_view name = argc > 1 ? argv[1] : "csv";
  // Any name other than json or text, or none at all, selects CSV.
  const Format format = name == "json" ? Format::Json : name == "text" ? Format::Text : Format::Csv;
  std::vector<Entry> entries;
  for (const kivron::CatalogueEntry& built : kivron::builtInCatalogueEntries()) {
    Entry& entry = entries.emplace_back();
    entry.label = built.label;
    entry.longitude = built.longitude;
    entry.radians = static_cast<float>(built.longitude * kDegree);
    // The entry's own fields, once.
    std::swap(entry.prefix, out);
    if (format == Format::Csv) {
      csvText(entry.label);
      out += ',';
      number(entry.longitude);
      out += ',';
    } else if (format == Format::Json) {
      out += "{\"label\":";
      jsonText(entry.label);
      out += ",\"longitude\":";
      number(entry.longitude);
      out += ",\"azimuth\":";
    } else {
      out += entry.label;
      // Pads the label to 18 columns but leaves at least one blank: 10 letters get 8 blanks, 20
      // letters get 1.
      out.append(18 - std::min<std::size_t>(entry.label.size(), 17), ' ');
      fixed(entry.longitude, 1, 5, false);
      out += "   WEST   ";
    }
    // Moves the finished text into the prefix and gives out its earlier contents back.
    std::swap(entry.prefix, out);
  }
  if (format == Format::Csv) {
    out +=
        "place,region,latitude,longitude,declination,label,satellite_longitude,azimuth,"
        "elevation,range_miles,range_km\r\n";
  }
  std::string line;
  std::string site;
  bool firstSite = true;
  char buffer[1 << 16];
  std::size_t begin = 0, end = 0;
  for (;;) {
    // One line of the input.
    line.clear();
    bool got = false;
    for (;;) {
      // The unread bytes are [begin, end), kept from one line to the next; the buffer is refilled
      // only once they are used up. A line that crosses a refill is put together in pieces.
      if (begin == end) {
        const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (n <= 0) break;
        begin = 0;
        end = static_cast<std::size_t>(n);
      }
      const void* lf = std::memchr(buffer + begin, '\n', end - begin);
      const std::size_t stop =
          lf ? static_cast<std::size_t>(static_cast<const char*>(lf) - buffer) : end;
      line.append(buffer + begin, stop - begin);
      // Set even for an empty piece, which tells a blank line from the end of the input and lets a
      // last line without a line feed through.
      got = true;
      begin = lf ? stop + 1 : end;
      if (lf) break;
    }
    if (!got) break;
    // "PLACE, REGION",latitude,longitude
    const std::size_t lastComma = line.rfind(',');
    // Searching from the end keeps commas inside the place field out of the way. A comma at
    // position 0 must stop here, since lastComma - 1 would wrap around in the next search.
    if (lastComma == std::string::npos || lastComma == 0) continue;
    const std::size_t middleComma = line.rfind(',', lastComma - 1);
    if (middleComma == std::string::npos) continue;
    float latitude = 0, longitude = 0;
    if (std::from_chars(line.data() + middleComma + 1, line.data() + lastComma, latitude).ec !=
            std::errc{} ||
        std::from_chars(line.data() + lastComma + 1, line.data() + line.size(), longitude).ec !=
            std::errc{}) {
      continue;  // the header
    }
    std::string_view placeField(line.data(), middleComma);
    if (placeField.size() >= 2 && placeField.front() == '"')
      placeField = placeField.substr(1, placeField.size() - 2);
    const std::size_t comma = placeField.find(',');
    const std::string_view place = trim(placeField.substr(0, comma));
    const std::string_view region =
        comma == std::string_view::npos ? std::string_view() : trim(placeField.substr(comma + 1));
    // Must come before the conversion to radians and the reuse key below: -10 becomes 350, and
    // that is also the value written.
    if (longitude < 0) longitude += 360;

    const bool southern = latitude < 0;
    const auto phi = static_cast<float>(latitude * kDegree);
    const double sinPhi = std::sin(double{phi});
    const double cosPhi = std::cos(double{phi});
    const auto siteLongitude = static_cast<float>(longitude * kDegree);
    // The angle whose tangent is R sin(phi) / (H + R(1 - cos(phi))), with R the earth's radius and
    // H the arc's height. Latitude 33.7 gives about 2199 / 22966, or 5.47 degrees; the sign of a
    // southern latitude is dropped next.
    float declination = static_cast<float>(
        std::atan(sinPhi / ((1 - cosPhi) * kEarthRadius + kArcHeight) * kEarthRadius) / kDegree);
    declination = std::fabs(declination);

    // The site's own fields, once per site.
    site.clear();
    // Sets the rows still waiting in out aside while the site's fields are written. No flush may
    // come before the swap back, as out does not hold those rows meanwhile.
    std::swap(site, out);
    if (format == Format::Csv) {
      csvText(place);
      out += ',';
      csvText(region);
      out += ',';
      number(latitude);
      out += ',';
      number(longitude);
      out += ',';
      number(declination);
      out += ',';
    } else if (format == Format::Json) {
      out += "{\"place\":";
      jsonText(place);
      out += ",\"region\":";
      jsonText(region);
      out += ",\"latitude\":";
      number(latitude);
      out += ",\"longitude\":";
      number(longitude);
      out += ",\"declination\":";
      number(declination);
      out += ",\"satellites\":[";
    } else {
      if (!firstSite) out += "\f\n";
      out += "              TESSAROVIACAST SATELLITE ANTENNA ALIGNMENT LISTING\n\n";
      out += place;
      out += ", ";
      out += region;
      out += "                   LATITUDE    LONGITUDE\n                        ";
      fixed(latitude, 1, 10, false);
      fixed(longitude, 1, 13, false);
      out += "\nANTENNA DECLINATION ";
      fixed(declination, 1, 4, false);
      out +=
          " DEGREES\n\n                                  AZIMUTH     ELEVATION   RANGEM     "
          "RANGEK\n";
    }
    std::swap(site, out);
    // Text gets its heading once, even if no satellite follows. CSV repeats the site's fields on
    // each row, and JSON puts them before its first row.
    if (format == Format::Text) out += site;
    firstSite = false;

    // The last two computed results, replaced in turn; a reuse does not change the order. The kept
    // flags stop an empty slot, whose key is 0, from matching a longitude of 0.
    std::array<std::pair<float, Angles>, 2> recent{};
    std::array<bool, 2> kept{};
    std::size_t next = 0;
    bool firstRow = true;
    for (std::size_t i = 0; i < entries.size(); ++i) {
      const Entry& entry = entries[i];
      // The first catalogue entry stands for the site's own meridian, so it is evaluated at the
      // site's longitude, with a difference of 0.
      const double satellite = i == 0 ? siteLongitude : entry.radians;
      const float key = i == 0 ? longitude : entry.longitude;
      Angles angles;
      if (kept[0] && recent[0].first == key) {
        angles = recent[0].second;
      } else if (kept[1] && recent[1].first == key) {
        angles = recent[1].second;
      } else {
        angles = evaluate(siteLongitude, sinPhi, cosPhi, southern, satellite);
        recent[next] = {key, angles};
        kept[next] = true;
        next = (next + 1) % 2;
      }
      // This drops the alignment row too: beyond about 81.3 degrees of latitude, where the cosine
      // falls below 1 / 6.61, even the site's own meridian gives a negative elevation.
      if (!angles.listed) continue;
      if (format == Format::Csv) {
        out += site;
        if (i == 0) {
          out += "Alignment Point,";
          number(longitude);
          // The alignment row has no elevation or ranges; the three commas keep its column count
          // equal to the heading's.
          out += ",180,,,\r\n";
          continue;
        }
        out += entry.prefix;
        number(angles.azimuth);
        out += ',';
        number(angles.elevation);
        out += ',';
        number(angles.miles);
        out += ',';
        number(angles.km);
        out += "\r\n";
      } else if (format == Format::Json) {
        if (firstRow) {
          out += site;
        } else {
          out += ',';
        }
        if (i == 0) {
          out += "{\"label\":\"Alignment Point\",\"longitude\":";
          number(longitude);
          out += ",\"azimuth\":180}";
        } else {
          out += entry.prefix;
          number(angles.azimuth);
          out += ",\"elevation\":";
          number(angles.elevation);
          out += ",\"range_miles\":";
          number(angles.miles);
          out += ",\"range_km\":";
          number(angles.km);
          out += '}';
        }
      } else {
        if (i == 0) {
          out += "Alignment Point ";
          fixed(longitude, 1, 6, false);
          out += "   WEST       180.0\n";
          continue;
        }
        out += entry.prefix;
        fixed(angles.azimuth, 1, 9, false);
        fixed(angles.elevation, 1, 11, false);
        fixed(angles.miles, 0, 12, true);
        fixed(angles.km, 0, 11, true);
        out += '\n';
      }
      firstRow = false;
    }
    // If no row was listed, the site's opening has not been written yet, so it goes out here with
    // an empty array.
    if (format == Format::Json) out += firstRow ? site + "]}\n" : "]}\n";
    // Checked between sites only, so the buffer can pass 1 MiB by up to one site's output.
    flush(false);
  }
  flush(true);
  return 0;
}
