#include "console/locale_characters.h"

#include <iconv.h>
#include <langinfo.h>

#include <clocale>
#include <cstdint>
#include <cstring>

namespace kivron {
namespace {

// The codeset that nl_langinfo names for the C and POSIX locales.
constexpr const char* kAsciiCodeset = "ANSI_X3.4-1968";

const std::string& localeCodeset() {
  static const std::string codeset = [] {
    if (!std::setlocale(LC_CTYPE, "")) return std::string(kAsciiCodeset);
    const char* name = nl_langinfo(CODESET);
    return std::string(name ? name : kAsciiCodeset);
  }();
  return codeset;
}

}  // namespace

bool localeIsUtf8() {
  return localeCodeset() == "UTF-8";
}

CodesetTable localeCodesetTable() {
  const std::string& codeset = localeCodeset();
  // The C locale needs no converter: a static program then loads none.
  if (codeset == kAsciiCodeset) return asciiCodeset();
  return codesetTableThroughIconv(codeset);
}

CodesetTable codesetTableThroughIconv(const std::string& codeset) {
  iconv_t toCodeset = iconv_open(codeset.c_str(), "IBM437");
  // iconv_open fails with (iconv_t)-1; compared as a number, not made from one.
  if (reinterpret_cast<std::intptr_t>(toCodeset) == -1) return asciiCodeset();
  // IBM437 in iconv has the controls at codes 1 to 31 and 127; the PC set's glyphs there
  // (the section sign, the pilcrow, ...) are converted from their Unicode form.
  iconv_t glyphsToCodeset = iconv_open(codeset.c_str(), "UTF-8");
  const bool glyphs = reinterpret_cast<std::intptr_t>(glyphsToCodeset) != -1;
  CodesetTable table = buildCodesetTable([&](int code, char* bytes) {
    const bool low = code < 32 || code == 127;
    if (low && !glyphs) return -1;
    char in[4];
    std::size_t inLeft = 1;
    in[0] = static_cast<char>(code);
    if (low) {
      inLeft =
          static_cast<std::size_t>(appendUtf8(unicodeForCode(static_cast<std::uint8_t>(code)), in));
    }
    iconv_t converter = low ? glyphsToCodeset : toCodeset;
    char* inPointer = in;
    char* outPointer = bytes;
    std::size_t outLeft = 8;
    const std::size_t converted = iconv(converter, &inPointer, &inLeft, &outPointer, &outLeft);
    // Back to the initial shift state, so that one character's conversion leaves nothing
    // behind for the next; a stateful codeset's shift bytes count in the length.
    iconv(converter, nullptr, nullptr, &outPointer, &outLeft);
    if (converted != 0) return -1;  // not in the codeset, or only as a look-alike
    return static_cast<int>(outPointer - bytes);
  });
  if (glyphs) iconv_close(glyphsToCodeset);
  iconv_close(toCodeset);
  return table;
}

}  // namespace kivron
