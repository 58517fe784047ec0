// The command line's words as a test writes them, handed to parseCommandLine as the process
// would get them: the program's name first, then the words, then the null pointer.
#pragma once

#include <string>
#include <variant>
#include <vector>

#include "flow/command_line.h"

namespace kivron {

inline std::variant<CommandLine, CommandLineError> parseWords(std::vector<std::string> words) {
  words.insert(words.begin(), "kivron");
  std::vector<char*> argv;
  argv.reserve(words.size() + 1);
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  return parseCommandLine(static_cast<int>(words.size()), argv.data());
}

}  // namespace kivron
