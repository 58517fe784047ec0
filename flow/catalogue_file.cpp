/*
 * Reads a catalogue file whole into memory, then splits it into lines and appends each satellite
 * behind the alignment point. Refusals gather in `messages`, and any text there makes accepted()
 * false, so entries may be partly filled in a load that was refused.
 */
#include "flow/catalogue_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#include "floor/settings.h"
#include "flow/command_line.h"
#include "geometry/user_catalogue.h"

namespace kivron {

CatalogueLoad readCatalogueFile(std::string_view fileText, std::string_view name, bool utf8,
                                const CatalogueEntry& alignmentPoint) {
  CatalogueLoad load;
  load.entries.push_back(alignmentPoint);
  std::size_t lineNumber = 0;
  std::size_t at = 0;
  while (at < fileText.size()) {
    // Without a final newline, find gives npos and the minimum makes the last line end at the
    // text's end.
    const std::size_t end = std::min(fileText.find('\n', at), fileText.size());
    std::string_view line = fileText.substr(at, end - at);
    at = end + 1;
    ++lineNumber;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (lineNumber == 1) line = withoutByteOrderMark(line);
    Text text;
    if (!decodeValueText(line, utf8, text)) {
      // Reading goes on after a bad line, so one run reports the others too.
      load.messages += lineMessage(name, lineNumber, "a character outside the PC character set");
      continue;
    }
    CatalogueLine read = readCatalogueLine(text);
    switch (read.status) {
      case CatalogueLineStatus::Entry:
        // The alignment point counts as an entry: at 360 entries there are 359 satellites, and the
        // next one ends the reading.
        if (load.entries.size() == kUserSatelliteLimit + 1) {
          load.messages += lineMessage(
              name, lineNumber, "more than 359 satellites; a pass takes at most 360 entries");
          return load;
        }
        load.entries.push_back(std::move(read.entry));
        break;
      case CatalogueLineStatus::Blank:
        break;
      case CatalogueLineStatus::Header:
        if (lineNumber == 1) break;
        [[fallthrough]];
      default:
        load.messages += lineMessage(name, lineNumber, catalogueLineText(read.status));
        break;
    }
  }
  // A file whose lines were all refused keeps those messages instead of this one.
  if (load.accepted() && load.entries.size() == 1) {
    load.messages = "kivron: " + std::string(name) + ": no satellites\n";
  }
  return load;
}

CatalogueLoad loadCatalogueFile(const std::string& path, bool utf8,
                                const CatalogueEntry& alignmentPoint) {
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "rb"), std::fclose);
  std::string text;
  if (file) {
    std::string block(settings::kCatalogueReadBytes, '\0');
    std::size_t count = 0;
    while ((count = std::fread(block.data(), 1, block.size(), file.get())) > 0) {
      text.append(block, 0, count);
    }
  }
  // fread returns 0 both at the end and on an error, so ferror tells them apart.
  if (!file || std::ferror(file.get())) {
    CatalogueLoad failed;
    failed.messages = "kivron: --catalogue '" + path + "': " + std::strerror(errno) + "\n";
    return failed;
  }
  return readCatalogueFile(text, path, utf8, alignmentPoint);
}

}  // namespace kivron
