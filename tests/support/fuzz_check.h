// The check of the fuzz targets: a broken condition is a finding, reported with its text and
// place on standard error, and the run aborts so that libFuzzer keeps the input.
#pragma once

#include <cstdio>
#include <cstdlib>

namespace kivron {

[[noreturn]] inline void fuzzFinding(const char* what, const char* file, int line) {
  std::fprintf(stderr, "%s:%d: broken: %s\n", file, line, what);
  std::abort();
}

}  // namespace kivron

#define CHECK(condition)                                                     \
  do {                                                                       \
    if (!(condition)) ::kivron::fuzzFinding(#condition, __FILE__, __LINE__); \
  } while (false)
