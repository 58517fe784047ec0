// Standard input as a byte source, read in large pieces. A wait for a key also ends when a
// signal handler wakes it: after a continue the page is drawn again, after a change of the
// terminal's size the page takes it and the wait gives ByteRead::Kind::Resized. Gathered
// standard output is sent on before every wait, so a prompt or a redraw is never held back.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

#include "floor/byte_source.h"
#include "floor/settings.h"
#include "floor/text_page.h"

namespace kivron::platform {

class DescriptorSource final : public ByteSource {
 public:
  explicit DescriptorSource(int fd) : fd_(fd) {}

  /// The page to show again when the process is continued after a stop while it waits, and
  /// what takes a new size of the terminal (true when the page changed).
  void redrawOnResume(TextPage* page, std::function<bool()> takeNewSize);

  ByteRead next(std::optional<std::chrono::milliseconds> timeout) override;
  /// A file or pipe at its end polls as readable, yet holds no key: that is found out by
  /// reading. A new size taken meanwhile waits to be given by next().
  bool readyNow() override;
  void discard() override;

 private:
  enum class Wait : std::uint8_t { Ready, Timeout, Resized };

  Wait waitReadable(int timeoutMs);
  bool interrupted();
  bool fill();

  int fd_;
  TextPage* redrawPage_ = nullptr;
  std::function<bool()> takeNewSize_;
  bool resized_ = false;
  std::uint8_t buffer_[settings::kInputBufferBytes];
  std::size_t start_ = 0;
  std::size_t end_ = 0;
};

}  // namespace kivron::platform
