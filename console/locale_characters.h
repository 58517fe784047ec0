// The character set of this process's locale (LC_CTYPE, from LC_ALL, LC_CTYPE or LANG), as the
// terminal and redirected text meet it. This file owns reading the locale and building a
// single-byte codeset's table through iconv; what the table means, and UTF-8 itself, belong to
// the code page (code_page.h). Platform code: the rest of the program gets a CodesetTable.
#pragma once

#include <string>
#include <string_view>

#include "floor/code_page.h"

namespace kivron {

/// True when the locale's codeset is UTF-8. The locale is read on the first call (it costs
/// more than the rest of a batch run's start) and kept.
bool localeIsUtf8();

/// What the name of a locale says of its codeset, before any locale is loaded.
enum class LocaleNameCodeset {
  Ascii,    // "C" or "POSIX": the C library's own locale, in ASCII
  Utf8,     // a name whose codeset is UTF-8, of a locale that `installed` finds
  Unknown,  // anything else: only setlocale can tell
};

/// The codeset that `name` (as LC_ALL, LC_CTYPE or LANG give it) names: "C.UTF-8",
/// "en_GB.utf8@euro" and the like are UTF-8 when `installed` says that the locale's directory
/// (its name with the codeset as the C library writes it, "C.utf8", or as given) holds its
/// LC_CTYPE. A name with a path in it, or none at all, is Unknown.
LocaleNameCodeset codesetOfLocaleName(std::string_view name,
                                      bool (*installed)(const std::string& directory));

/// The locale's codeset as a table, for a locale that is not UTF-8: ASCII for the C and POSIX
/// locales without iconv; any other codeset through iconv, and ASCII when iconv cannot convert
/// it (a static program whose C library's converters are missing, say), so that a character
/// is then shown as "?" rather than as a byte the terminal may read otherwise.
CodesetTable localeCodesetTable();

/// The table of the codeset named `codeset` (as nl_langinfo(CODESET) names it), converted
/// through iconv from the PC set (IBM437); ASCII when iconv cannot convert between the two.
CodesetTable codesetTableThroughIconv(const std::string& codeset);

}  // namespace kivron
