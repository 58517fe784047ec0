/*
 * Sends a run of one byte value from a 64-byte buffer: 150 bytes go out as 64, 64 and 22.
 */
#include "floor/byte_sink.h"

#include <algorithm>

namespace kivron {

void writeRepeated(ByteSink& sink, char byte, std::size_t count) {
  char chunk[64];
  std::fill_n(chunk, sizeof chunk, byte);
  while (count > 0) {
    const std::size_t n = std::min(count, sizeof chunk);
    sink.write(std::string_view(chunk, n));
    count -= n;
  }
}

}  // namespace kivron
