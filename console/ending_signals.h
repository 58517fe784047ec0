// The signals that ask a run without the dialogue to end (SIGINT, SIGTERM, SIGHUP), caught so
// that a long run can stop where its output is whole: the run looks at the flag between its
// records and then ends by the same signal, as if it had not been caught. A second such
// signal ends the process at once, so that a run that cannot reach its next stop (a reader
// that no longer reads) can still be ended.
#pragma once

namespace kivron {

/// Catches SIGINT, SIGTERM and SIGHUP, each unless it was ignored when the program started
/// (a run started with nohup keeps ignoring SIGHUP). The handler only notes the signal and
/// puts the default actions back; a blocking read or wait it interrupts fails with EINTR.
void catchEndingSignals();

/// The ending signal caught so far, or 0.
int endingSignalCaught();

/// A descriptor that becomes readable when an ending signal is caught, for a wait on input
/// to poll beside its own: a signal that comes just before the wait still ends it. -1 before
/// catchEndingSignals() (or where no pipe could be made).
int endingSignalWakeFd();

/// Ends the process by `signal` with its default action, as the uncaught signal would have.
[[noreturn]] void endBySignal(int signal);

/// While one lives, the ending signals are blocked in the calling thread; threads started
/// meanwhile keep them blocked, so the signals interrupt the thread that made this one.
class EndingSignalsHeldBack {
 public:
  EndingSignalsHeldBack();
  ~EndingSignalsHeldBack();
  EndingSignalsHeldBack(const EndingSignalsHeldBack&) = delete;
  EndingSignalsHeldBack& operator=(const EndingSignalsHeldBack&) = delete;

 private:
  unsigned long long saved_[16];  // the caller's signal mask, a sigset_t's room
};

}  // namespace kivron
