#include "listing/alignment_listing.h"

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>

#include "listing/number_rendering.h"

namespace kivron {
namespace {

constexpr std::string_view kScreenTitle =
    "              TESSAROVIACAST SATELLITE ANTENNA ALIGNMENT LISTING";
// The same title with fewer leading blanks, so it starts further left on paper than on the screen.
constexpr std::string_view kPrinterTitle =
    "        TESSAROVIACAST SATELLITE ANTENNA ALIGNMENT LISTING";
constexpr std::string_view kFormFeed = "\f";

// The columns of the listing.
constexpr int kLatitudeLabelColumn = 31;
constexpr int kLongitudeLabelColumn = 43;
// The values stand three columns to the right of their labels: 31 to 34 for the latitude, 43 to 46
// for the longitude.
constexpr int kLatitudeValueColumn = 34;
constexpr int kLongitudeValueColumn = 46;
constexpr int kLabelColumn = 1;
constexpr int kLongitudeColumn = 18;
// Leaves the longitude columns 18 to 25, eight characters, before WEST.
constexpr int kWestColumn = 26;
constexpr int kAzimuthColumn = 37;
constexpr int kElevationColumn = 49;
constexpr int kRangeMilesColumn = 59;
constexpr int kRangeKmColumn = 70;
// The azimuth and elevation headings start two columns left of their values (35 against 37, 47
// against 49); the range headings share the column of theirs.
constexpr int kAzimuthHeadingColumn = 35;
constexpr int kElevationHeadingColumn = 47;

// The entries the listing keys its extra lines to.
constexpr float kAlignmentPointEntry = 1.0f;
// Compared with the entry's own number, not with a count of rows written: in a listing where entry
// 53 is not listed, no row starts a second page. Whole numbers this small are exact in a float, so
// == is reliable.
constexpr float kSecondPageEntry = 53.0f;

// The text of a satellite's longitude. A file of sites lists the catalogue's few longitudes
// on every site, so their texts are kept, per thread, in a small table indexed by the float's
// bits, each looked for in its slot and the next three; the text stays valid until the next
// call. The built-in catalogue's 60 longitudes all stay in it.
std::string_view satelliteLongitudeText(float longitude) {
  struct Kept {
    std::uint32_t bits = 0;
    bool filled = false;
    NumberText text;
  };
  constexpr int kIndexBits = 8;
  constexpr std::size_t kSlots = std::size_t{1} << kIndexBits;
  constexpr std::size_t kProbes = 4;
  static thread_local std::array<Kept, kSlots> kept{};
  const auto bits = std::bit_cast<std::uint32_t>(longitude);
  const std::size_t home = (bits * 0x9E3779B1u) >> (32 - kIndexBits);
  for (std::size_t probe = 0; probe < kProbes; ++probe) {
    Kept& slot = kept[(home + probe) % kSlots];
    if (slot.filled && slot.bits == bits) return slot.text.view();
    if (!slot.filled) {
      slot = {bits, true, renderFree(longitude)};
      return slot.text.view();
    }
  }
  // All four taken by other longitudes: the first gives way.
  Kept& slot = kept[home];
  slot = {bits, true, renderFree(longitude)};
  return slot.text.view();
}

void writeColumnHeadings(OutputChannel& channel) {
  channel.endLine();
  channel.tabTo(kAzimuthHeadingColumn);
  channel.writeText("AZIMUTH");
  channel.tabTo(kElevationHeadingColumn);
  channel.writeText("ELEVATION");
  channel.tabTo(kRangeMilesColumn);
  channel.writeText("RANGEM");
  channel.tabTo(kRangeKmColumn);
  channel.writeText("RANGEK");
  channel.endLine();
}

}  // namespace

void writeHeading(OutputChannel& channel, std::string_view placeName, std::string_view regionName,
                  float latitude, float longitude) {
  channel.endLine();
  channel.writeText(channel.isPrinter() ? kPrinterTitle : kScreenTitle);
  channel.endLine();
  channel.endLine();
  channel.tabTo(1);
  // Without a place name the region is left out too, together with the comma.
  if (!placeName.empty()) {  // the dialogue never gives an empty place name
    channel.writeText(placeName);
    channel.writeText(", ");
    channel.writeText(regionName);
  }
  channel.tabTo(kLatitudeLabelColumn);
  channel.writeText(" LATITUDE ");
  channel.tabTo(kLongitudeLabelColumn);
  channel.writeText(" LONGITUDE ");
  channel.endLine();
  channel.tabTo(kLatitudeValueColumn);
  // The free form has no fixed width, so the next value is placed by a tab and not by counting
  // blanks.
  channel.writeNumber(renderFree(latitude).view());
  channel.tabTo(kLongitudeValueColumn);
  channel.writeNumber(renderFree(longitude).view());
  channel.endLine();
  if (channel.isPrinter()) channel.endLine();
}

void writeRow(OutputChannel& channel, float passCounter, const CatalogueEntry& entry,
              const EntryEvaluation& evaluation) {
  const bool secondPage = channel.isPrinter() && passCounter == kSecondPageEntry;
  if (secondPage) {
    channel.writeText(kFormFeed);
    channel.endLine();
    channel.writeText(kFormFeed);
    channel.endLine();
  }
  if (passCounter == kAlignmentPointEntry) {
    channel.tabTo(1);
    channel.writeText("ANTENNA DECLINATION ");
    channel.writeMasked(renderMasked(kAngleField, evaluation.declination).view());
    channel.writeText(" DEGREES");
    channel.endLine();
  }
  if (passCounter == kAlignmentPointEntry || secondPage) writeColumnHeadings(channel);

  channel.tabTo(kLabelColumn);
  // A longer label of a catalogue file is cut to its 16 columns, short of the longitude's
  // sign column; CSV and JSON hold it whole.
  channel.writeText(std::string_view(entry.label).substr(0, kLongitudeColumn - 1 - kLabelColumn));
  channel.tabTo(kLongitudeColumn);
  channel.writeNumber(satelliteLongitudeText(entry.longitude));
  channel.tabTo(kWestColumn);
  channel.writeText("WEST");
  channel.tabTo(kAzimuthColumn);
  channel.writeMasked(renderMasked(kAzimuthField, evaluation.angles.azimuth).view());
  if (passCounter == kAlignmentPointEntry) {
    // The alignment point shows no elevation and no ranges; its row ends after column 70.
    channel.tabTo(kRangeKmColumn);
    channel.writeText(" ");
    channel.endLine();
    return;
  }
  channel.tabTo(kElevationColumn);
  channel.writeMasked(renderMasked(kAngleField, evaluation.angles.elevation).view());
  channel.tabTo(kRangeMilesColumn);
  channel.writeMasked(renderMasked(kRangeField, evaluation.angles.rangeMiles).view());
  channel.tabTo(kRangeKmColumn);
  channel.writeMasked(renderMasked(kRangeField, evaluation.angles.rangeKm).view());
  channel.endLine();
}

std::size_t plainRowText(const CatalogueEntry& entry, const EntryEvaluation& evaluation,
                         int lineWidth, std::array<char, kPlainRowRoom>& row) {
  // writeRow's steps from the first column: each text must end before the column of the
  // next tabulation (or, the last, within the line), so that no fitting rule, wrap or
  // tabulation to a passed column comes into play; then the row is its pieces and blanks.
  if (lineWidth < kRangeKmColumn) return 0;
  std::size_t at = 0;  // the end of the row so far
  // Blanks up to `column`, which the row has not passed.
  auto tabTo = [&](int column) {
    const auto start = static_cast<std::size_t>(column - 1);
    std::memset(row.data() + at, ' ', start - at);
    at = start;
  };
  auto put = [&](std::string_view text) {
    std::memcpy(row.data() + at, text.data(), text.size());
    at += text.size();
  };
  // The label is at most 16 characters: it ends before the longitude's column.
  put(std::string_view(entry.label).substr(0, kLongitudeColumn - 1 - kLabelColumn));
  tabTo(kLongitudeColumn);
  // The longitude is a number item: its blank follows it.
  const std::string_view longitude = satelliteLongitudeText(entry.longitude);
  if (longitude.size() >= static_cast<std::size_t>(kWestColumn - kLongitudeColumn)) return 0;
  put(longitude);
  row[at++] = ' ';
  tabTo(kWestColumn);
  put("WEST");
  // Each field is written where it starts, with whatever bytes follow its text, which the
  // next piece writes over; NumberText's room still ends inside the row's.
  static_assert(kRangeKmColumn - 1 + sizeof(NumberText::chars) + 1 <= kPlainRowRoom);
  auto field = [&](ListingField which, float value, int column, int nextColumn) {
    tabTo(column);
    at += static_cast<std::size_t>(writeListingFieldText(which, value, row.data() + at));
    return at <= static_cast<std::size_t>(nextColumn - 1);
  };
  if (!field(ListingField::Azimuth, evaluation.angles.azimuth, kAzimuthColumn, kElevationColumn) ||
      !field(ListingField::Angle, evaluation.angles.elevation, kElevationColumn,
             kRangeMilesColumn) ||
      !field(ListingField::Range, evaluation.angles.rangeMiles, kRangeMilesColumn,
             kRangeKmColumn) ||
      !field(ListingField::Range, evaluation.angles.rangeKm, kRangeKmColumn, lineWidth + 1)) {
    return 0;
  }
  row[at++] = '\n';
  return at;
}

// Entry 1 must be the first satellite of the site for the declination and the column headings to
// stand above the other rows. A site with no satellites gets the heading alone.
void writeListing(OutputChannel& channel, const SiteResult& site) {
  writeHeading(channel, site.placeName, site.regionName, site.latitude, site.longitude);
  for (const ListedSatellite& satellite : site.satellites) {
    writeRow(channel, satellite.passCounter, satellite.entry, satellite.evaluation);
  }
}

}  // namespace kivron
