// Files the end-to-end tests make for a run: a folder of the test's own, and a single-byte
// locale made with localedef for a terminal that is not UTF-8.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>

namespace kivron {

/// A temporary folder of the test's own, removed with everything in it.
struct TemporaryFolder {
  std::string path;
  TemporaryFolder() {
    std::string pattern = testing::TempDir() + "kivron-e2e-XXXXXX";
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    path = pattern;
  }
  ~TemporaryFolder() { std::filesystem::remove_all(path); }
  TemporaryFolder(const TemporaryFolder&) = delete;
  TemporaryFolder& operator=(const TemporaryFolder&) = delete;
};

/// Makes fr_FR.ISO-8859-1 in the folder `locales` (for LOCPATH) with localedef; false where
/// this machine cannot, and the test then skips.
inline bool makeIsoLatin1Locale(const std::string& locales) {
  const std::string make = "mkdir -p '" + locales + "' && localedef -i fr_FR -f ISO-8859-1 '" +
                           locales + "/fr_FR.ISO-8859-1' > /dev/null 2>&1";
  return std::system(make.c_str()) == 0;
}

}  // namespace kivron
