#include "console/ending_signals.h"

#include <fcntl.h>
#include <pthread.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>

namespace kivron {
namespace {

constexpr int kEndingSignals[] = {SIGINT, SIGTERM, SIGHUP};

volatile std::sig_atomic_t gCaught = 0;
int gWake[2] = {-1, -1};  // the handler writes a byte to [1]; a wait polls [0]

void onEndingSignal(int signalNumber) {
  const int saved = errno;
  if (gCaught == 0) gCaught = signalNumber;
  if (gWake[1] >= 0) {
    const char byte = 0;
    [[maybe_unused]] const ssize_t written = ::write(gWake[1], &byte, 1);
  }
  // From now on each of them ends the process at once.
  for (const int s : kEndingSignals) {
    struct sigaction current {};
    if (::sigaction(s, nullptr, &current) == 0 && current.sa_handler == onEndingSignal) {
      ::signal(s, SIG_DFL);
    }
  }
  errno = saved;
}

sigset_t endingSet() {
  sigset_t set;
  sigemptyset(&set);
  for (const int s : kEndingSignals) sigaddset(&set, s);
  return set;
}

}  // namespace

void catchEndingSignals() {
  if (gWake[0] < 0 && ::pipe2(gWake, O_CLOEXEC | O_NONBLOCK) != 0) gWake[0] = gWake[1] = -1;
  struct sigaction catching {};
  catching.sa_handler = onEndingSignal;
  sigemptyset(&catching.sa_mask);
  catching.sa_flags = 0;  // no SA_RESTART: a blocking read ends with EINTR
  for (const int s : kEndingSignals) {
    struct sigaction current {};
    if (::sigaction(s, nullptr, &current) == 0 && current.sa_handler == SIG_IGN) continue;
    ::sigaction(s, &catching, nullptr);
  }
}

int endingSignalCaught() {
  return gCaught;
}

int endingSignalWakeFd() {
  return gWake[0];
}

void endBySignal(int signal) {
  ::signal(signal, SIG_DFL);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, signal);
  ::pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
  ::raise(signal);
  // Only reached when the signal does not end a process (never for these three).
  ::_exit(128 + signal);
}

EndingSignalsHeldBack::EndingSignalsHeldBack() : saved_{} {
  static_assert(sizeof(sigset_t) <= sizeof saved_);
  const sigset_t set = endingSet();
  sigset_t old;
  ::pthread_sigmask(SIG_BLOCK, &set, &old);
  std::memcpy(saved_, &old, sizeof old);
}

EndingSignalsHeldBack::~EndingSignalsHeldBack() {
  sigset_t old;
  std::memcpy(&old, saved_, sizeof old);
  ::pthread_sigmask(SIG_SETMASK, &old, nullptr);
}

}  // namespace kivron
