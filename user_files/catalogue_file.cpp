/*
 * Turns a user's satellite catalogue into a load of entries and messages. The bytes are read whole
 * and bounded first, then the first content in them picks one of three formats, and that format's
 * reader fills a single builder, which hands over the load at the end. A file that cannot be
 * opened or read as text gives a load with a message and no entries. A refused line only adds its
 * message and reading goes on, so one run reports many bad lines, until the satellite limit stops
 * it.
 */
#include "user_files/catalogue_file.h"

#include <cerrno>
#include <cstring>

#include "floor/settings.h"
#include "user_files/catalogue_builder.h"
#include "user_files/csv_record.h"
#include "user_files/file_text.h"
#include "user_files/line_bound.h"
#include "user_files/user_catalogue.h"
#include "user_files/user_file.h"

namespace kivron {
namespace {

bool isCapital(char c) {
  return c >= 'A' && c <= 'Z';
}

bool isDigit(char c) {
  return c >= '0' && c <= '9';
}

// "S19.2E", "S5W": a satellite's code in a sources list, the position with E or W after it.
bool isSatelliteCode(std::string_view word) {
  std::size_t at = 1;
  // The length test comes first, so word[1] exists when it is read.
  if (word.size() < 3 || word[0] != 'S' || !isDigit(word[at])) return false;
  while (at < word.size() && isDigit(word[at])) ++at;
  if (at < word.size() && word[at] == '.') {
    ++at;
    if (at == word.size() || !isDigit(word[at])) return false;
    while (at < word.size() && isDigit(word[at])) ++at;
  }
  // Exactly one character may be left, and testing that first keeps word[at] in range: in "S19.2E"
  // the digits end at 5 and the length is 6.
  return at + 1 == word.size() && (word[at] == 'E' || word[at] == 'W');
}

bool looksLikeSourcesLine(std::string_view line) {
  // The line must not be empty, which the caller ensures by passing over blank lines.
  if (line.front() == '#') return true;
  const std::size_t blank = line.find_first_of(" \t");
  const std::string_view word = line.substr(0, blank);
  if (isSatelliteCode(word)) return true;
  return word.size() == 1 && isCapital(word[0]) && blank != std::string_view::npos &&
         line.find(',') == std::string_view::npos;
}

void readCsvCatalogue(std::string_view fileText, bool utf8, CatalogueBuilder& builder) {
  const auto everyLine = [](std::string_view) { return true; };
  // The result of add can be ignored here, since readTextLines stops by itself once the builder is
  // full.
  readTextLines(fileText, utf8, builder, everyLine, [&](std::size_t lineNumber, const Text& text) {
    CatalogueLine read = readCatalogueLine(text);
    switch (read.status) {
      case CatalogueLineStatus::Entry:
        builder.add(std::move(read.entry), lineNumber);
        break;
      case CatalogueLineStatus::Blank:
        break;
      case CatalogueLineStatus::Header:
        if (lineNumber == 1) break;
        [[fallthrough]];
      default:
        builder.refuse(lineNumber, catalogueLineText(read.status));
        break;
    }
  });
}

}  // namespace

CatalogueBuilder::CatalogueBuilder(std::string_view name, const CatalogueEntry& alignmentPoint)
    : name_(name) {
  // The alignment point is always entry 0, so the entry count is one more than the satellites
  // added.
  load_.entries.push_back(alignmentPoint);
}

bool CatalogueBuilder::add(CatalogueEntry entry, std::size_t line) {
  if (full_) return false;
  // By the numbers in the message, 359 satellites and the alignment point make 360 entries, so the
  // 360th satellite is the one refused.
  if (load_.entries.size() == kUserSatelliteLimit + 1) {
    refuse(line, "more than 359 satellites; a pass takes at most 360 entries");
    full_ = true;
    return false;
  }
  load_.entries.push_back(std::move(entry));
  return true;
}

void CatalogueBuilder::refuse(std::size_t line, std::string_view why) {
  load_.messages += lineMessage(name_, line, why);
}

void CatalogueBuilder::refuseFile(std::string_view why) {
  load_.messages += "kivron: " + name_ + ": " + std::string(why) + "\n";
}

CatalogueLoad CatalogueBuilder::finish() {
  if (load_.accepted() && load_.entries.size() == 1) refuseFile("no satellites");
  // The load is moved out, so this is the last call on a builder.
  return std::move(load_);
}

CatalogueFormat recogniseCatalogue(std::string_view fileText) {
  // The mark is dropped for recognition only; the readers get the text as it was loaded.
  fileText = withoutByteOrderMark(fileText);
  const std::size_t first = fileText.find_first_not_of(" \t\r\n");
  if (first == std::string_view::npos) return CatalogueFormat::Csv;
  if (fileText[first] == '<') return CatalogueFormat::ReceiverList;
  std::size_t at = 0;
  std::string_view line;
  while (splitBoundedLine(fileText, at, line)) {
    if (trimBlanks(line).empty()) continue;
    // The first line that is not blank decides for the whole file.
    return looksLikeSourcesLine(line) ? CatalogueFormat::SourcesList : CatalogueFormat::Csv;
  }
  return CatalogueFormat::Csv;
}

CatalogueLoad readCatalogueFile(std::string_view fileText, std::string_view name, bool utf8,
                                const CatalogueEntry& alignmentPoint) {
  CatalogueBuilder builder(name, alignmentPoint);
  switch (recogniseCatalogue(fileText)) {
    case CatalogueFormat::Csv:
      readCsvCatalogue(fileText, utf8, builder);
      break;
    case CatalogueFormat::ReceiverList:
      readReceiverList(fileText, builder);
      break;
    case CatalogueFormat::SourcesList:
      readSourcesList(fileText, utf8, builder);
      break;
  }
  return builder.finish();
}

CatalogueLoad loadCatalogueFile(const std::string& path, bool utf8,
                                const CatalogueEntry& alignmentPoint) {
  CatalogueLoad failed;
  const OpenedFile opened = openNamedFile("--catalogue", path);
  if (!opened.file) {
    failed.messages = opened.message;
    return failed;
  }
  std::string text;
  std::string block(settings::kCatalogueReadBytes, '\0');
  std::size_t count = 0;
  while ((count = std::fread(block.data(), 1, block.size(), opened.file)) > 0) {
    // Tested before appending, so the text never grows past the limit; a file of exactly that size
    // is accepted.
    if (text.size() + count > settings::kLargestCatalogueBytes) {
      failed.messages =
          "kivron: --catalogue '" + visibleName(path) + "': larger than " +
          std::to_string(settings::kLargestCatalogueBytes / (std::size_t{1024} * 1024)) +
          " MiB, which no catalogue is\n";
      return failed;
    }
    text.append(block, 0, count);
    // A NUL byte is no text (/dev/zero, a program file), unless the file is XML in UTF-16.
    const bool utf16 = text.rfind("\xFF\xFE", 0) == 0 || text.rfind("\xFE\xFF", 0) == 0;
    // Only the first count bytes are searched, as a short read leaves older bytes behind them in
    // the block.
    if (!utf16 && std::memchr(block.data(), 0, count) != nullptr) {
      failed.messages =
          "kivron: --catalogue '" + visibleName(path) + "': a NUL byte: not a text file\n";
      return failed;
    }
  }
  // fread gives 0 both at the end and on an error, and only ferror tells them apart.
  if (std::ferror(opened.file)) {
    failed.messages =
        "kivron: --catalogue '" + visibleName(path) + "': " + std::strerror(errno) + "\n";
    return failed;
  }
  return readCatalogueFile(text, opened.name, utf8, alignmentPoint);
}

}  // namespace kivron
