// Fuzz target: whole sites and catalogue files on arbitrary bytes, with the bounds of a
// user's file. The input is read as a sites file through LineReader (from a memory stream)
// and readSiteLine, with and without UTF-8 decoding, and as a catalogue file in whichever
// format its content makes it (CSV, a receiver's XML list, a sources list). Besides crashes
// and undefined behaviour it checks the contracts of their headers:
//  - no line given is longer than the bound plus one byte, and the lines with their line ends
//    account for every byte up to the end or a NUL when none was cut at the bound;
//  - a site's place and region hold at most settings::kLongestName characters, the place one
//    at least, and its latitude is from -90 to 90;
//  - a catalogue holds the alignment point, then 1 to 359 satellites, or messages and no
//    more; each label 1 to 255 characters, each longitude from 0 to 360;
//  - every message is one line "kivron: ..." with no control byte in it.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "floor/settings.h"
#include "tests/support/fuzz_check.h"
#include "user_files/catalogue_file.h"
#include "console/line_reader.h"
#include "user_files/line_bound.h"
#include "user_files/sites_file.h"

namespace kivron {
namespace {

// A short bound, so that the fuzzer's inputs meet it often.
constexpr std::size_t kBound = 64;

void checkMessages(std::string_view messages) {
  std::size_t at = 0;
  while (at < messages.size()) {
    const std::size_t end = messages.find('\n', at);
    CHECK(end != std::string_view::npos);
    const std::string_view line = messages.substr(at, end - at);
    CHECK(line.rfind("kivron: ", 0) == 0);
    for (const char c : line) CHECK(static_cast<unsigned char>(c) >= 0x20 && c != 0x7F);
    at = end + 1;
  }
}

void checkSitesFile(std::string_view bytes, bool utf8) {
  std::string copy(bytes);
  std::FILE* input = fmemopen(copy.data(), copy.size(), "rb");
  if (!input) return;
  LineReader reader(input, kBound);
  std::string line;
  std::size_t read = 0;
  std::size_t lineBytes = 0;
  std::size_t lineNumber = 0;
  bool nul = false;
  bool cut = false;
  while (reader.next(line, lineBytes)) {
    CHECK(!nul);  // nothing after a NUL
    CHECK(line.size() <= kBound + 1);
    read += lineBytes;
    nul = hasNulByte(line);
    cut = cut || lineTooLong(line, kBound);
    SiteLocation site;
    std::string why;
    switch (readSiteLine(line, ++lineNumber, utf8, site, why)) {
      case SiteLineStatus::Site:
        CHECK(!site.placeName.empty() && site.placeName.size() <= settings::kLongestName);
        CHECK(site.regionName.size() <= settings::kLongestName);
        CHECK(site.latitude >= -90.0f && site.latitude <= 90.0f);
        break;
      case SiteLineStatus::Refused:
        CHECK(!why.empty());
        checkMessages("kivron: " + why + "\n");
        break;
      case SiteLineStatus::Skipped:
        break;
    }
  }
  // The rest of a line cut at the bound is counted with the line after it, if there is one.
  CHECK(read <= bytes.size());
  if (!nul && !cut) CHECK(read == bytes.size());
  std::fclose(input);
}

void checkCatalogueFile(std::string_view bytes, bool utf8) {
  const CatalogueEntry point{"Alignment Point", 95.5f};
  const CatalogueLoad load = readCatalogueFile(bytes, "f", utf8, point);
  checkMessages(load.messages);
  CHECK(!load.entries.empty() && load.entries.front().label == point.label);
  if (!load.accepted()) return;
  CHECK(load.entries.size() >= 2 && load.entries.size() <= kUserSatelliteLimit + 1);
  for (std::size_t i = 1; i < load.entries.size(); ++i) {
    const CatalogueEntry& entry = load.entries[i];
    CHECK(!entry.label.empty() && entry.label.size() <= settings::kLongestName);
    CHECK(entry.longitude >= 0.0f && entry.longitude <= 360.0f);
  }
}

}  // namespace
}  // namespace kivron

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  kivron::checkSitesFile(bytes, false);
  kivron::checkSitesFile(bytes, true);
  kivron::checkCatalogueFile(bytes, false);
  kivron::checkCatalogueFile(bytes, true);
  return 0;
}
