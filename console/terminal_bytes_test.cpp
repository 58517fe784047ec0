#include "console/terminal_bytes.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/recording_sink.h"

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

// Redirected text under UTF-8: the PC characters as UTF-8, everything below 128 as it is; the
// locale is asked once, and only when such a character comes.
TEST(Utf8TextSink, WritesPcCharactersInUtf8AndAsksTheLocaleOnce) {
  gLocaleQuestions = 0;
  RecordingSink out;
  Utf8TextSink text(out, countedUtf8Locale);
  text.write("PARIS, TEXAS\n");
  EXPECT_EQ(gLocaleQuestions, 0);
  text.write(
      "MONTR\x90"
      "AL, \x01\x7f\xc4\n");
  text.write("\x82\n");
  EXPECT_EQ(gLocaleQuestions, 1);
  EXPECT_EQ(out.bytes(),
            "PARIS, TEXAS\nMONTR\xc3\x89"
            "AL, \x01\x7f\xe2\x94\x80\n\xc3\xa9\n");
}

TEST(Utf8TextSink, UnderAnotherLocaleTheBytesPassAsTheyAre) {
  RecordingSink out;
  Utf8TextSink text(out, otherLocale);
  text.write(
      "MONTR\x90"
      "AL\n");
  EXPECT_EQ(out.bytes(),
            "MONTR\x90"
            "AL\n");
}

}  // namespace
}  // namespace kivron
