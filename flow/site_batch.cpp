#include "flow/site_batch.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "console/ending_signals.h"
#include "console/line_reader.h"
#include "floor/fatal_error.h"
#include "floor/settings.h"
#include "flow/site_pass.h"
#include "user_files/file_text.h"
#include "user_files/sites_file.h"

namespace kivron {
namespace {

using Clock = std::chrono::steady_clock;

// Lines of the input, read by the writing thread and passed to a worker whole.
struct Chunk {
  std::size_t firstLine = 1;
  std::string text;                   // the lines one after the other, without their LFs
  std::vector<std::size_t> lineEnds;  // where each line ends in `text`
  std::size_t bytes = 0;              // of the lines with their line ends, for the time left
  std::size_t estimate = 0;           // the bytes its output is taken to need
  // Filled by the worker, for the piece of the chunk it last worked on:
  std::size_t next = 0;       // the first line not worked on yet
  std::size_t nextStart = 0;  // where it starts in `text`
  std::string output;         // each site after the format's separator
  std::string messages;
  SiteBatchCounts counts;
  std::size_t largestEntryBytes = 0;  // the share of each catalogue entry in a site's output
  bool done = false;
  bool failed = false;  // the worker ran out of memory: the writing thread does it again

  /// Empty again for the lines from `first` on, its room kept: chunks are used again, so
  /// that the run does not ask the system for fresh memory for each of them.
  void startAt(std::size_t first) {
    firstLine = first;
    text.clear();
    lineEnds.clear();
    bytes = 0;
    estimate = 0;
    next = 0;
    nextStart = 0;
    output.clear();
    messages.clear();
    counts = {};
    largestEntryBytes = 0;
    done = false;
    failed = false;
  }
};

// What the output of a site of a line of `lineBytes` is taken to need, with `entryBytes`
// the bytes of each catalogue entry learnt so far.
std::size_t siteEstimate(const SiteBatchOptions& options, std::size_t lineBytes,
                         std::size_t entryBytes) {
  return settings::kSiteBytesGuess + options.entries.size() * (entryBytes + 2 * lineBytes);
}

// Works on the lines of `chunk` from its next one on, until all are done or the output has
// passed its limit, whatever the estimate said: the writing thread writes that piece and
// works on the rest itself. Output, messages and counts are those of the piece.
void workOn(Chunk& chunk, const SiteBatchOptions& options, std::string_view separator) {
  chunk.output.clear();
  chunk.messages.clear();
  chunk.counts = {};
  chunk.largestEntryBytes = 0;
  const std::size_t pieceNext = chunk.next;
  const std::size_t pieceStart = chunk.nextStart;
  std::string why;
  const std::size_t entries = std::max<std::size_t>(options.entries.size(), 1);
  try {
    while (chunk.next < chunk.lineEnds.size() &&
           chunk.output.size() < settings::kChunkOutputLimit) {
      const std::size_t lineNumber = chunk.firstLine + chunk.next;
      const std::size_t lineEnd = chunk.lineEnds[chunk.next];
      const std::string_view line =
          std::string_view(chunk.text).substr(chunk.nextStart, lineEnd - chunk.nextStart);
      // Every site after a separator: the writing thread leaves out the very first one.
      const std::size_t mark = chunk.output.size();
      chunk.output += separator;
      switch (writeSiteLine(line, lineNumber, options, chunk.output, why)) {
        case SiteLineStatus::Site: {
          ++chunk.counts.sites;
          const std::size_t siteBytes = chunk.output.size() - mark - separator.size();
          const std::size_t lineShare = 2 * line.size() * entries;
          if (siteBytes > lineShare) {
            chunk.largestEntryBytes =
                std::max(chunk.largestEntryBytes, (siteBytes - lineShare + entries - 1) / entries);
          }
          break;
        }
        case SiteLineStatus::Skipped:
          chunk.output.resize(mark);
          break;
        case SiteLineStatus::Refused:
          chunk.output.resize(mark);
          chunk.messages += lineMessage(options.inputName, lineNumber, why);
          ++chunk.counts.badLines;
          break;
      }
      ++chunk.next;
      chunk.nextStart = lineEnd;
    }
  } catch (...) {
    // The piece is done again from its start.
    chunk.next = pieceNext;
    chunk.nextStart = pieceStart;
    throw;
  }
}

// The workers and what they share with the writing thread. A worker is started with each
// chunk handed over until there are `count` of them, so that a short input never makes more
// threads than it has chunks. A thread that cannot be made (a limit on threads or on memory)
// leaves the work to the others; with none at all, the writing thread does each chunk itself
// as it is handed over.
class Workers {
 public:
  Workers(const SiteBatchOptions& options, std::string_view separator, unsigned count)
      : options_(options), separator_(separator), count_(count) {}
  ~Workers() {
    {
      std::lock_guard lock(mutex_);
      stopping_ = true;
    }
    work_.notify_all();
    for (std::thread& thread : threads_) thread.join();
  }
  Workers(const Workers&) = delete;
  Workers& operator=(const Workers&) = delete;

