// A console in memory, for running the whole program in tests and fuzz targets: an
// in-memory page (or, for redirected output, a recorded byte stream) and keys from any
// KeySource. Reports are recorded as well as shown.
#pragma once

#include <memory>
#include <string>

#include "console/console.h"
#include "tests/support/recording_sink.h"

namespace kivron {

class MemoryConsole final : public Console {
 public:
  struct Options {
    int columns = 80;
    int rows = 25;
    bool inputRedirected = false;
    bool outputRedirected = false;
  };

  MemoryConsole(KeySource& keys, Options options);
  explicit MemoryConsole(KeySource& keys) : MemoryConsole(keys, Options{}) {}

  bool interactive() const override {
    return !options_.inputRedirected && !options_.outputRedirected;
  }
  ScreenChannel& screen() override { return *screen_; }
  KeySource& keys() override { return keys_; }
  LineEcho* echo() override { return nullptr; }

  void writeDirect(std::string_view text) override;
  void discardTypedKeys() override { ++discards_; }
  void pauseBeforeKeyWait() override {}
  void waitAnyKey() override { ++keyWaits_; }
  void restore() override { ++restores_; }

  /// The screen's page (blank when output is redirected).
  const TextPage& page() const { return page_; }
  /// Row `row` of the page with its trailing blanks removed.
  std::string row(int row) const;
  /// Standard output when it is redirected.
  const std::string& output() const { return output_.bytes(); }
  /// Everything written through writeDirect, as given.
  const std::string& direct() const { return direct_; }
  int keyWaits() const { return keyWaits_; }
  int restores() const { return restores_; }
  int discards() const { return discards_; }

 private:
  Options options_;
  KeySource& keys_;
  TextPage page_;
  RecordingSink output_;
  std::unique_ptr<ScreenChannel> screen_;
  PageScreen* pageScreen_ = nullptr;  // the screen, unless output is redirected
  std::string direct_;
  int keyWaits_ = 0;
  int restores_ = 0;
  int discards_ = 0;
};

}  // namespace kivron
