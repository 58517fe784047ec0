#include "user_files/file_text.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "console/line_reader.h"
#include "user_files/line_bound.h"

namespace kivron {
namespace {

TEST(FileText, ControlCharactersAreRefusedInEveryDecoding) {
  struct Case {
    std::string bytes;
    bool utf8;
    DecodeStatus status;
  } cases[] = {
      {"A\x1B[2JB", true, DecodeStatus::ControlCharacter},
      {"A\x1B[2JB", false, DecodeStatus::ControlCharacter},
      {"A\rB", false, DecodeStatus::ControlCharacter},
      {"A\x7F", true, DecodeStatus::ControlCharacter},
      {"A\xC2\x9B", true, DecodeStatus::ControlCharacter},  // C1 CSI in UTF-8
      {"A\x9B", false, DecodeStatus::Decoded},              // the PC set's cent sign, byte for byte
      {"A\tB", true, DecodeStatus::Decoded},                // a TAB is a blank
      {"\xE2\x86\x90", true, DecodeStatus::Decoded},        // the arrow of code 27, a character
      {std::string("A\0B", 3), true, DecodeStatus::OutsideCharacterSet},
      {"\xFF", true, DecodeStatus::OutsideCharacterSet},
      {"\xE2\x82\xAC", true, DecodeStatus::OutsideCharacterSet},  // the euro sign
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bytes);
    Text text;
    EXPECT_EQ(decodeUserText(c.bytes, c.utf8, text), c.status);
  }
}

TEST(FileText, MessagesQuoteFieldsVisiblyAndShort) {
  EXPECT_EQ(visibleField("A\x1B[2JB", true), "A\\x1B[2JB");
  EXPECT_EQ(visibleField("M\xC3\x9CNCHEN", true), "M\xC3\x9CNCHEN");  // UTF-8 kept
  EXPECT_EQ(visibleField("A\xC2\x9B", true), "A\\xC2\\x9B");
  EXPECT_EQ(visibleField("\xFFZ", true), "\\xFFZ");
  EXPECT_EQ(visibleField("\xC3", true), "\\xC3");
  EXPECT_EQ(visibleField("\x9A", false), "\x9A");
  EXPECT_EQ(visibleField(std::string(5000000, 'x'), true), std::string(40, 'x') + "...");
  EXPECT_EQ(visibleField(std::string(40, 'x'), true), std::string(40, 'x'));
  EXPECT_EQ(visibleName("/a/" + std::string(60, 'x') + "\x1B"),
            "/a/" + std::string(60, 'x') + "\\x1B");
  EXPECT_EQ(visibleText("M\x9A"
                        "NCHEN",
                        true),
            "M\xC3\x9CNCHEN");
  EXPECT_EQ(visibleText("\x1B", true), "\xE2\x86\x90");  // code 27 shown as its arrow
}

// Lines end at LF, CR LF or a CR alone; a line past the bound keeps one byte past it.
TEST(LineReader, LineEndsAndTheBound) {
  const std::string input = "a\nb\r\nc\rd\r\r\n" + std::string(20, 'x') + "\nlast";
  std::vector<std::string> fromFile;
  std::FILE* file = std::tmpfile();
  ASSERT_NE(file, nullptr);
  std::fwrite(input.data(), 1, input.size(), file);
  std::rewind(file);
  std::string line;
  std::size_t bytes = 0;
  std::size_t total = 0;
  LineReader reader(file, 10);
  while (reader.next(line, bytes)) {
    fromFile.push_back(line);
    total += bytes;
  }
  std::fclose(file);
  const std::vector<std::string> expected = {"a", "b", "c", "d", "", std::string(11, 'x'), "last"};
  EXPECT_EQ(fromFile, expected);
  EXPECT_EQ(total, input.size());
  std::vector<std::string> fromText;
  std::size_t at = 0;
  std::string_view piece;
  while (splitBoundedLine(input, at, piece, 10)) fromText.emplace_back(piece);
  EXPECT_EQ(fromText, expected);
  EXPECT_TRUE(lineTooLong(fromText[5], 10));
  EXPECT_FALSE(lineTooLong(std::string(10, 'x'), 10));
}

// A NUL byte ends the reading: /dev/zero is one short line, not an endless one.
TEST(LineReader, NulByteEndsTheInput) {
  std::FILE* zero = std::fopen("/dev/zero", "rb");
  ASSERT_NE(zero, nullptr);
  LineReader reader(zero);
  std::string line;
  std::size_t bytes = 0;
  ASSERT_TRUE(reader.next(line, bytes));
  EXPECT_EQ(line, std::string(1, '\0'));
  EXPECT_TRUE(hasNulByte(line));
  EXPECT_FALSE(reader.next(line, bytes));
  std::fclose(zero);
}

}  // namespace
}  // namespace kivron
