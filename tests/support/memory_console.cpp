#include "tests/support/memory_console.h"

namespace kivron {

MemoryConsole::MemoryConsole(KeySource& keys, Options options)
    : options_(options), keys_(keys), page_(options.columns, options.rows) {
  if (options_.outputRedirected) {
    screen_ = std::make_unique<ScreenChannel>(output_);
  } else {
    screen_ = std::make_unique<ScreenChannel>(page_);
  }
}

std::string MemoryConsole::row(int n) const {
  std::string text = page_.rowText(n);
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

void MemoryConsole::writeDirect(std::string_view text) {
  direct_.append(text);
  if (options_.outputRedirected) {
    output_.write(withPlainLineEnds(text));
  } else {
    writeTeletype(*screen_, text);
  }
}

}  // namespace kivron
