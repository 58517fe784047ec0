/*
 * Runs whole site batches over in-memory input and checks the output bytes, the messages about
 * refused lines, the counts and the way a run ends early. Most tests build their settings with
 * optionsFor and pass them with a text to runOn, which collects the results of one runSiteBatch
 * call in a Batch. The failure and stop tests call runSiteBatch themselves, because they need a
 * sink of their own. Expected output comes from a run with another number of workers, from
 * writeSiteLine called line by line, or from an uninterrupted run.
 */
#include "flow/site_batch.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>

#include "floor/fatal_error.h"
#include "floor/output_channel.h"
#include "flow/site_pass.h"
#include "tests/support/recording_sink.h"

namespace kivron {
namespace {

// What one run leaves behind: messages are joined in the order they arrived, while each progress
// text replaces the one before.
struct Batch {
  std::string output;
  std::string messages;
  // A starting text that differs from the empty one, so a test can tell a progress line erased at
  // the end from a callback that was not called.
  std::string lastProgress = "never called";
  SiteBatchCounts counts;
};

// The options hold a span over the entries and do not own them, so the caller's entries must
// outlive every run made with the result.
SiteBatchOptions optionsFor(const char* format, unsigned jobs, const CatalogueEntries& entries) {
  SiteBatchOptions options;
  options.format = findListingFormat(format);
  options.entries = entries;
  options.jobs = jobs;
  options.inputName = "sites.csv";
  return options;
}

Batch runOn(std::string input, const SiteBatchOptions& options) {
  // The stream reads straight from the string's buffer, so `input` must stay alive and unchanged
  // until the file is closed. A memory stream has no descriptor, so these runs use the reading
  // path for inputs without one.
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(fmemopen(input.data(), input.size(), "r"),
                                                       std::fclose);
  RecordingSink sink;
  Batch batch;
  batch.counts = runSiteBatch(
      file.get(), options, sink, [&](std::string_view text) { batch.messages += text; },
      [&](std::string_view text) { batch.lastProgress = text; });
  batch.output = sink.bytes();
  return batch;
}

// One good site per line and, every seventh line, a bad one of each kind in turn.
std::string mixedSites(int lines) {
  static const char* const kBad[] = {
      "PARIS TEXAS,33.7,95.5", "\"A, B\",91,95.5", "\"A, B\",33.7", "\"A, B\",1E400,5",
      "\"A, B\",N40,5",        "\"open, 1,2",      "\", B\",40,5",
  };
  std::string text = "place,latitude,longitude\r\n";
  for (int i = 2; i <= lines; ++i) {
    if (i % 7 == 0) {
      text += kBad[(i / 7) % std::size(kBad)];
    } else {
      text += "\"SITE " + std::to_string(i) + ", R\"," + std::to_string(-60 + i % 120) + "." +
              std::to_string(i % 10) + "," + std::to_string((i * 37) % 400 - 20);
    }
    // Both line endings are mixed in one input. The last line is ended too, which the line-by-line
    // loop in the order test relies on.
    text += i % 2 ? "\n" : "\r\n";
  }
  return text;
}

TEST(SiteBatch, OrderIsKeptWithEightWorkers) {
  const CatalogueEntries entries = builtInCatalogueEntries();
  const std::string input = mixedSites(1000);
  for (const char* format : {"csv", "json", "text"}) {
    SCOPED_TRACE(format);
    // A single worker gives the reference; with eight, sites may finish out of turn, and neither
    // the output nor the messages may show it.
    const Batch one = runOn(input, optionsFor(format, 1, entries));
    const Batch eight = runOn(input, optionsFor(format, 8, entries));
    EXPECT_EQ(eight.output, one.output);
    EXPECT_EQ(eight.messages, one.messages);
    // Of 1000 lines, one is the header and 142 are multiples of 7 (the last is 994), which leaves
    // 857 sites.
    EXPECT_EQ(eight.counts.sites, 1000u - 1 - 142);
    EXPECT_EQ(eight.counts.badLines, 142u);
    EXPECT_EQ(eight.lastProgress, "");  // the progress line is erased at the end
    // Site by site, in input order: what each line gives on its own.
    const SiteBatchOptions options = optionsFor(format, 1, entries);
    std::string expected;
    options.format->writeStart(expected, options.formatOptions);
    std::size_t start = 0;
    std::size_t lineNumber = 1;
    bool first = true;
    // Each find succeeds because the text ends in a newline. The slice keeps the '\r' of even
    // lines, so writeSiteLine has to accept it.
    while (start < input.size()) {
      const std::size_t end = input.find('\n', start);
      std::string site;
      std::string why;
      if (writeSiteLine(std::string_view(input).substr(start, end - start), lineNumber, options,
                        site, why) == SiteLineStatus::Site) {
        // The separator goes before every site but the first. Header and refused lines leave
        // `first` alone, so they can neither add a separator nor double one.
        if (!first) options.format->writeSeparator(expected, options.formatOptions);
        first = false;
        expected += site;
      }
      start = end + 1;
      ++lineNumber;
    }
    EXPECT_EQ(eight.output, expected);
  }
}

TEST(SiteBatch, BadLinesAreNamedByTheirNumbers) {
  const CatalogueEntries entries = builtInCatalogueEntries();
  const Batch batch = runOn(
      "\xEF\xBB\xBF\"PARIS, TEXAS\",33.7,95.5\n"  // a byte order mark before the first line
      "PARIS TEXAS,33.7,95.5\n"
      "\"A, B\",91,95.5\n"
      "\n"
      "\"A, B\",33.7\n"
      "\"A, B\",1E400,5\n"
      "\"A, B\",40,1E39\n"
      "\"open, 1,2\n"
      "place,latitude,longitude\n"
      "\"SYDNEY, NSW\",-33.9,-151.2\n",
      optionsFor("json", 4, entries));
  EXPECT_EQ(batch.messages,
            "kivron: sites.csv line 2: the place 'PARIS TEXAS': not a place and a region with "
            "one comma between them\n"
            "kivron: sites.csv line 3: the latitude '91': outside -90 to 90\n"
            "kivron: sites.csv line 5: not three fields, place,latitude,longitude\n"
            "kivron: sites.csv line 6: the latitude: Overflow\n"
            "kivron: sites.csv line 7: the longitude: Overflow\n"
            "kivron: sites.csv line 8: a quote not closed, or text after a closing quote\n"
            "kivron: sites.csv line 9: the place 'place': not a place and a region with one "
            "comma between them\n");
  EXPECT_EQ(batch.counts.sites, 2u);
  EXPECT_EQ(batch.counts.badLines, 7u);
  // Searching backwards from position 0 can match only there, so this checks that the output
  // begins with the first site, with no byte order mark carried over.
  EXPECT_EQ(batch.output.rfind("{\"place\":\"PARIS\",\"region\":\"TEXAS\",", 0), 0u);
  EXPECT_NE(batch.output.find("\n{\"place\":\"SYDNEY\",\"region\":\"NSW\","), std::string::npos);
}

TEST(SiteBatch, TextListingsAreSeparatedByAFormFeedLine) {
  const CatalogueEntries entries = builtInCatalogueEntries();
  // The refused middle line shows that the separator stands between written sites, not between
  // input lines: one "\f\n" is expected, not two.
  const std::string input = "\"PARIS, TEXAS\",33.7,95.5\nbad\n\"SYDNEY, NSW\",-33.9,-151.2\n";
  SiteBatchOptions options = optionsFor("text", 2, entries);
  std::string paris;
  std::string sydney;
  std::string why;
  writeSiteLine("\"PARIS, TEXAS\",33.7,95.5", 1, options, paris, why);
  writeSiteLine("\"SYDNEY, NSW\",-33.9,-151.2", 3, options, sydney, why);
  EXPECT_EQ(runOn(input, options).output, paris + "\f\n" + sydney);
  // On the printer each listing opens with its own form-feed line.
  options.formatOptions.printer = true;
  // writeSiteLine appends to its output, so the strings from the first half must be emptied before
  // they are reused.
  paris.clear();
  sydney.clear();
  writeSiteLine("\"PARIS, TEXAS\",33.7,95.5", 1, options, paris, why);
  writeSiteLine("\"SYDNEY, NSW\",-33.9,-151.2", 3, options, sydney, why);
  EXPECT_EQ(paris.rfind("\f\r\n\r\n        TESSAROVIACAST", 0), 0u);
  EXPECT_EQ(runOn(input, options).output, paris + sydney);
}

// A printer that fails part of the way: the failure reaches the caller once the workers have
// stopped, with nothing written after it.
TEST(SiteBatch, OutputFailureStopsTheRun) {
  struct FailingSink final : ByteSink {
    int writes = 0;
    void write(std::string_view) override {
      // The count goes up before the raise, so the failing third write is included, and a final
      // count of 3 proves that no write followed it.
      if (++writes == 3) raiseFatalError(ErrorNumber::OutOfPaper, FailingPoint::PrinterWrite);
    }
  } sink;
  const CatalogueEntries entries = builtInCatalogueEntries();
  std::string input = mixedSites(5000);
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(fmemopen(input.data(), input.size(), "r"),
                                                       std::fclose);
  try {
    runSiteBatch(file.get(), optionsFor("csv", 8, entries), sink, nullptr, nullptr);
    ADD_FAILURE() << "no failure raised";
  } catch (const FatalError& error) {
    EXPECT_EQ(error.number, ErrorNumber::OutOfPaper);
  }
  EXPECT_EQ(sink.writes, 3);
}

// A stop asked for in the middle of the run: what was written is every site up to some
// point, whole, and nothing more is read or written after it.
TEST(SiteBatch, AStopEndsTheOutputOnAWholeSite) {
  // Static because the stop callback is a plain function pointer, whose lambda can capture
  // nothing, and because a local class cannot use its function's automatic variables.
  static int writesBeforeStop = 0;
  struct CountingSink final : ByteSink {
    std::string bytes;
    void write(std::string_view text) override {
      bytes += text;
      --writesBeforeStop;
    }
  };
  const CatalogueEntries entries = builtInCatalogueEntries();
  std::string input = mixedSites(3000);
  for (const char* format : {"csv", "json", "text"}) {
    SCOPED_TRACE(format);
    // Made without a stop callback, this is the full output of which the interrupted one must be
    // an exact prefix.
    const std::string whole = runOn(input, optionsFor(format, 4, entries)).output;
    SiteBatchOptions options = optionsFor(format, 4, entries);
    options.stopRequested = [] { return writesBeforeStop <= 0; };
    // Set again for each format, since the previous run left it at zero or below, which would stop
    // the next one at once. The third write brings it to 0, and the next time the run asks, it
    // ends.
    writesBeforeStop = 3;  // the start (the CSV header, or nothing) and two chunks
    CountingSink sink;
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(fmemopen(input.data(), input.size(), "r"),
                                                         std::fclose);
    const SiteBatchCounts counts = runSiteBatch(file.get(), options, sink, nullptr, nullptr);
    EXPECT_TRUE(counts.stopped);
    ASSERT_GT(sink.bytes.size(), 0u);
    // Strictly shorter, so that the stop really cut something off and the remainder examined below
    // is not empty.
    ASSERT_LT(sink.bytes.size(), whole.size());
    EXPECT_EQ(whole.compare(0, sink.bytes.size(), sink.bytes), 0);
    // The next byte of the whole output starts the next site.
    const std::string_view next = std::string_view(whole).substr(sink.bytes.size());
    // For text the remainder opens with the separator, since that is written ahead of the
    // following site and not after the last one. For JSON it opens with the object itself, so the
    // newline before it has already been written.
    const std::string_view expectedStart = std::string_view(format) == "csv"    ? "SITE "
                                           : std::string_view(format) == "json" ? "{\"place\""
                                                                                : "\f\n";
    EXPECT_EQ(next.substr(0, expectedStart.size()), expectedStart);
  }
}

}  // namespace
}  // namespace kivron
