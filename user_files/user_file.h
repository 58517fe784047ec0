// The files that options name (--sites, --catalogue), opened by one rule: "-" is standard
// input for each of them; a name that cannot be opened, a directory, and standard input
// closed at start (as "-" or as /dev/stdin) are refused at once with one message of one form,
// "kivron: --OPTION 'NAME': why", before anything is read or written.
#pragma once

#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

namespace kivron {

struct OpenedFile {
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> owned{nullptr, std::fclose};
  std::FILE* file = nullptr;  // standard input, or `owned`; null when refused
  std::string name;           // what messages call it: "standard input", or the name made visible
  std::string message;        // when refused: the one line, with its line end
};

/// Opens `path`, named by the option `option` ("--sites"), for reading.
OpenedFile openNamedFile(std::string_view option, const std::string& path);

}  // namespace kivron