  /// `alone`: the chunk is the last of the input and nothing else is in flight, so that a
  /// worker would only wait for it.
  void hand(Chunk* chunk, bool alone) {
    if (!alone && threads_.size() < count_) startWorker();
    if (threads_.empty() || alone) {
      workOn(*chunk, options_, separator_);
      chunk->done = true;
      return;
    }
    {
      std::lock_guard lock(mutex_);
      todo_.push_back(chunk);
    }
    work_.notify_one();
  }

  void waitFor(const Chunk& chunk) {
    std::unique_lock lock(mutex_);
    // The condition is tested before sleeping too, so a chunk that is already done returns at
    // once.
    finished_.wait(lock, [&] { return chunk.done; });
  }

 private:
  void startWorker() {
    // The ending signals are taken by the writing thread, whose read they interrupt.
    const EndingSignalsHeldBack heldBack;
    try {
      threads_.emplace_back([this] { run(); });
    } catch (const std::exception&) {
      count_ = static_cast<unsigned>(threads_.size());  // no more are tried
    }
  }

  void run() {
    for (;;) {
      Chunk* chunk = nullptr;
      {
        std::unique_lock lock(mutex_);
        work_.wait(lock, [&] { return stopping_ || !todo_.empty(); });
        if (stopping_) return;
        chunk = todo_.front();
        todo_.pop_front();
      }
      bool failed = false;
      try {
        workOn(*chunk, options_, separator_);
      } catch (const std::exception&) {
        failed = true;  // memory: the writing thread tries again, and reports it if it fails
      }
      {
        std::lock_guard lock(mutex_);
        chunk->failed = failed;
        chunk->done = true;
      }
      finished_.notify_all();
    }
  }

