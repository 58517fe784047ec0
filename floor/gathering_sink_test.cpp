#include "floor/gathering_sink.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "floor/fatal_error.h"
#include "floor/output_channel.h"
#include "tests/support/recording_sink.h"

namespace kivron {
namespace {

// Keeps every write apart, to see where the gathered bytes were cut.
class PieceSink final : public ByteSink {
 public:
  void write(std::string_view bytes) override { pieces.emplace_back(bytes); }
  std::string joined() const {
    std::string all;
    for (const std::string& piece : pieces) all += piece;
    return all;
  }
  std::vector<std::string> pieces;
};

constexpr std::size_t kCapacity = GatheringSink::kCapacity;

TEST(GatheringSink, HoldsEverythingUntilFlushedThenSendsItInOneWrite) {
  PieceSink out;
  GatheringSink gathering(out);
  gathering.append("ab");
  gathering.appendByte('c');
  gathering.appendRepeated(' ', 3);
  gathering.write("de");
  gathering.append("");
  gathering.appendRepeated('x', 0);
  EXPECT_TRUE(out.pieces.empty());
  EXPECT_EQ(gathering.gathered(), 8u);
  gathering.flush();
  EXPECT_EQ(out.pieces, std::vector<std::string>{"abc   de"});
  EXPECT_EQ(gathering.gathered(), 0u);
  gathering.flush();  // nothing gathered: no empty write
  EXPECT_EQ(out.pieces.size(), 1u);
  gathering.append("end");
  gathering.close();  // what is still gathered goes on before the end
  EXPECT_EQ(out.pieces, (std::vector<std::string>{"abc   de", "end"}));
}

TEST(GatheringSink, AFullBufferIsPassedOnBeforeWhatDoesNotFit) {
  struct Case {
    const char* name;
    std::size_t first;                // bytes gathered first
    std::size_t second;               // then appended
    std::vector<std::size_t> writes;  // the downstream writes of append, the flush included
  };
  const Case cases[] = {
      {"the buffer filled exactly", kCapacity - 1, 1, {kCapacity}},
      {"one byte too many", kCapacity, 1, {kCapacity, 1}},
      {"a piece that fits only into the empty buffer", 10, kCapacity, {10, kCapacity}},
      {"a piece larger than the buffer goes straight on", 10, kCapacity + 1, {10, kCapacity + 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (const bool repeated : {false, true}) {
      SCOPED_TRACE(repeated ? "appendRepeated" : "append");
      PieceSink out;
      GatheringSink gathering(out);
      const std::string first(c.first, 'a');
      const std::string second(c.second, 'b');
      gathering.append(first);
      if (repeated) {
        gathering.appendRepeated('b', c.second);
      } else {
        gathering.append(second);
      }
      gathering.flush();
      EXPECT_EQ(out.joined(), first + second);
      if (repeated) continue;  // blanks beyond the room go on in pieces of their own
      std::vector<std::size_t> writes;
      for (const std::string& piece : out.pieces) writes.push_back(piece.size());
      EXPECT_EQ(writes, c.writes);
    }
  }
}

// Short pieces are copied and filled in whole words and blocks; every length, also right at
// the end of the buffer, must give exactly its own bytes and leave the next piece intact.
TEST(GatheringSink, PiecesOfEveryLengthArriveWhole) {
  const std::string source = "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJ";
  for (const std::size_t filled : {std::size_t{0}, kCapacity - 40, kCapacity - 3}) {
    SCOPED_TRACE("gathered before: " + std::to_string(filled));
    for (std::size_t n = 0; n <= 40; ++n) {
      SCOPED_TRACE("length " + std::to_string(n));
      PieceSink out;
      GatheringSink gathering(out);
      const std::string before(filled, '.');
      gathering.append(before);
      gathering.append(std::string_view(source).substr(0, n));
      gathering.appendRepeated('-', n);
      gathering.appendByte('|');
      gathering.flush();
      EXPECT_EQ(out.joined(), before + source.substr(0, n) + std::string(n, '-') + "|");
    }
  }
}

TEST(GatheringSink, ADownstreamFailureLeavesNothingToSendTwice) {
  class FailingSink final : public ByteSink {
   public:
    void write(std::string_view bytes) override {
      tried += bytes;
      throw FatalError{ErrorNumber::DeviceFault, FailingPoint::PrinterWrite};
    }
    std::string tried;
  };
  FailingSink out;
  GatheringSink gathering(out);
  gathering.append("lost");
  EXPECT_THROW(gathering.flush(), FatalError);
  EXPECT_EQ(gathering.gathered(), 0u);
  gathering.append("next");
  EXPECT_THROW(gathering.flush(), FatalError);
  EXPECT_EQ(out.tried, "lostnext");
}

TEST(ByteSink, RepeatedBytesAreSentInPieces) {
  RecordingSink out;
  writeRepeated(out, '-', 150);  // in pieces, all of them sent
  writeRepeated(out, 'x', 0);    // nothing to send, no write
  EXPECT_EQ(out.bytes(), std::string(150, '-'));
  EXPECT_EQ(out.writeCount(), 3);
}

TEST(GatheringSink, PlainScreenWithoutOneWritesEachPiece) {
  RecordingSink out;
  PlainScreen screen(out);
  screen.writeText("abc");
  screen.writeText("");  // nothing to send, no write
  screen.endLine();
  EXPECT_EQ(out.bytes(), "abc\n");
  EXPECT_EQ(out.writeCount(), 2);
}

// The plain screen lays out the same bytes whether its sink gathers them or takes each piece
// as a write: wraps inside a text, blanks across a line end, line ends of both kinds, and a
// text longer than the gathering buffer.
TEST(GatheringSink, PlainScreenSendsTheSameBytesAsThroughAPlainSink) {
  RecordingSink direct;
  PieceSink downstream;
  GatheringSink gathering(downstream);
  PlainScreen plain(direct);
  PlainScreen gathered(gathering);
  for (OutputChannel* screen :
       {static_cast<OutputChannel*>(&plain), static_cast<OutputChannel*>(&gathered)}) {
    screen->writeText("PARIS, TEXAS");
    screen->tabTo(31);
    screen->writeText(" LATITUDE ");
    screen->endLine();
    screen->tabTo(34);
    screen->writeNumber(" 33.7");
    screen->writeMasked(std::string(50, 'm'));  // wraps at 80
    screen->tabTo(79);
    screen->tabTo(3);  // passed: a line end, then blanks
    screen->writeText(std::string(2 * kCapacity + 5, 't'));
    screen->writeNumber(" 95.5");
    screen->endLine();
  }
  gathering.flush();
  EXPECT_EQ(downstream.joined(), direct.bytes());
  EXPECT_EQ(plain.position(), gathered.position());
  EXPECT_GT(direct.bytes().size(), 2 * kCapacity);
}

}  // namespace
}  // namespace kivron
