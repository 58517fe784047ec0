// The process as the program finds it at start: its standard descriptors and its environment.
#pragma once

namespace kivron {

/// Fills a standard descriptor (0, 1 or 2) that is closed with a placeholder that fails every
/// read or write of its stream with EBADF, so that no file the program opens later takes it:
/// a closed standard output stays a write failure, and with standard error closed the
/// program's messages are dropped instead of landing in the printer. Call first.
void reserveStandardDescriptors();

/// The environment this process was started with (searched for the start-up entry).
const char* const* processEnvironment();

}  // namespace kivron
