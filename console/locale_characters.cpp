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
  CodesetTable table = buildCodesetTable([&](int code, char* bytes) {
    char in = static_cast<char>(code);
    char* inPointer = &in;
    std::size_t inLeft = 1;
    char* outPointer = bytes;
    std::size_t outLeft = 8;
    const std::size_t converted = iconv(toCodeset, &inPointer, &inLeft, &outPointer, &outLeft);
    // Back to the initial shift state, so that one character's conversion leaves nothing
    // behind for the next; a stateful codeset's shift bytes count in the length.
    iconv(toCodeset, nullptr, nullptr, &outPointer, &outLeft);
    if (converted != 0) return -1;  // not in the codeset, or only as a look-alike
    return static_cast<int>(outPointer - bytes);
  });
  iconv_close(toCodeset);
  return table;
}

}  // namespace kivron
