// console/byte_sink.h
#pragma once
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
}  // namespace kivron
