// Where bytes go: the printer device, standard output, a terminal renderer's output, or a
// string that gathers them. Only the interface and the in-memory sink live here; the sinks
// that reach a device are at the console's edge, and the sink that gathers bytes in a buffer
// of its own before passing them on is in gathering_sink.h.
#pragma once

#include <cstddef>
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
};

/// Sends `count` bytes of value `byte` to `sink`, in writes of a few dozen bytes.
void writeRepeated(ByteSink& sink, char byte, std::size_t count);

/// Gathers every byte written into one string: output built in memory before it is sent.
class StringSink final : public ByteSink {
 public:
  void write(std::string_view bytes) override { bytes_.append(bytes); }
  const std::string& bytes() const { return bytes_; }

 private:
  std::string bytes_;
};

}  // namespace kivron
