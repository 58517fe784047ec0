#include "geometry/satellite_catalogue.h"

#include <array>
#include <cstdint>

#include "floor/text_to_number.h"
#include "geometry/look_angles.h"

namespace kivron {
namespace {

// The catalogue as typed into the program, leading blanks included: two before the labels of
// entries 1 to 44 (one before the star of entries 32 and 35, which carry Tessaroviacast), one
// before those of entries 45 to 65. The reader drops them. Entry 1 is the alignment point,
// whose longitude the driver replaces by the site's; entry 65 is the sentinel.
constexpr std::array<std::string_view, kCatalogueEntryCount> kEntryTexts = {
    "  Alignment Point, 180.0",  //  1
    "  INTELSAT IV-FB, 1.0",     //  2
    "  INTELSAT IVA-F2, 4.0",    //  3
    "  TELECOM F2, 5.0",         //  4
    "  TELECOM F1, 8.0",         //  5
    "  GORIZONT 4, 14.0",        //  6
    "  GORIZONT 7, 14.0",        //  7
    "  MARISAT F1, 14.0",        //  8
    "  INTELSAT V, 16.5",        //  9
    "  INTELSAT V-F6, 18.5",     // 10
    "  INTELSAT IVA-F4, 21.5",   // 11
    "  MARECS 2, 23.0",          // 12
    "  INTELSAT VA F10, 24.5",   // 13
    "  RADUGA 7, 25.0",          // 14
    "  MARECS A, 26.0",          // 15
    "  INTELSAT VA F11, 27.5",   // 16
    "  INTELSAT IVA-F1, 31.0",   // 17
    "  INTELSAT V-F4, 34.5",     // 18
    "  TDRS A, 41.0",            // 19
    "  FINANSAT II, 48.0",       // 20
    "  INTELSAT IV-F1, 50.0",    // 21
    "  INTELSAT V-F8, 53.0",     // 22
    "  SPACENET II, 69.0",       // 23
    "  SATCOM IIR, 72.0",        // 24
    "  GALAXY II, 74.0",         // 25
    "  GE K-2 (KU), 81.0",       // 26
    "  SATCOM IV, 82.0",         // 27
    "  GE K-1 (KU), 85.0",       // 28
    "  TELSTAR 302, 85.0",       // 29
    "  SPACENET 3, 87.0",        // 30
    "  SBS-4 (KU), 91.0",        // 31
    " *GALAXY III, 93.5",        // 32
    "  SBS-3 (KU), 95.0",        // 33
    "  TELSTAR 301, 96.0",       // 34
    " *GALAXY IV (KU), 99.0",    // 35
    "  SPACENET 4, 101.0",       // 36
    "  SBS-6 (KU), 99.0",        // 37
    "  GSTAR 1 (KU), 103.0",     // 38
    "  GSTAR 2 (KU), 105.0",     // 39
    "  ANIK D1, 104.5",          // 40
    "  ANIK C-1 (KU), 107.3",    // 41
    "  ANIK D2, 110.5",          // 42
    "  MORELOS F1, 113.5",       // 43
    "  MORELOS F2, 116.5",       // 44
    " SPACENET 1, 120.0",        // 45
    " TELSTAR 303, 123.0",       // 46
    " GALAXY 5, 125.0",          // 47
    " ASC 1, 128.0",             // 48
    " SATCOM C-3, 131.0",        // 49
    " GALAXY I, 133.0",          // 50
    " SATCOM C-4, 135.0",        // 51
    " SATCOM C-1, 137.0",        // 52
    " AURORA 1, 143.0",          // 53
    " INTELSAT IVA-F6, 181.0",   // 54
    " INTELSAT IVA-F3, 186.0",   // 55
    " RADUGA, 274.0",            // 56
    " PALAPA A1, 279.0",         // 57
    " PALAPA A2, 283.0",         // 58
    " INTELSAT V-F7, 297.0",     // 59
    " INTELSAT V-F5, 300.0",     // 60
    " INTELSAT V-F7, 303.0",     // 61
    " GORIZONT 1, 307.0",        // 62
    " ECS-1, 347.0",             // 63
    " ECS-2, 350.0",             // 64
    " NOMORE, 360.0",            // 65
};

constexpr bool isBlank(char c) {
  return c == ' ' || c == '\t' || c == '\n';
}

constexpr bool isDigit(char c) {
  return c >= '0' && c <= '9';
}

// One entry text cut as the reader cuts it, for the only form the built-in texts take:
// blanks, an unquoted label, a comma, blanks, digits with at most one decimal point, and
// the end of the text. Any other form does not compile, so the texts and their cut entries
// cannot drift apart unnoticed.
consteval CutEntry cutEntryText(std::string_view text) {
  std::size_t at = 0;
  while (at < text.size() && isBlank(text[at])) ++at;
  const std::size_t comma = text.find(',', at);
  if (comma == std::string_view::npos) throw "a built-in entry text has no comma";
  std::string_view label = text.substr(at, comma - at);
  while (!label.empty() && label.back() == ' ') label.remove_suffix(1);
  if (label.empty() || label.find('"') != std::string_view::npos) {
    throw "a built-in label is empty or quoted";
  }
  at = comma + 1;
  while (at < text.size() && isBlank(text[at])) ++at;
  // The number: its digits as one whole number and the count of decimals. The double of
  // whole / 10^decimals is the correctly rounded double of the decimal text, as the
  // conversion gives it; the float is then rounded from that double, as storeSingle does.
  std::uint64_t whole = 0;
  int decimals = 0;
  int digits = 0;
  bool point = false;
  for (; at < text.size(); ++at) {
    const char c = text[at];
    if (c == '.' && !point) {
      point = true;
    } else if (isDigit(c)) {
      whole = whole * 10 + static_cast<std::uint64_t>(c - '0');
      ++digits;
      if (point) ++decimals;
    } else {
      throw "a built-in longitude is not plain digits";
    }
  }
  if (digits == 0 || digits > 15) throw "a built-in longitude has no digits or too many";
  double scale = 1;
  for (int i = 0; i < decimals; ++i) scale *= 10;
  return CutEntry{label, static_cast<float>(static_cast<double>(whole) / scale)};
}

consteval std::array<CutEntry, kCatalogueEntryCount> cutEntryTexts() {
  std::array<CutEntry, kCatalogueEntryCount> entries{};
  for (std::size_t i = 0; i < kCatalogueEntryCount; ++i) entries[i] = cutEntryText(kEntryTexts[i]);
  return entries;
}

constexpr std::array<CutEntry, kCatalogueEntryCount> kCutEntries = cutEntryTexts();

}  // namespace

std::span<const std::string_view, kCatalogueEntryCount> satelliteCatalogue() {
  return kEntryTexts;
}

std::span<const CutEntry, kCatalogueEntryCount> cutCatalogue() {
  return kCutEntries;
}

CatalogueReader::CatalogueReader() : CatalogueReader(satelliteCatalogue()) {
  cutEntries_ = cutCatalogue();
}

CatalogueReader::CatalogueReader(std::span<const std::string_view> entryTexts)
    : entryTexts_(entryTexts) {}

void CatalogueReader::startItem(FailingPoint point) {
  if (entry_ == entryTexts_.size()) raiseFatalError(ErrorNumber::OutOfData, point);
  const std::string_view text = current();
  while (position_ < text.size() && isBlank(text[position_])) ++position_;
}

void CatalogueReader::endItem() {
  const std::string_view text = current();
  while (position_ < text.size() && isBlank(text[position_])) ++position_;
  if (position_ == text.size()) {
    ++entry_;  // onto the next entry text, or onto the end mark
    position_ = 0;
  } else if (text[position_] == ',') {
    ++position_;  // the next item comes from the same entry text
  } else {
    raiseFatalError(ErrorNumber::SyntaxError, FailingPoint::CatalogueSeparator);
  }
}

Text CatalogueReader::readText() {
  startItem(FailingPoint::CatalogueText);
  const std::string_view rest = current().substr(position_);
  Text item;
  if (!rest.empty() && rest.front() == '"') {
    // Quoted: kept whole, blanks and commas included, up to the closing quote if any.
    const std::size_t close = rest.find('"', 1);
    item = Text(rest.substr(1, close == std::string_view::npos ? rest.npos : close - 1));
    position_ += close == std::string_view::npos ? rest.size() : close + 1;
  } else {
    const std::size_t comma = rest.find(',');
    std::string_view cut = rest.substr(0, comma);
    position_ += cut.size();
    while (!cut.empty() && cut.back() == ' ') cut.remove_suffix(1);  // spaces only, not TAB
    item = Text(cut);
  }
  endItem();
  return item;
}

float CatalogueReader::readNumber() {
  startItem(FailingPoint::CatalogueNumber);
  const NumberReading reading = textToNumber(current().substr(position_));
  if (reading.status == NumberStatus::Overflow) {
    raiseFatalError(ErrorNumber::Overflow, FailingPoint::CatalogueNumber);
  }
  if (reading.status == NumberStatus::TypeMismatch) {
    raiseFatalError(ErrorNumber::TypeMismatch, FailingPoint::CatalogueNumber);
  }
  position_ += reading.length;
  const float number = storeSingle(reading.value, FailingPoint::CatalogueNumber);
  endItem();
  return number;
}

CatalogueEntry CatalogueReader::readEntry() {
  if (position_ == 0 && entry_ < cutEntries_.size()) {
    // The cursor stands at the start of a built-in text: its label and longitude, already
    // cut, and on to the next text, exactly as the two reads below would leave it.
    const CutEntry& cut = cutEntries_[entry_++];
    return CatalogueEntry{Text(cut.label), cut.longitude};
  }
  CatalogueEntry entry;
  entry.label = readText();
  entry.longitude = readNumber();
  return entry;
}

}  // namespace kivron
