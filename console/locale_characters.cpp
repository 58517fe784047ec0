#include "console/locale_characters.h"

#include <iconv.h>
#include <langinfo.h>
#include <unistd.h>

#include <cctype>
#include <clocale>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "floor/settings.h"

namespace kivron {
namespace {

// The codeset that nl_langinfo names for the C and POSIX locales.
constexpr const char* kAsciiCodeset = "ANSI_X3.4-1968";

// The locale name that setlocale(LC_CTYPE, "") takes from the environment.
const char* ctypeLocaleName() {
  for (const char* variable : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    const char* value = std::getenv(variable);
    if (value != nullptr && *value != '\0') return value;
  }
  return "C";
}

// Whether the locale directory `directory` under the C library's default path holds an
// LC_CTYPE.
bool installedLocale(const std::string& directory) {
  std::string path(settings::kLocaleDirectory);
  path += '/';
  path += directory;
  path += "/LC_CTYPE";
  return access(path.c_str(), R_OK) == 0;
}

// A codeset name as the C library compares it: letters and digits only, in lower case.
std::string normalizedCodeset(std::string_view codeset) {
  std::string normal;
  for (const char c : codeset) {
    if (std::isalnum(static_cast<unsigned char>(c))) {
      normal += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
  }
  return normal;
}

// The codeset of the locale: from its name where that tells it (setlocale would find the
// C.UTF-8 of most systems only after reading the locale alias file), otherwise as
// setlocale and nl_langinfo give it.
const std::string& localeCodeset() {
  static const std::string codeset = [] {
    const LocaleNameCodeset named = std::getenv("LOCPATH") != nullptr
                                        ? LocaleNameCodeset::Unknown
                                        : codesetOfLocaleName(ctypeLocaleName(), &installedLocale);
    if (named == LocaleNameCodeset::Ascii) return std::string(kAsciiCodeset);
    if (named == LocaleNameCodeset::Utf8) return std::string("UTF-8");
    if (!std::setlocale(LC_CTYPE, "")) return std::string(kAsciiCodeset);
    const char* name = nl_langinfo(CODESET);
    return std::string(name ? name : kAsciiCodeset);
  }();
  return codeset;
}

}  // namespace

LocaleNameCodeset codesetOfLocaleName(std::string_view name,
                                      bool (*installed)(const std::string& directory)) {
  if (name == "C" || name == "POSIX") return LocaleNameCodeset::Ascii;
  if (name.empty() || name.find('/') != std::string_view::npos) return LocaleNameCodeset::Unknown;
  // language[_territory][.codeset][@modifier]
  const std::size_t dot = name.find('.');
  if (dot == std::string_view::npos) return LocaleNameCodeset::Unknown;
  const std::size_t at = name.find('@', dot);
  const std::string_view codeset =
      name.substr(dot + 1, at == std::string_view::npos ? at : at - dot - 1);
  const std::string normal = normalizedCodeset(codeset);
  if (normal != "utf8") return LocaleNameCodeset::Unknown;
  const std::string_view modifier = at == std::string_view::npos ? "" : name.substr(at);
  const std::string language(name.substr(0, dot));
  if (installed(language + "." + normal + std::string(modifier)) || installed(std::string(name))) {
    return LocaleNameCodeset::Utf8;
  }
  return LocaleNameCodeset::Unknown;
}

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
