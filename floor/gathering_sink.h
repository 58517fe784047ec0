// A byte sink that gathers what it is sent in a buffer of its own and passes it on to another
// sink in large writes: whenever the buffer is full, and when its owner flushes it. Appending
// to it (append, appendByte, appendRepeated) is a plain copy into the buffer, inline, with no
// call on the way. When to flush is the owner's
// choice; redirected standard output is flushed before the program waits for input, before a
// report and at the end of the run.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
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

  // The three appends are always inline: each is a handful of instructions on the way of
  // every piece of a listing, and a call would cost as much again.

  /// The same as write(bytes), but a plain copy into the buffer when it has room for them.
  /// Appending nothing sends nothing.
  [[gnu::always_inline]] void append(std::string_view bytes) {
    if (bytes.size() > room()) {
      write(bytes);
      return;
    }
    char* at = next_;
    next_ = at + bytes.size();
    copyBytes(at, bytes.data(), bytes.size());
  }
  /// One byte, gathered as append gathers it.
  [[gnu::always_inline]] void appendByte(char byte) {
    if (next_ == end_) {
      appendByteAfterFlush(byte);
      return;
    }
    *next_++ = byte;
  }
  /// `count` bytes of value `byte`, gathered as append gathers them.
  [[gnu::always_inline]] void appendRepeated(char byte, std::size_t count) {
    if (count > room()) {
      writeRepeated(*this, byte, count);
      return;
    }
    char* at = next_;
    next_ = at + count;
    // A short run (a tabulation's blanks, mostly) is written as a whole block of the room
    // when the room holds one: the bytes past the run are free room still, and the next
    // append writes over them.
    if (count <= kShortRun && room() + count >= kShortRun) {
      std::memset(at, byte, kShortRun);
    } else if (count > 0) {
      std::memset(at, byte, count);
    }
  }

  /// Bytes gathered and not yet passed on.
  std::size_t gathered() const { return static_cast<std::size_t>(next_ - buffer_); }
  /// The gathered bytes, taken out without being passed on, for a signal handler that writes
  /// them itself: no allocation, no call out. They stay valid until the next write.
  std::string_view takeGathered() noexcept {
    const std::size_t length = gathered();
    next_ = buffer_;
    return {buffer_, length};
  }

 private:
  static constexpr std::size_t kShortRun = 32;

  // A listing's pieces are a few bytes each: up to 16 are copied here, in two moves that
  // overlap in the middle, instead of through a call to memcpy.
  static void copyBytes(char* to, const char* from, std::size_t count) {
    if (count >= 8 && count <= 16) {
      copyOverlapping<std::uint64_t>(to, from, count);
    } else if (count >= 4 && count < 8) {
      copyOverlapping<std::uint32_t>(to, from, count);
    } else if (count > 0 && count < 4) {
      to[0] = from[0];
      to[count / 2] = from[count / 2];
      to[count - 1] = from[count - 1];
    } else if (count > 16) {
      std::memcpy(to, from, count);
    }
  }
  template <class Word>
  static void copyOverlapping(char* to, const char* from, std::size_t count) {
    Word first;
    Word last;
    std::memcpy(&first, from, sizeof first);
    std::memcpy(&last, from + count - sizeof last, sizeof last);
    std::memcpy(to, &first, sizeof first);
    std::memcpy(to + count - sizeof last, &last, sizeof last);
  }

  std::size_t room() const { return static_cast<std::size_t>(end_ - next_); }
  // Out of line: the slow way must not weigh on the inline fast one.
  void appendByteAfterFlush(char byte);

  ByteSink& downstream_;
  char buffer_[kCapacity];
  char* next_ = buffer_;  // the first free byte of the buffer
  char* const end_ = buffer_ + kCapacity;
};

}  // namespace kivron
