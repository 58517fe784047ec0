// A byte sink that gathers what it is sent in a buffer of its own and passes it on to another
// sink in large writes: whenever the buffer is full, and when its owner flushes it. Appending
// to it (ByteSink::append) is a plain copy into the buffer. When to flush is the owner's
// choice; redirected standard output is flushed before the program waits for input, before a
// report and at the end of the run.
#pragma once

#include <cstddef>
#include <string_view>

#include "floor/byte_sink.h"
#include "floor/settings.h"

namespace kivron {

class GatheringSink final : public ByteSink {
 public:
  /// Room for this many bytes before they are passed on.
  static constexpr std::size_t kCapacity = settings::kOutputBufferBytes;

  /// Passes the gathered bytes on to `downstream`, which must outlive this sink.
  explicit GatheringSink(ByteSink& downstream);
  GatheringSink(const GatheringSink&) = delete;
  GatheringSink& operator=(const GatheringSink&) = delete;

  /// Gathers `bytes`. When they do not fit, what was gathered is passed on first; bytes that
  /// would not fit even into the empty buffer are then passed on whole, at once.
  void write(std::string_view bytes) override;
  /// Passes on everything gathered, in one write. The buffer is empty again before that
  /// write, so a downstream failure leaves nothing behind to be sent twice.
  void flush();
  /// Flushes, then closes the downstream sink.
  void close() override;

  /// Bytes gathered and not yet passed on.
  std::size_t gathered() const { return static_cast<std::size_t>(nextFree() - buffer_); }
  /// The gathered bytes, taken out without being passed on, for a signal handler that writes
  /// them itself: no allocation, no call out. They stay valid until the next write.
  std::string_view takeGathered() noexcept {
    const std::size_t length = gathered();
    offerRoom(buffer_, buffer_ + kCapacity);
    return {buffer_, length};
  }

 private:
  ByteSink& downstream_;
  char buffer_[kCapacity];
};

}  // namespace kivron
