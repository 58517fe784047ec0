/*
 * Picks the screen once, at construction: a page, or a plain screen over output_ when output is
 * redirected. writeDirect follows that choice through pageScreen_, which stays null for redirected
 * output.
 */
#include "tests/support/memory_console.h"

namespace kivron {

MemoryConsole::MemoryConsole(KeySource& keys, Options options)
    : options_(options), keys_(keys), page_(options.columns, options.rows) {
  if (options_.outputRedirected) {
    screen_ = std::make_unique<PlainScreen>(output_);
  } else {
    auto screen = std::make_unique<PageScreen>(page_);
    // Taken before the move, after which screen_ owns the object.
    pageScreen_ = screen.get();
    screen_ = std::move(screen);
  }
}

std::string MemoryConsole::row(int n) const {
  std::string text = page_.rowText(n);
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

void MemoryConsole::writeDirect(std::string_view text) {
  direct_.append(text);
  if (pageScreen_) {
    writeTeletype(*pageScreen_, text);
  } else {
    output_.write(withPlainLineEnds(text));
  }
}

}  // namespace kivron
