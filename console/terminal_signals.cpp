#include "console/terminal_signals.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <initializer_list>

#include "console/terminal_state.h"

namespace kivron::platform {
namespace {

int gWakeFd[2] = {-1, -1};  // the handlers write a byte here, to end a wait for a key

// Wakes a wait for a key from a signal handler; a full pipe has woken it already.
void wakeKeyWait() {
  if (gWakeFd[1] >= 0) {
    const char byte = 0;
    [[maybe_unused]] const ssize_t n = ::write(gWakeFd[1], &byte, 1);
  }
}

// Takes the terminal again after the process was stopped and continued.
void takeTerminalAgain() {
  if (gTerminal.settingsFd >= 0) {
    ::tcsetattr(gTerminal.settingsFd, TCSADRAIN, &gTerminal.rawSettings);
  }
  gTerminal.given = 0;
  gTerminal.resumed = 1;
  wakeKeyWait();
}

void onTerminatingSignal(int signalNumber) {
  // SA_RESETHAND has put back the default action; the signal, blocked while this runs, ends
  // the process as soon as the handler returns.
  giveTerminalBack();
  ::raise(signalNumber);
}

void onStopSignal(int signalNumber) {
  const int saved = errno;
  giveTerminalBack();
  ::signal(SIGTSTP, SIG_DFL);
  // Unblocked, the stop happens inside raise(); raise() returns when the process is continued
  // (SIGCONT has then taken the terminal again) or at once when the kernel discards the stop,
  // as it does in an orphaned process group (a tmux window's command, a script without job
  // control). The terminal is then taken back at once.
  sigset_t stop;
  sigemptyset(&stop);
  sigaddset(&stop, SIGTSTP);
  ::sigprocmask(SIG_UNBLOCK, &stop, nullptr);
  ::raise(SIGTSTP);
  struct sigaction again {};
  again.sa_handler = onStopSignal;
  sigemptyset(&again.sa_mask);
  ::sigaction(SIGTSTP, &again, nullptr);
  if (gTerminal.given) takeTerminalAgain();
  (void)signalNumber;
  errno = saved;
}

void onWindowChange(int) {
  const int saved = errno;
  gTerminal.windowChanged = 1;
  wakeKeyWait();
  errno = saved;
}

void onContinueSignal(int) {
  const int saved = errno;
  struct sigaction stop {};
  stop.sa_handler = onStopSignal;
  sigemptyset(&stop.sa_mask);
  ::sigaction(SIGTSTP, &stop, nullptr);
  takeTerminalAgain();
  errno = saved;
}

}  // namespace

void ignoreWriteSignals() {
  ::signal(SIGPIPE, SIG_IGN);
  ::signal(SIGXFSZ, SIG_IGN);
}

void installSignalHandlers() {
  struct sigaction ending {};
  ending.sa_handler = onTerminatingSignal;
  ending.sa_flags = SA_RESETHAND;
  sigemptyset(&ending.sa_mask);
  // Every signal whose default ends the process and that can come from outside it; one left
  // ignored by whoever started the program stays ignored.
  for (int s : {SIGTERM, SIGHUP, SIGQUIT, SIGINT, SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF,
                SIGXCPU, SIGPOLL}) {
    struct sigaction current {};
    if (::sigaction(s, nullptr, &current) == 0 && current.sa_handler == SIG_IGN) continue;
    ::sigaction(s, &ending, nullptr);
  }
  struct sigaction stop {};
  stop.sa_handler = onStopSignal;
  sigemptyset(&stop.sa_mask);
  ::sigaction(SIGTSTP, &stop, nullptr);
  struct sigaction resume {};
  resume.sa_handler = onContinueSignal;
  sigemptyset(&resume.sa_mask);
  ::sigaction(SIGCONT, &resume, nullptr);
  struct sigaction window {};
  window.sa_handler = onWindowChange;
  sigemptyset(&window.sa_mask);
  ::sigaction(SIGWINCH, &window, nullptr);
}

void openWakePipe() {
  int ends[2];
  if (::pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0) return;
  for (int i = 0; i < 2; ++i) {
    if (ends[i] <= STDERR_FILENO) {
      const int moved = ::fcntl(ends[i], F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
      ::close(ends[i]);
      ends[i] = moved;
    }
  }
  gWakeFd[0] = ends[0];
  gWakeFd[1] = ends[1];
}

int wakePipeReadEnd() {
  return gWakeFd[0];
}

}  // namespace kivron::platform
