// A receiver's satellite list in XML, as Linux-based satellite receivers and their editors
// keep it: a <satellites> root with one <sat name="19.2E Astra 1KR/1L/1M/1N" flags="..."
// position="192"> per satellite, the position in tenths of a degree, east positive and west
// negative; whatever a sat holds (its transponders) is not read. The XML is parsed by expat,
// which keeps no document in memory and reads no external entity.
#include <expat.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>

#include "user_files/catalogue_builder.h"
#include "user_files/csv_record.h"
#include "user_files/file_text.h"
#include "user_files/user_catalogue.h"

namespace kivron {
namespace {

constexpr long kLargestPosition = 1800;  // tenths of a degree either way

struct ListReading {
  XML_Parser parser = nullptr;
  CatalogueBuilder& builder;
  int depth = 0;
  std::size_t rootLine = 0;        // of <satellites>, once met
  std::size_t satellitesSeen = 0;  // <sat> elements, taken or refused
};

std::size_t currentLine(const ListReading& reading) {
  return static_cast<std::size_t>(XML_GetCurrentLineNumber(reading.parser));
}

const char* attribute(const XML_Char** attributes, const char* name) {
  for (std::size_t i = 0; attributes[i]; i += 2) {
    if (std::strcmp(attributes[i], name) == 0) return attributes[i + 1];
  }
  return nullptr;
}

// The position attribute as degrees the catalogue's own way ("19.2E", "5.0W", "0"), so that a
// satellite's longitude is the float a CSV line with the same degrees gives.
bool positionText(std::string_view position, std::string& degrees) {
  std::size_t at = 0;
  const bool west = !position.empty() && position[0] == '-';
  if (west || (!position.empty() && position[0] == '+')) ++at;
  if (at == position.size() || position.size() - at > 6) return false;
  long tenths = 0;
  for (; at < position.size(); ++at) {
    if (position[at] < '0' || position[at] > '9') return false;
    tenths = tenths * 10 + (position[at] - '0');
  }
  if (tenths > kLargestPosition) return false;
  degrees = std::to_string(tenths / 10) + "." + std::to_string(tenths % 10);
  if (tenths != 0) degrees += west ? "W" : "E";
  return true;
}

void readSatellite(ListReading& reading, const XML_Char** attributes) {
  const std::size_t line = currentLine(reading);
  const char* name = attribute(attributes, "name");
  const char* position = attribute(attributes, "position");
  if (!position) {
    reading.builder.refuse(line, "a sat without a position");
    return;
  }
  std::string degrees;
  CatalogueEntry entry;
  if (!positionText(position, degrees) ||
      readCatalogueLongitude(degrees, false, entry.longitude) != CatalogueLineStatus::Entry) {
    reading.builder.refuse(line, "the position '" + visibleField(position, true) +
                                     "' is not whole tenths of a degree from -1800 to 1800");
    return;
  }
  const std::string_view given = name ? name : "";
  Text label;
  const DecodeStatus decoded = decodeUserText(given, true, label);
  if (decoded != DecodeStatus::Decoded) {
    reading.builder.refuse(line, "the name: " + std::string(decodeStatusText(decoded)) + ": '" +
                                     visibleField(given, true) + "'");
    return;
  }
  const std::string_view trimmed = trimBlanks(label);
  const CatalogueLineStatus status = checkCatalogueLabel(trimmed);
  if (status != CatalogueLineStatus::Entry) {
    reading.builder.refuse(line, status == CatalogueLineStatus::EmptyLabel
                                     ? "a sat without a name"
                                     : catalogueLineText(status));
    return;
  }
  entry.label = Text(trimmed);
  if (!reading.builder.add(std::move(entry), line)) XML_StopParser(reading.parser, XML_FALSE);
}

void XMLCALL startElement(void* data, const XML_Char* element, const XML_Char** attributes) {
  ListReading& reading = *static_cast<ListReading*>(data);
  ++reading.depth;
  if (reading.depth == 1) {
    if (std::strcmp(element, "satellites") != 0) {
      reading.builder.refuse(currentLine(reading),
                             "not a receiver's satellite list: the root is <" +
                                 visibleField(element, true) + ">, not <satellites>");
      XML_StopParser(reading.parser, XML_FALSE);
      return;
    }
    reading.rootLine = currentLine(reading);
  } else if (reading.depth == 2 && std::strcmp(element, "sat") == 0) {
    ++reading.satellitesSeen;
    readSatellite(reading, attributes);
  }
}

void XMLCALL endElement(void* data, const XML_Char*) {
  --static_cast<ListReading*>(data)->depth;
}

}  // namespace

void readReceiverList(std::string_view fileText, CatalogueBuilder& builder) {
  std::unique_ptr<XML_ParserStruct, void (*)(XML_Parser)> parser(XML_ParserCreate(nullptr),
                                                                 XML_ParserFree);
  if (!parser) {
    builder.refuseFile("no memory for the XML parser");
    return;
  }
  ListReading reading{parser.get(), builder};
  XML_SetUserData(parser.get(), &reading);
  XML_SetElementHandler(parser.get(), startElement, endElement);
  // Parsed in pieces that an int can count, however large the file.
  constexpr std::size_t kPiece = 1 << 20;
  XML_Status status = XML_STATUS_OK;
  do {
    const std::size_t size = std::min(fileText.size(), kPiece);
    const bool last = size == fileText.size();
    status = XML_Parse(parser.get(), fileText.data(), static_cast<int>(size), last ? 1 : 0);
    fileText.remove_prefix(size);
    if (last) break;
  } while (status == XML_STATUS_OK);
  if (status == XML_STATUS_ERROR && XML_GetErrorCode(parser.get()) != XML_ERROR_ABORTED) {
    builder.refuse(currentLine(reading), std::string("malformed XML: ") +
                                             XML_ErrorString(XML_GetErrorCode(parser.get())));
  } else if (status == XML_STATUS_OK && reading.satellitesSeen == 0) {
    builder.refuse(reading.rootLine, "the <satellites> list holds no <sat> element");
  }
}

}  // namespace kivron
