// Keys played from a script, for tests: a list of keys, or bytes each taken as the key of
// its PC code, as redirected input gives them. The end of the script is the end of
// redirected input.
#pragma once

#include <cstddef>
#include <string_view>
#include <utility>
#include <vector>

#include "floor/fatal_error.h"
#include "console/key.h"
#include "console/key_decoder.h"

namespace kivron {

class ScriptedKeys final : public KeySource {
 public:
  /// How keyWaiting answers: typed ahead, a further key waits while the script has one;
  /// one by one, no key is ever waiting, as with a slow typist.
  enum class Typing { Ahead, OneByOne };

  explicit ScriptedKeys(std::vector<Key> keys, Typing typing = Typing::Ahead)
      : keys_(std::move(keys)), typing_(typing) {}
  /// Each byte is the key of its PC code (keyForCode).
  explicit ScriptedKeys(std::string_view bytes, Typing typing = Typing::Ahead) : typing_(typing) {
    for (char c : bytes) keys_.push_back(keyForCode(static_cast<std::uint8_t>(c)));
  }

  /// The next key; past the end of the script, FatalError{InputPastEndOfFile, AnswerInput}.
  Key waitKey() override {
    if (next_ >= keys_.size()) {
      raiseFatalError(ErrorNumber::InputPastEndOfFile, FailingPoint::AnswerInput);
    }
    return keys_[next_++];
  }
  bool keyWaiting() override { return typing_ == Typing::Ahead && next_ < keys_.size(); }

  /// Keys not yet read.
  std::size_t remaining() const { return keys_.size() - next_; }

 private:
  std::vector<Key> keys_;
  std::size_t next_ = 0;
  Typing typing_;
};

}  // namespace kivron
