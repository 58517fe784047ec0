#include "console/terminal_bytes.h"

#include <gtest/gtest.h>

#include <string>

namespace kivron {
namespace {

// The glyph of each PC code as a terminal of the locale gets it: a character the codeset lacks
// is one "?", never a byte of 128 or more that the terminal would show otherwise or act on.
TEST(GlyphEncoder, ShowsEachCodeInTheLocalesCodeset) {
  CodesetTable latin1 = asciiCodeset();  // with a piece of ISO-8859-1
  latin1.byteForCode[0x90] = 0xC9;       // É
  latin1.byteForCode[0xE1] = 0xDF;       // ß
  const CodesetTable ascii = asciiCodeset();
  struct Case {
    const char* name;
    GlyphEncoder encoder;
    std::uint8_t code;
    std::string bytes;
  } cases[] = {
      {"ISO-8859-1: a shared letter", {false, &latin1}, 0x90, "\xc9"},
      {"ISO-8859-1: a shared sign", {false, &latin1}, 0xE1, "\xdf"},
      {"ISO-8859-1: a box-drawing line it lacks", {false, &latin1}, 0xC4, "?"},
      {"ISO-8859-1: ASCII", {false, &latin1}, 'A', "A"},
      {"ASCII: an accented letter", {false, &ascii}, 0x90, "?"},
      {"ASCII: a control code's glyph", {false, &ascii}, 0x01, "?"},
      {"ASCII: code 127", {false, &ascii}, 0x7F, "?"},
      {"UTF-8 stays UTF-8", {true, &ascii}, 0x90, "\xc3\x89"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string out;
    c.encoder.append(out, c.code);
    EXPECT_EQ(out, c.bytes);
  }
}

int gLocaleQuestions = 0;
bool countedUtf8Locale() {
  ++gLocaleQuestions;
  return true;
}
bool otherLocale() {
  return false;
}

// Redirected text under UTF-8: the PC characters as UTF-8, everything below 128 as it is,
// wherever the character stands among the bytes; the locale is asked once, and only when such
// a character comes.
TEST(PlainTextEncoder, WritesPcCharactersInUtf8AndAsksTheLocaleOnce) {
  gLocaleQuestions = 0;
  PlainTextEncoder text(countedUtf8Locale);
  const std::string ascii = "PARIS, TEXAS                   LATITUDE    LONGITUDE \n";
  EXPECT_EQ(text.encode(ascii), ascii);
  EXPECT_EQ(gLocaleQuestions, 0);
  EXPECT_EQ(text.encode("MONTR\x90"
                        "AL, \x01\x7f\xc4\n"),
            "MONTR\xc3\x89"
            "AL, \x01\x7f\xe2\x94\x80\n");
  EXPECT_EQ(text.encode(ascii + "\x82"), ascii + "\xc3\xa9");  // past the last whole word
  EXPECT_EQ(text.encode("\xe1"), "\xc3\x9f");
  EXPECT_EQ(gLocaleQuestions, 1);
}

TEST(PlainTextEncoder, UnderAnotherLocaleTheBytesPassAsTheyAre) {
  PlainTextEncoder text(otherLocale);
  EXPECT_EQ(text.encode("MONTR\x90"
                        "AL\n"),
            "MONTR\x90"
            "AL\n");
}

}  // namespace
}  // namespace kivron
