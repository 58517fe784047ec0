/*
 * Opens a named input or standard input and probes it before handing it over, so the caller gets
 * either a usable stream or a finished message.
 */
#include "user_files/user_file.h"

#include <cerrno>
#include <cstring>

#include "console/batch_process.h"
#include "user_files/file_text.h"

namespace kivron {

OpenedFile openNamedFile(std::string_view option, const std::string& path) {
  OpenedFile opened;
  int reason = 0;
  if (path == "-") {
    // Left out of `owned`, so the result never closes standard input.
    opened.file = stdin;
    opened.name = "standard input";
  } else {
    opened.owned.reset(std::fopen(path.c_str(), "rb"));
    opened.file = opened.owned.get();
    opened.name = visibleName(path);  // as every message shows it
    if (!opened.file) reason = errno;
  }
  if (opened.file && reason == 0) reason = unreadableInputReason(opened.file);
  if (reason == 0) return opened;
  const std::string why = reason == EBADF ? "standard input is closed" : std::strerror(reason);
  opened.message = "kivron: " + std::string(option) + " '" + (path == "-" ? path : opened.name) +
                   "': " + why + "\n";
  // Cleared along with `owned`, whose reset closes the stream; otherwise `file` would dangle.
  opened.file = nullptr;
  opened.owned.reset();
  return opened;
}

}  // namespace kivron
