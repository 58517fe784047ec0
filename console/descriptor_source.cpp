/*
 * Hands out input bytes one at a time from a buffer and touches the descriptor only when that
 * buffer is empty. next() and readyNow() both go through waitReadable(), which handles pending
 * signal work before each poll, and then fill(). A size change seen by readyNow() is kept in
 * resized_ until next() reports it.
 */
#include "console/descriptor_source.h"

#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>

#include "console/standard_output.h"
#include "console/terminal_signals.h"
#include "console/terminal_state.h"

namespace kivron::platform {

void DescriptorSource::redrawOnResume(TextPage* page, std::function<bool()> takeNewSize) {
  redrawPage_ = page;
  takeNewSize_ = std::move(takeNewSize);
}

ByteRead DescriptorSource::next(std::optional<std::chrono::milliseconds> timeout) {
  if (start_ == end_) {
    flushStandardOutput();
    const Wait wait =
        resized_ ? Wait::Resized : waitReadable(timeout ? static_cast<int>(timeout->count()) : -1);
    if (wait == Wait::Resized) {
      resized_ = false;
      return ByteRead{ByteRead::Kind::Resized};
    }
    if (wait == Wait::Timeout) return ByteRead{ByteRead::Kind::Timeout};
    if (!fill()) return ByteRead{ByteRead::Kind::End};
  }
  // After a read of 3 bytes, three calls return from here without polling; the fourth flushes
  // output and waits.
  return ByteRead{ByteRead::Kind::Byte, buffer_[start_++]};
}

bool DescriptorSource::readyNow() {
  if (start_ != end_ || resized_) return true;
  const Wait wait = waitReadable(0);
  if (wait == Wait::Resized) resized_ = true;
  return resized_ || (wait == Wait::Ready && fill());
}

void DescriptorSource::discard() {
  start_ = end_ = 0;
  // Only a terminal's queue is flushed; bytes still waiting in a pipe or file stay there.
  if (::isatty(fd_)) ::tcflush(fd_, TCIFLUSH);
}

DescriptorSource::Wait DescriptorSource::waitReadable(int timeoutMs) {
  pollfd r[2] = {{fd_, POLLIN, 0}, {wakePipeReadEnd(), POLLIN, 0}};
  for (;;) {
    // Checked before every poll; a wake byte written between this check and the poll makes the
    // poll return at once.
    if (interrupted()) return Wait::Resized;
    const int n = ::poll(r, r[1].fd >= 0 ? 2 : 1, timeoutMs);
    if (n < 0 && errno == EINTR) continue;
    if (n > 0 && (r[1].revents & POLLIN)) {
      char drained[64];
      while (::read(r[1].fd, drained, sizeof drained) > 0) {
      }
      // With input ready too, the wait ends as Ready, and the signal flags are looked at in the
      // next wait.
      if (!(r[0].revents & (POLLIN | POLLHUP | POLLERR))) continue;
    }
    if (n == 0) return Wait::Timeout;
    return Wait::Ready;  // readable, or an error that the read reports as the end
  }
}

// What the signal handlers left to do: the page drawn again after a continue (the mirror
// redraws it on its next flush), a new size taken.
bool DescriptorSource::interrupted() {
  if (gTerminal.resumed && redrawPage_) {
    gTerminal.windowChanged = 1;
    redrawPage_->flush();
    flushStandardOutput();
  }
  if (gTerminal.windowChanged && takeNewSize_ && takeNewSize_()) {
    flushStandardOutput();
    return true;
  }
  return false;
}

// Overwrites the buffer from its start, so callers must have used up every byte (start_ == end_).
// Failure leaves both indexes equal, so a later call reads again.
bool DescriptorSource::fill() {
  for (;;) {
    const ssize_t n = ::read(fd_, buffer_, sizeof buffer_);
    if (n > 0) {
      start_ = 0;
      end_ = static_cast<std::size_t>(n);
      return true;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      pollfd r{fd_, POLLIN, 0};
      ::poll(&r, 1, -1);
      continue;
    }
    return false;  // the end of the input, or an error reading it
  }
}

}  // namespace kivron::platform
