// A byte sink that keeps every byte and counts the writes, for tests: what a renderer, a
// channel or a console sent, and in how many pieces.
#pragma once

#include <string>
#include <string_view>

#include "floor/byte_sink.h"

namespace kivron {

/// Every byte written, in order.
class RecordingSink final : public ByteSink {
 public:
  void write(std::string_view bytes) override {
    bytes_.append(bytes);
    ++writes_;
  }
  const std::string& bytes() const { return bytes_; }
  int writeCount() const { return writes_; }

 private:
  std::string bytes_;
  int writes_ = 0;
};

}  // namespace kivron
