#include "console/locale_characters.h"

#include <gtest/gtest.h>
#include <iconv.h>

#include <bit>
#include <cstdint>
#include <string>

namespace kivron {
namespace {

// The PC set's own table (shown under UTF-8) and the C library's IBM437 (which the other
// locales go through) must show every printable code alike. The controls differ on purpose:
// the C library reads codes 1 to 31 and 127 as controls, the screen shows them as glyphs.
// The locale directories of a system with C.UTF-8 and en_GB.UTF-8@euro installed, as the C
// library names them.
bool installedForTest(const std::string& directory) {
  return directory == "C.utf8" || directory == "en_GB.utf8@euro";
}

TEST(LocaleCharacters, TheLocaleNameToldFromItsCodesetOnlyWhenInstalled) {
  const struct {
    const char* name;
    LocaleNameCodeset codeset;
  } cases[] = {
      {"C", LocaleNameCodeset::Ascii},
      {"POSIX", LocaleNameCodeset::Ascii},
      {"C.UTF-8", LocaleNameCodeset::Utf8},
      {"C.utf8", LocaleNameCodeset::Utf8},
      {"C.Utf-8", LocaleNameCodeset::Utf8},
      {"en_GB.UTF-8@euro", LocaleNameCodeset::Utf8},
      {"en_GB.UTF-8", LocaleNameCodeset::Unknown},  // not installed: setlocale says no
      {"xx_YY.UTF-8", LocaleNameCodeset::Unknown},
      {"de_DE.ISO-8859-1", LocaleNameCodeset::Unknown},
      {"de_DE", LocaleNameCodeset::Unknown},
      {"C.UTF-16", LocaleNameCodeset::Unknown},
      {"../C.UTF-8", LocaleNameCodeset::Unknown},  // a path: for setlocale to refuse
      {"", LocaleNameCodeset::Unknown},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(codesetOfLocaleName(c.name, &installedForTest), c.codeset);
  }
}

TEST(LocaleCharacters, ThePcTableAgreesWithTheCLibrarysIbm437) {
  // Code points in the machine's own byte order, read as a std::uint32_t.
  const char* const utf32 = std::endian::native == std::endian::little ? "UTF-32LE" : "UTF-32BE";
  iconv_t toUnicode = iconv_open(utf32, "IBM437");
  if (reinterpret_cast<std::intptr_t>(toUnicode) == -1) GTEST_SKIP() << "iconv has no IBM437 here";
  for (int code = 32; code < 256; ++code) {
    if (code == 127) continue;
    SCOPED_TRACE(code);
    char in = static_cast<char>(code);
    std::uint32_t unicode = 0;
    char* inPointer = &in;
    char* outPointer = reinterpret_cast<char*>(&unicode);
    std::size_t inLeft = 1;
    std::size_t outLeft = sizeof unicode;
    ASSERT_EQ(iconv(toUnicode, &inPointer, &inLeft, &outPointer, &outLeft), 0u);
    EXPECT_EQ(unicode, static_cast<std::uint32_t>(unicodeForCode(static_cast<std::uint8_t>(code))));
  }
  iconv_close(toUnicode);
}

// A codeset's table through iconv: which PC codes each codeset shows as themselves, which
// typed bytes are read back, and what it lacks.
TEST(LocaleCharacters, CodesetTablesThroughIconv) {
  struct Case {
    const char* codeset;
    std::uint8_t code;
    int byte;       // the byte that shows the code; 0: shown as "?"
    int readsBack;  // the code a typed `byte` gives (-1: a beep); checked where byte != 0
  } cases[] = {
      {"ISO-8859-1", 0x90, 0xC9, 0x90},  // É
      {"ISO-8859-1", 0x82, 0xE9, 0x82},  // é
      {"ISO-8859-1", 0xE1, 0xDF, 0xE1},  // ß
      {"ISO-8859-1", 0xFF, 0xA0, 0xFF},  // the no-break space
      {"ISO-8859-1", 'A', 'A', -2},
      {"ISO-8859-1", 0xC4, 0, 0},        // a box-drawing line
      {"ISO-8859-1", 0x01, 0, 0},        // a glyph below 32 that the codeset lacks
      {"ISO-8859-1", 0x15, 0xA7, 0x15},  // the section sign, a glyph below 32
      {"ISO-8859-1", 0x14, 0xB6, 0x14},  // the pilcrow
      {"ISO-8859-1", 0x7F, 0, 0},        // the house
      {"ISO-8859-15", 0x90, 0xC9, 0x90},
      {"KOI8-R", 0xC4, 0, 0},        // at 0x80, among the C1 controls: not sent
      {"KOI8-R", 0xB3, 0, 0},        // the same, at 0x81
      {"KOI8-R", 0xCD, 0xA0, 0xCD},  // a double line, above the C1 controls
      {"CP1252", 0x9F, 0, 0},        // ƒ at 0x83: not sent either
      {"EUC-JP", 0xE0, 0, 0},        // α takes two bytes: shown as "?"
      {"EUC-JP", 'A', 'A', -2},
      {"ANSI_X3.4-1968", 0x90, 0, 0},
      {"NO-SUCH-CODESET", 0x90, 0, 0},  // iconv cannot: ASCII
      {"NO-SUCH-CODESET", 'A', 'A', -2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.codeset) + " code " + std::to_string(c.code));
    const CodesetTable table = codesetTableThroughIconv(c.codeset);
    EXPECT_EQ(table.byteFor(c.code), c.byte);
    if (c.byte >= 128) {
      EXPECT_EQ(table.codeFor(static_cast<std::uint8_t>(c.byte)), c.readsBack);
    }
  }
}

// Typed bytes that no PC character has give a beep; one that the table shows as "?" for fear
// of the C1 controls is still read back.
TEST(LocaleCharacters, TypedBytesOfACodeset) {
  EXPECT_EQ(codesetTableThroughIconv("ISO-8859-1").codeFor(0xA4), -1);  // ¤
  EXPECT_EQ(codesetTableThroughIconv("KOI8-R").codeFor(0x80), 0xC4);
  EXPECT_EQ(codesetTableThroughIconv("CP1252").codeFor(0x83), 0x9F);
  EXPECT_EQ(codesetTableThroughIconv("EUC-JP").codeFor(0xA6), -1);  // a lead byte alone
  EXPECT_EQ(asciiCodeset().codeFor(0xC3), -1);
}

}  // namespace
}  // namespace kivron
