// Where bytes go: the printer device, standard output, or a recorder in tests. A sink takes
// whole writes; one that gathers its bytes (gathering_sink.h) also offers the free part of
// its buffer, so that the output channels append to it with a plain copy.
#pragma once
#include <cstddef>
#include <cstring>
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

  /// The same as write(bytes), but a plain copy into the sink's buffer when the sink gathers
  /// its bytes and the buffer has room for them. Appending nothing sends nothing.
  void append(std::string_view bytes) {
    if (bytes.size() > room()) {
      write(bytes);
      return;
    }
    char* at = next_;
    next_ = at + bytes.size();
    if (!bytes.empty()) std::memcpy(at, bytes.data(), bytes.size());
  }
  /// One byte, sent as append sends it.
  void appendByte(char byte) {
    if (next_ == end_) {
      write(std::string_view(&byte, 1));
      return;
    }
    *next_++ = byte;
  }
  /// `count` bytes of value `byte`, sent as append sends them.
  void appendRepeated(char byte, std::size_t count) {
    if (count > room()) {
      writeRepeated(byte, count);
      return;
    }
    char* at = next_;
    next_ = at + count;
    if (count > 0) std::memset(at, byte, count);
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
  std::size_t room() const { return static_cast<std::size_t>(end_ - next_); }
  // Out of line: the slow way must not weigh on the inline fast one.
  void writeRepeated(char byte, std::size_t count);

  char* next_ = nullptr;
  char* end_ = nullptr;
};
}  // namespace kivron
