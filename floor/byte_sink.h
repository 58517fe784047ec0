// Where bytes go: the printer device, standard output, a terminal renderer's output, or a
// string that gathers them. Only the interface and the in-memory sink live here; the sinks
// that reach a device are at the console's edge. A sink takes whole writes; one that gathers
// its bytes (gathering_sink.h) also offers the free part of its buffer, so that the output
// channels append to it with a plain copy.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace kivron {

/// Where bytes go: the printer device, standard output, or a recorder in tests.
class ByteSink {
 public:
  virtual ~ByteSink() = default;
  /// Sends `bytes`; a failure is raised as FatalError and nothing after it is sent.
  virtual void write(std::string_view bytes) = 0;
  /// Ends the use of the sink at the end of the run; may raise (a spooler's exit status).
  virtual void close() {}

  // The three appends are always inline: each is a handful of instructions on the way of
  // every piece of a listing, and a call would cost as much again.

  /// The same as write(bytes), but a plain copy into the sink's buffer when the sink gathers
  /// its bytes and the buffer has room for them. Appending nothing sends nothing.
  [[gnu::always_inline]] void append(std::string_view bytes) {
    if (bytes.size() > room()) {
      write(bytes);
      return;
    }
    char* at = next_;
    next_ = at + bytes.size();
    copyBytes(at, bytes.data(), bytes.size());
  }
  /// One byte, sent as append sends it.
  [[gnu::always_inline]] void appendByte(char byte) {
    if (next_ == end_) {
      writeByte(byte);
      return;
    }
    *next_++ = byte;
  }
  /// `count` bytes of value `byte`, sent as append sends them.
  [[gnu::always_inline]] void appendRepeated(char byte, std::size_t count) {
    if (count > room()) {
      writeRepeated(byte, count);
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

 protected:
  /// A sink that gathers its bytes offers the free part of its buffer, [next, end): append
  /// copies into it from `next` on, and nextFree() tells how far it has come. A sink that
  /// offers nothing (the default) gets every append through write.
  void offerRoom(char* next, char* end) {
    next_ = next;
    end_ = end;
  }
  char* nextFree() const { return next_; }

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
  // Out of line: the slow ways must not weigh on the inline fast ones.
  void writeByte(char byte);
  void writeRepeated(char byte, std::size_t count);

  char* next_ = nullptr;
  char* end_ = nullptr;
};

/// Gathers every byte written into one string: output built in memory before it is sent.
class StringSink final : public ByteSink {
 public:
  void write(std::string_view bytes) override { bytes_.append(bytes); }
  const std::string& bytes() const { return bytes_; }

 private:
  std::string bytes_;
};

}  // namespace kivron
