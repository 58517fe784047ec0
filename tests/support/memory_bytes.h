// Bytes in memory as a byte source, for tests and fuzz targets: typed bytes with the pauses
// between them, so that the product's own key reader (key_reader.h) reads them as it reads
// a terminal or a file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "floor/byte_source.h"

namespace kivron {

class MemoryBytes final : public ByteSource {
 public:
  MemoryBytes() = default;
  /// Bytes that have all come already, as a file gives them.
  explicit MemoryBytes(std::string_view bytes) {
    for (char c : bytes) add(static_cast<std::uint8_t>(c));
  }

  void add(std::uint8_t byte) { events_.push_back({Event::Byte, byte}); }
  /// The typist stops for a moment: no byte is ready, but it comes before any wait runs out.
  void shortPause() { events_.push_back({Event::ShortPause, 0}); }
  /// The typist stops for longer than any wait: a wait with a timeout times out here once.
  void longPause() { events_.push_back({Event::LongPause, 0}); }

  ByteRead next(std::optional<std::chrono::milliseconds> timeout) override {
    while (next_ < events_.size()) {
      const Event event = events_[next_++];
      if (event.kind == Event::Byte) return ByteRead{ByteRead::Kind::Byte, event.byte};
      if (event.kind == Event::LongPause && timeout) return ByteRead{ByteRead::Kind::Timeout};
    }
    return ByteRead{ByteRead::Kind::End};
  }
  bool readyNow() override { return next_ < events_.size() && events_[next_].kind == Event::Byte; }
  void discard() override {
    while (readyNow()) ++next_;
  }

 private:
  struct Event {
    enum Kind : std::uint8_t { Byte, ShortPause, LongPause } kind;
    std::uint8_t byte;
  };
  std::vector<Event> events_;
  std::size_t next_ = 0;
};

}  // namespace kivron
