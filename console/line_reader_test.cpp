#include "console/line_reader.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "floor/settings.h"

namespace kivron {
namespace {

using File = std::unique_ptr<std::FILE, int (*)(std::FILE*)>;

std::vector<std::string> linesOf(LineReader& reader, std::size_t& total) {
  std::vector<std::string> lines;
  std::string line;
  std::size_t bytes = 0;
  total = 0;
  while (reader.next(line, bytes)) {
    lines.push_back(line);
    line.clear();
    total += bytes;
  }
  return lines;
}

// The same lines through a descriptor (a pipe) and through a stream in memory, a line longer
// than one read among them (under a bound that lets it be whole), ended by CR LF, the last
// one without its LF.
TEST(LineReader, LinesThroughADescriptorAndThroughAStream) {
  const std::string longLine(settings::kSitesReadBytes * 2 + 17, 'x');
  const std::string input = "one\n\n" + longLine + "\r\nlast";
  const std::vector<std::string> expected = {"one", "", longLine, "last"};

  std::string copy = input;
  File memory(fmemopen(copy.data(), copy.size(), "r"), std::fclose);
  LineReader fromStream(memory.get(), longLine.size());
  std::size_t total = 0;
  EXPECT_EQ(linesOf(fromStream, total), expected);
  EXPECT_EQ(total, input.size());
  EXPECT_FALSE(fromStream.wouldWait());  // a stream in memory never waits

  int ends[2];
  ASSERT_EQ(pipe(ends), 0);
  File readEnd(fdopen(ends[0], "r"), std::fclose);
  LineReader fromPipe(readEnd.get(), longLine.size());
  EXPECT_TRUE(fromPipe.wouldWait());  // nothing written yet
  // A writer in pieces, the reader taking each line as it comes whole.
  ASSERT_EQ(write(ends[1], "o", 1), 1);
  EXPECT_FALSE(fromPipe.wouldWait());
  std::thread writer([&] {
    for (std::size_t at = 1; at < input.size(); at += 4096) {
      const std::size_t piece = std::min<std::size_t>(4096, input.size() - at);
      if (write(ends[1], input.data() + at, piece) != static_cast<ssize_t>(piece)) break;
    }
    close(ends[1]);
  });
  std::vector<std::string> lines;
  std::string line;
  std::size_t bytes = 0;
  while (fromPipe.next(line, bytes)) {
    lines.push_back(line);
    line.clear();
  }
  writer.join();
  EXPECT_EQ(lines, expected);
  EXPECT_FALSE(fromPipe.wouldWait());  // at the end nothing waits
  EXPECT_EQ(fromPipe.error(), 0);
}

// A descriptor that cannot be read: the input ends, with the error kept.
TEST(LineReader, AReadErrorEndsTheInputWithItsNumber) {
  int ends[2];
  ASSERT_EQ(pipe(ends), 0);
  File writeEnd(fdopen(ends[1], "w"), std::fclose);  // reading a write end fails
  LineReader reader(writeEnd.get());
  std::string line;
  std::size_t bytes = 0;
  EXPECT_FALSE(reader.next(line, bytes));
  EXPECT_EQ(reader.error(), EBADF);
  close(ends[0]);
}

}  // namespace
}  // namespace kivron
