#include "console/key_reader.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "console/key_decoder.h"
#include "tests/support/keys.h"
#include "tests/support/memory_bytes.h"

namespace kivron {
namespace {

Key character(char c) {
  return Key{KeyKind::Character, static_cast<std::uint8_t>(c)};
}

// Every key the reader gives until the input ends, which must end it as "Input past end of
// file".
std::vector<Key> readAll(KeySource& keys) {
  std::vector<Key> read;
  for (;;) {
    try {
      read.push_back(keys.waitKey());
    } catch (const FatalError& error) {
      EXPECT_EQ(error.number, ErrorNumber::InputPastEndOfFile);
      EXPECT_EQ(error.point, FailingPoint::AnswerInput);
      return read;
    }
  }
}

// A byte script: 's' is a short pause, 'L' a long one; every other character is its byte.
MemoryBytes script(std::string_view events) {
  MemoryBytes bytes;
  for (char c : events) {
    if (c == 's') {
      bytes.shortPause();
    } else if (c == 'L') {
      bytes.longPause();
    } else {
      bytes.add(static_cast<std::uint8_t>(c));
    }
  }
  return bytes;
}

TEST(KeyReader, TerminalBytesWithTheirPauses) {
  struct Case {
    const char* what;
    std::string events;
    std::vector<Key> keys;
  };
  const std::vector<Case> cases = {
      {"a lone ESC and the wait runs out", "\x1bL", {kEsc}},
      {"a sequence split by a short pause is one key", "\x1bs[sD", {kLeft}},
      {"a wait that runs out inside a sequence: Esc, then characters",
       "\x1bL[D",
       {kEsc, character('['), character('D')}},
      {"a pause with nothing pending is no key", "aLb", {character('a'), character('b')}},
      {"the input ends inside a sequence: no key from it", "a\x1b[", {character('a')}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MemoryBytes bytes = script(c.events);
    KeyReader<KeyDecoder> keys(bytes, KeyDecoder({}));
    EXPECT_EQ(readAll(keys), c.keys);
  }
}

// Each byte is a key at once, with no wait for a sequence; the last line, which lacks its
// line end, is finished by the end of the input.
TEST(KeyReader, RedirectedInputNeverWaitsForMore) {
  MemoryBytes bytes("A\r\nB\n\x1b[D");
  KeyReader<RedirectedInputDecoder> keys(bytes, RedirectedInputDecoder{});
  EXPECT_EQ(readAll(keys), (std::vector<Key>{character('A'), kEnter, character('B'), kEnter, kEsc,
                                             character('['), character('D'), kEnter}));
}

TEST(KeyReader, WaitingAndDiscardingFollowTheSource) {
  MemoryBytes bytes = script("ab\x1b[scd");
  KeyReader<KeyDecoder> keys(bytes, KeyDecoder({}));
  EXPECT_EQ(keys.waitKey(), character('a'));
  EXPECT_TRUE(keys.keyWaiting());
  keys.discard();  // the b, and the sequence begun after it
  EXPECT_FALSE(keys.keyWaiting()) << "the typist paused";
  EXPECT_EQ(keys.waitKey(), character('c'));
  EXPECT_TRUE(keys.keyWaiting());
}

}  // namespace
}  // namespace kivron
