// Where bytes come from: standard input (the terminal, a file or a pipe), or bytes in memory
// in tests and fuzz targets. A source gives one byte at a time and says when none came in
// time and when there are no more; what the bytes mean is the key decoders' (key_decoder.h).
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>

namespace kivron {

/// What one wait for a byte gave.
struct ByteRead {
  enum class Kind : std::uint8_t {
    Byte,     // `byte` came
    Timeout,  // nothing came within the wait
    End,      // the input has ended (or cannot be read any more)
    Resized,  // the terminal's size changed during the wait, and the page took it
  };
  Kind kind = Kind::End;
  std::uint8_t byte = 0;
};

class ByteSource {
 public:
  virtual ~ByteSource() = default;
  /// Waits at most `timeout` for the next byte; with no timeout, for as long as it takes.
  virtual ByteRead next(std::optional<std::chrono::milliseconds> timeout) = 0;
  /// True when a byte can be had without waiting.
  virtual bool readyNow() = 0;
  /// Drops every byte that has come and was not yet read.
  virtual void discard() = 0;
};

}  // namespace kivron