  const SiteBatchOptions& options_;
  std::string_view separator_;
  std::mutex mutex_;
  std::condition_variable work_;
  std::condition_variable finished_;
  std::deque<Chunk*> todo_;
  bool stopping_ = false;
  unsigned count_;
  std::vector<std::thread> threads_;
};

// "12,345" for 12345.
std::string grouped(std::size_t value) {
  std::string digits = std::to_string(value);
  // Goes from the right so that inserted commas do not shift the places still to come. For 1234567
  // they go in at 4 and then 1, giving 1,234,567; 123 starts at 0 and gets none.
  for (int at = static_cast<int>(digits.size()) - 3; at > 0; at -= 3) {
    digits.insert(static_cast<std::size_t>(at), ",");
  }
  return digits;
}

std::string progressText(std::size_t sites, double seconds, long long bytesDone,
                         long long inputSize) {
  const double rate = seconds > 0 ? static_cast<double>(sites) / seconds : 0;
  std::string text =
      grouped(sites) + " sites, " + grouped(static_cast<std::size_t>(rate)) + " sites/s";
  // Without a known input size no time is given. With 1000 of 4000 bytes done in 10 seconds the
  // speed is 100 bytes a second, and the remaining 3000 show as 0:30.
  if (inputSize > 0 && bytesDone > 0 && seconds > 0) {
    const double bytesPerSecond = static_cast<double>(bytesDone) / seconds;
    const auto left =
        static_cast<long long>(static_cast<double>(inputSize - bytesDone) / bytesPerSecond);
    // Reading more than the stated size would make the time negative; it is shown as 0:00.
    const long long shown = left < 0 ? 0 : left;
    char clock[32];
    std::snprintf(clock, sizeof clock, ", %lld:%02lld left", shown / 60, shown % 60);
    text += clock;
  }
  return text;
}

}  // namespace

SiteLineStatus writeSiteLine(std::string_view line, std::size_t lineNumber,
                             const SiteBatchOptions& options, std::string& out, std::string& why) {
  SiteLocation site;
  const SiteLineStatus status = readSiteLine(line, lineNumber, options.utf8, site, why);
  if (status != SiteLineStatus::Site) return status;
  // One result for each thread, its room used again from site to site.
  thread_local SiteResult result;
  passOverCatalogue(site, options.entries, options.pass, result);
  if (result.failure) {
    why = std::string(messageText(static_cast<int>(result.failure->number)));
    return SiteLineStatus::Refused;
  }
  options.format->writeSite(out, result, options.formatOptions);
  return SiteLineStatus::Site;
}

SiteBatchCounts runSiteBatch(std::FILE* input, const SiteBatchOptions& given, ByteSink& output,
                             const std::function<void(std::string_view)>& message,
                             const std::function<void(std::string_view)>& progress) {
  // The catalogue's labels and longitudes as the rows write them, made once for every site.
  const EntryTexts entryTexts(*given.format, given.entries, given.formatOptions);
  SiteBatchOptions options = given;
  options.formatOptions.entryTexts = &entryTexts;
  SiteBatchCounts counts;
  const auto stopAsked = [&] {
    return options.stopRequested != nullptr && options.stopRequested();
  };
  std::string start;
  options.format->writeStart(start, options.formatOptions);
  output.write(start);
  std::string separator;
  options.format->writeSeparator(separator, options.formatOptions);

  // What is in flight is bounded in bytes: each chunk's output stays within its limit, and
  // so many chunks are in flight at most. Chunks are cut to the size they aim at by what a
  // site's output is taken to need, first guessed, then learnt from the sites written.
  std::size_t entryBytes = options.formatOptions.aids || options.pass.aidsDate
                               ? settings::kAidsRowBytesGuess
                               : settings::kRowBytesGuess;
  bool measured = false;
  const std::size_t mostChunks = settings::kBytesInFlight / settings::kChunkOutputLimit;
  // With one job the writing thread does the work itself, without handing it over; more
  // workers than the chunks in flight could keep busy are not started.
  const unsigned threads =
      options.jobs <= 1 ? 0
                        : static_cast<unsigned>(std::min<std::size_t>(options.jobs, mostChunks));
  const std::size_t chunkLimit =
      std::min(settings::kChunksPerWorker * std::max(threads, 1u) + 1, mostChunks);

  std::deque<std::unique_ptr<Chunk>> inFlight;
  std::vector<std::unique_ptr<Chunk>> spare;  // written, to be used again
  LineReader reader(input, options.stopRequested);
  if (options.stopRequested != nullptr) reader.wakeOn(endingSignalWakeFd());
  Workers workers(options, separator, threads);
  const Clock::time_point started = Clock::now();
  Clock::time_point shown = started;
  std::size_t nextLine = 1;
  long long bytesDone = 0;
  bool inputEnded = false;
  std::string line;
  for (;;) {
    // Lines are read ahead while there is room; when the input pauses, what is done is
    // written before the wait.
    bool paused = false;
    while (!inputEnded && !paused && inFlight.size() < chunkLimit) {
      std::unique_ptr<Chunk> chunk;
      if (spare.empty()) {
        chunk = std::make_unique<Chunk>();
      } else {
        chunk = std::move(spare.back());
        spare.pop_back();
      }
      chunk->startAt(nextLine);
      while (chunk->lineEnds.size() < settings::kLinesPerChunk &&
             chunk->estimate < settings::kChunkOutputBytes) {
        if ((!chunk->lineEnds.empty() || !inFlight.empty()) && reader.wouldWait()) {
          paused = true;
          break;
        }
        line.clear();
        std::size_t bytes = 0;
        if (!reader.next(line, bytes)) {
          inputEnded = true;
          break;
        }
        chunk->text += line;
        chunk->lineEnds.push_back(chunk->text.size());
        chunk->bytes += bytes;
        chunk->estimate += siteEstimate(options, line.size(), entryBytes);
      }
      if (stopAsked()) break;
      nextLine += chunk->lineEnds.size();
      if (chunk->lineEnds.empty()) {
        spare.push_back(std::move(chunk));
        break;
      }
      workers.hand(chunk.get(), inputEnded && inFlight.empty());
      inFlight.push_back(std::move(chunk));
    }
    if (inFlight.empty() || stopAsked()) break;
    // The first chunk in flight, or all of them when the input has paused.
    do {
      Chunk& chunk = *inFlight.front();
      workers.waitFor(chunk);
      if (chunk.failed) workOn(chunk, options, separator);
      for (;;) {
        if (chunk.counts.sites > 0) {
          output.write(
              std::string_view(chunk.output).substr(counts.sites > 0 ? 0 : separator.size()));
          entryBytes =
              measured ? std::max(entryBytes, chunk.largestEntryBytes) : chunk.largestEntryBytes;
          measured = true;
        }
        if (!chunk.messages.empty() && message) message(chunk.messages);
        counts.sites += chunk.counts.sites;
        counts.badLines += chunk.counts.badLines;
        if (chunk.next == chunk.lineEnds.size() || stopAsked()) break;
        workOn(chunk, options, separator);  // the rest of a chunk that passed its limit
      }
      bytesDone += static_cast<long long>(chunk.bytes);
      spare.push_back(std::move(inFlight.front()));
      inFlight.pop_front();
    } while (paused && !inFlight.empty() && !stopAsked());
    if (stopAsked()) break;
    const Clock::time_point now = Clock::now();
    if (progress && now - shown >= settings::kProgressInterval) {
      shown = now;
      const double seconds = std::chrono::duration<double>(now - started).count();
      progress(progressText(counts.sites, seconds, bytesDone, options.inputSize));
    }
  }
  counts.readError = reader.error();
  counts.stopped = stopAsked();
  if (!counts.stopped) {
    std::string end;
    options.format->writeEnd(end, options.formatOptions);
    output.write(end);
  }
  if (progress) progress("");
  return counts;
}

}  // namespace kivron
