#include "console/line_reader.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "floor/settings.h"

namespace kivron {

LineReader::LineReader(std::FILE* file, std::size_t longest, bool (*interrupted)())
    : file_(file),
      longest_(longest),
      interrupted_(interrupted),
      buffer_(settings::kSitesReadBytes) {
  fd_ = ::fileno(file);
}

bool LineReader::fill() {
  if (ended_) return false;
  begin_ = 0;
  end_ = 0;
  if (fd_ < 0) {
    end_ = std::fread(buffer_.data(), 1, buffer_.size(), file_);
    if (end_ == 0) {
      if (std::ferror(file_)) error_ = errno != 0 ? errno : EIO;
      ended_ = true;
    }
    return end_ > 0;
  }
  for (;;) {
    if (wakeFd_ >= 0 && interrupted_ != nullptr) {
      pollfd ready[] = {{fd_, POLLIN, 0}, {wakeFd_, POLLIN, 0}};
      const int n = ::poll(ready, 2, -1);
      if (n < 0 && errno != EINTR) {
        error_ = errno;
        break;
      }
      if (n < 0 || (ready[1].revents & POLLIN) != 0) {
        if (interrupted_()) break;
        if (n >= 0) wakeFd_ = -1;  // woken for no stop: wait on the input alone from now on
        continue;
      }
    }
    const ssize_t n = ::read(fd_, buffer_.data(), buffer_.size());
    if (n > 0) {
      end_ = static_cast<std::size_t>(n);
      return true;
    }
    if (n < 0 && errno == EINTR) {
      if (interrupted_ != nullptr && interrupted_()) break;
      continue;
    }
    if (n < 0) error_ = errno;
    break;
  }
  ended_ = true;
  return false;
}

bool LineReader::next(std::string& line, std::size_t& bytes) {
  line.clear();
  bytes = 0;
  for (;;) {
    if (begin_ == end_ && !fill()) return !line.empty();
    const char* const start = buffer_.data() + begin_;
    if (afterCr_) {
      afterCr_ = false;
      if (*start == '\n') {
        ++begin_;
        ++bytes;
        continue;
      }
    }
    // The line's text in this piece: up to its line end or a NUL byte, or the piece's end.
    const std::size_t left = end_ - begin_;
    std::size_t length = left;
    if (const void* lf = std::memchr(start, '\n', length)) {
      length = static_cast<std::size_t>(static_cast<const char*>(lf) - start);
    }
    if (const void* cr = std::memchr(start, '\r', length)) {
      length = static_cast<std::size_t>(static_cast<const char*>(cr) - start);
    }
    if (const void* nul = std::memchr(start, '\0', length)) {
      length = static_cast<std::size_t>(static_cast<const char*>(nul) - start);
      bytes += length + 1;
      begin_ = end_;
      ended_ = true;                // read no further
      if (skipping_) return false;  // the NUL is in the rest of a line given already
      line.append(start, std::min(length + 1, longest_ + 1 - line.size()));
      return true;
    }
    if (!skipping_) {
      const std::size_t room = longest_ + 1 - line.size();  // up to one byte past the bound
      if (length >= room) {
        line.append(start, room);
        begin_ += room;
        bytes += room;
        skipping_ = true;
        return true;
      }
      line.append(start, length);
    }
    begin_ += length;
    bytes += length;
    if (begin_ == end_) continue;  // the line goes on in the next piece
    const char lineEnd = buffer_[begin_++];
    ++bytes;
    if (lineEnd == '\r') {
      if (begin_ < end_) {
        if (buffer_[begin_] == '\n') {
          ++begin_;
          ++bytes;
        }
      } else {
        afterCr_ = true;  // the LF, if one follows, is in the next piece
      }
    }
    if (!skipping_) return true;
    skipping_ = false;  // the end of the line cut before: the next line starts
  }
}

bool LineReader::wouldWait() {
  if (begin_ < end_ || ended_ || fd_ < 0) return false;
  pollfd ready{fd_, POLLIN, 0};
  return ::poll(&ready, 1, 0) == 0;
}

}  // namespace kivron
