#include "console/process_start.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "floor/settings.h"

extern char** environ;

namespace kivron {

void reserveStandardDescriptors() {
  for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
    if (::fcntl(fd, F_GETFD) >= 0 || errno != EBADF) continue;
    // Taken in order from 0, so the open lands on `fd` itself. Standard input is held open
    // for writing only, standard output and error for reading only: a read of the closed
    // input and a write to a closed output still fail with EBADF, as they did.
    const int placeholder =
        ::open(settings::kPlaceholderPath, fd == STDIN_FILENO ? O_WRONLY : O_RDONLY);
    if (placeholder >= 0 && placeholder != fd) {
      ::dup2(placeholder, fd);
      ::close(placeholder);
    }
  }
}

const char* const* processEnvironment() {
  return environ;
}

}  // namespace kivron
