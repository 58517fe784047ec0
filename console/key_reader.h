// The one loop from bytes to keys: the terminal, redirected input, scripted bytes in tests
// and the fuzz targets all read their keys through it. It asks its decoder how long it may
// wait for a further byte, feeds it each byte and tells it when the wait ran out; the end of
// the input is "Input past end of file".
#pragma once

#include <utility>

#include "floor/byte_source.h"
#include "floor/fatal_error.h"
#include "console/key.h"

namespace kivron {

/// `Decoder` is KeyDecoder or RedirectedInputDecoder (key_decoder.h): feed(byte), patience(),
/// elapsed(quiet), expire(), end(), takeQueued() and hasQueued().
template <class Decoder>
class KeyReader final : public KeySource {
 public:
  /// `bytes` must outlive the reader.
  KeyReader(ByteSource& bytes, Decoder decoder) : bytes_(bytes), decoder_(std::move(decoder)) {}

  /// The next key. At the end of the input the decoder may give one last key (redirected
  /// input finishes a line that lacks its line end); otherwise, even within a sequence,
  /// raises InputPastEndOfFile at FailingPoint::AnswerInput. A change of the terminal's size
  /// during the wait gives KeyKind::Resize.
  Key waitKey() override {
    if (auto key = decoder_.takeQueued()) return *key;
    for (;;) {
      const auto patience = decoder_.patience();
      const ByteRead read = bytes_.next(patience);
      switch (read.kind) {
        case ByteRead::Kind::Byte:
          if (auto key = decoder_.feed(read.byte)) return *key;
          break;
        case ByteRead::Kind::Timeout:
          if (patience) {
            if (auto key = decoder_.elapsed(*patience)) return *key;
          }
          break;
        case ByteRead::Kind::Resized:
          return Key{KeyKind::Resize, 0};  // a sequence begun goes on afterwards
        case ByteRead::Kind::End:
          if (auto key = decoder_.end()) return *key;
          raiseFatalError(ErrorNumber::InputPastEndOfFile, FailingPoint::AnswerInput);
      }
    }
  }

  bool keyWaiting() override { return decoder_.hasQueued() || bytes_.readyNow(); }

  /// The bytes not yet read are dropped, and with them a sequence begun.
  void discard() override {
    bytes_.discard();
    decoder_.expire();
    decoder_.takeQueued();
  }

 private:
  ByteSource& bytes_;
  Decoder decoder_;
};

}  // namespace kivron
