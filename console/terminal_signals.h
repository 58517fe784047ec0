// The signal handlers that give the terminal back on every way out, take it again after a
// stop, and note a new window size; and the pipe by which they wake a wait for a key.
#pragma once

namespace kivron::platform {

/// A write that meets a closed pipe or the file-size limit fails with EPIPE or EFBIG and is
/// reported like any other failed write, instead of ending the process unannounced.
void ignoreWriteSignals();

/// The handlers of the terminating signals, of SIGTSTP, SIGCONT and SIGWINCH.
void installSignalHandlers();

/// Opens the pipe by which the handlers end a wait for a key, above the standard
/// descriptors, both ends non-blocking.
void openWakePipe();

/// The end of the wake pipe a wait for a key polls, or -1 when there is none.
int wakePipeReadEnd();

}  // namespace kivron::platform
