#include "flow/site_batch.h"

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "floor/fatal_error.h"
#include "floor/settings.h"
#include "flow/site_pass.h"
#include "user_files/file_text.h"
#include "user_files/line_reader.h"

namespace kivron {
namespace {

using Clock = std::chrono::steady_clock;

// Lines of the input, read by the writing thread and passed to a worker whole.
struct Chunk {
  std::size_t firstLine = 1;
  std::vector<std::string> lines;
  std::size_t bytes = 0;  // of the lines with their line ends, for the time left
  // Filled by the worker:
  std::string output;
  std::string messages;
  SiteBatchCounts counts;
  bool done = false;
};

void workOn(Chunk& chunk, const SiteBatchOptions& options) {
  std::string why;
  for (std::size_t i = 0; i < chunk.lines.size(); ++i) {
    const std::size_t lineNumber = chunk.firstLine + i;
    std::string site;
    switch (writeSiteLine(chunk.lines[i], lineNumber, options, site, why)) {
      case SiteLineStatus::Site:
        if (chunk.counts.sites > 0)
          options.format->writeSeparator(chunk.output, options.formatOptions);
        chunk.output += site;
        ++chunk.counts.sites;
        break;
      case SiteLineStatus::Skipped:
        break;
      case SiteLineStatus::Refused:
        chunk.messages += lineMessage(options.inputName, lineNumber, why);
        ++chunk.counts.badLines;
        break;
    }
  }
}

// The workers and what they share with the writing thread.
class Workers {
 public:
  explicit Workers(const SiteBatchOptions& options) : options_(options) {}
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

  // A worker is started with each chunk handed over until there are options.jobs of them, so
  // that a short input never makes more threads than it has chunks.
  void hand(Chunk* chunk) {
    {
      std::lock_guard lock(mutex_);
      todo_.push_back(chunk);
    }
    if (threads_.size() < options_.jobs) threads_.emplace_back([this] { run(); });
    work_.notify_one();
  }

  void waitFor(const Chunk& chunk) {
    std::unique_lock lock(mutex_);
    finished_.wait(lock, [&] { return chunk.done; });
  }

 private:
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
      workOn(*chunk, options_);
      {
        std::lock_guard lock(mutex_);
        chunk->done = true;
      }
      finished_.notify_all();
    }
  }

  const SiteBatchOptions& options_;
  std::mutex mutex_;
  std::condition_variable work_;
  std::condition_variable finished_;
  std::deque<Chunk*> todo_;
  bool stopping_ = false;
  std::vector<std::thread> threads_;
};

// "12,345" for 12345.
std::string grouped(std::size_t value) {
  std::string digits = std::to_string(value);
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
  if (inputSize > 0 && bytesDone > 0 && seconds > 0) {
    const double bytesPerSecond = static_cast<double>(bytesDone) / seconds;
    const auto left =
        static_cast<long long>(static_cast<double>(inputSize - bytesDone) / bytesPerSecond);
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
  const SiteResult result = passOverCatalogue(site, options.entries, options.pass);
  if (result.failure) {
    why = std::string(messageText(static_cast<int>(result.failure->number)));
    return SiteLineStatus::Refused;
  }
  options.format->writeSite(out, result, options.formatOptions);
  return SiteLineStatus::Site;
}

SiteBatchCounts runSiteBatch(std::FILE* input, const SiteBatchOptions& options, ByteSink& output,
                             const std::function<void(std::string_view)>& message,
                             const std::function<void(std::string_view)>& progress) {
  SiteBatchCounts counts;
  std::string start;
  options.format->writeStart(start, options.formatOptions);
  output.write(start);

  const std::size_t inFlightLimit = settings::kChunksPerWorker * options.jobs + 1;
  std::deque<std::unique_ptr<Chunk>> inFlight;
  Workers workers(options);
  const Clock::time_point started = Clock::now();
  Clock::time_point shown = started;
  std::size_t nextLine = 1;
  long long bytesDone = 0;
  bool inputEnded = false;
  std::string line;
  LineReader reader(input);
  for (;;) {
    while (!inputEnded && inFlight.size() < inFlightLimit) {
      auto chunk = std::make_unique<Chunk>();
      chunk->firstLine = nextLine;
      std::size_t bytes = 0;
      while (chunk->lines.size() < settings::kLinesPerChunk && reader.next(line, bytes)) {
        chunk->lines.push_back(line);
        chunk->bytes += bytes;
      }
      nextLine += chunk->lines.size();
      if (chunk->lines.size() < settings::kLinesPerChunk) inputEnded = true;
      if (chunk->lines.empty()) break;
      workers.hand(chunk.get());
      inFlight.push_back(std::move(chunk));
    }
    if (inFlight.empty()) break;
    Chunk& chunk = *inFlight.front();
    workers.waitFor(chunk);
    if (chunk.counts.sites > 0) {
      if (counts.sites > 0) {
        std::string separator;
        options.format->writeSeparator(separator, options.formatOptions);
        output.write(separator);
      }
      output.write(chunk.output);
    }
    if (!chunk.messages.empty() && message) message(chunk.messages);
    counts.sites += chunk.counts.sites;
    counts.badLines += chunk.counts.badLines;
    bytesDone += static_cast<long long>(chunk.bytes);
    inFlight.pop_front();
    const Clock::time_point now = Clock::now();
    if (progress && now - shown >= settings::kProgressInterval) {
      shown = now;
      const double seconds = std::chrono::duration<double>(now - started).count();
      progress(progressText(counts.sites, seconds, bytesDone, options.inputSize));
    }
  }
  std::string end;
  options.format->writeEnd(end, options.formatOptions);
  output.write(end);
  if (progress) progress("");
  return counts;
}

}  // namespace kivron
