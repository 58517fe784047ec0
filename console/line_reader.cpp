#include "console/line_reader.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "floor/settings.h"

namespace kivron {

LineReader::LineReader(std::FILE* file, bool (*interrupted)())
    : file_(file), interrupted_(interrupted), buffer_(settings::kSitesReadBytes) {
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

bool LineReader::readLine(std::string& line, std::size_t& bytes) {
  bytes = 0;
  for (;;) {
    if (begin_ == end_ && !fill()) return bytes > 0;
    const char* start = buffer_.data() + begin_;
    const std::size_t left = end_ - begin_;
    const void* found = std::memchr(start, '\n', left);
    if (found != nullptr) {
      const auto length = static_cast<std::size_t>(static_cast<const char*>(found) - start);
      line.append(start, length);
      bytes += length + 1;
      begin_ += length + 1;
      return true;
    }
    line.append(start, left);
    bytes += left;
    begin_ = end_;
  }
}

bool LineReader::wouldWait() {
  if (begin_ < end_ || ended_ || fd_ < 0) return false;
  pollfd ready{fd_, POLLIN, 0};
  return ::poll(&ready, 1, 0) == 0;
}

}  // namespace kivron
