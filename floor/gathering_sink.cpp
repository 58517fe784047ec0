/*
 * Holds the slow paths of the gathering buffer, where gathered bytes go downstream before newer
 * ones so that order is kept.
 */
#include "floor/gathering_sink.h"

namespace kivron {

GatheringSink::GatheringSink(ByteSink& downstream) : downstream_(downstream) {}

void GatheringSink::write(std::string_view bytes) {
  if (bytes.size() > kCapacity - gathered()) {
    flush();
    if (bytes.size() > kCapacity) {
      downstream_.write(bytes);
      return;
    }
  }
  // The bytes fit by now, so append copies them and does not call write again.
  append(bytes);
}

void GatheringSink::flush() {
  const std::size_t length = gathered();
  if (length == 0) return;
  next_ = buffer_;
  downstream_.write(std::string_view(buffer_, length));
}

void GatheringSink::appendByteAfterFlush(char byte) {
  write(std::string_view(&byte, 1));
}

void GatheringSink::close() {
  flush();
  downstream_.close();
}

}  // namespace kivron
