// Bytes into keys. RedirectedInputDecoder reads each byte as its PC character code
// (keyForCode, key.h), or UTF-8 under a UTF-8 locale; KeyDecoder turns the bytes a terminal
// sends (escape sequences of xterm, VT220, rxvt and the Linux console, UTF-8, the erase
// character) into the same keys, and says how long to wait after a lone ESC. Both are pure:
// fed bytes and the time that passed, no clock and no file descriptor; the locale comes as a
// setting, or as a question asked once. The loop that reads the bytes is key_reader.h; what a
// key does belongs to the line editor (line_editor.h).
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <utility>

#include "console/key.h"
#include "floor/code_page.h"
#include "floor/settings.h"

namespace kivron {

/// Redirected input: each byte is one key, as keyForCode gives it, except for Unix text: a
/// line feed also finishes the line, and a line feed right after a carriage return is
/// skipped, so that files with LF and with CR LF line ends both answer one question a line.
/// A last line without its line end is finished when the input ends. Under a UTF-8 locale the
/// bytes of 128 and more are UTF-8, read as typed keys are: a character is its PC code, one
/// the PC set lacks a beep, a malformed one ignored.
class RedirectedInputDecoder {
 public:
  /// `utf8Locale` is asked when the first byte of 128 or more comes, and never again: a file
  /// in ASCII never needs the locale, which costs more to read than the rest of a batch run's
  /// start. Without it (the default), every byte is its PC code.
  explicit RedirectedInputDecoder(bool (*utf8Locale)() = nullptr) : utf8Locale_(utf8Locale) {}

  /// The key of the next byte; nothing for a line feed that follows a carriage return, or
  /// while a UTF-8 character goes on.
  std::optional<Key> feed(std::uint8_t byte);
  /// A byte never waits for another: no wait, nothing to expire.
  std::optional<std::chrono::milliseconds> patience() const { return std::nullopt; }
  std::optional<Key> elapsed(std::chrono::milliseconds) { return std::nullopt; }
  std::optional<Key> expire() {
    inCharacter_ = false;
    return std::nullopt;
  }
  /// The key of the byte that followed a malformed UTF-8 character, whose beep came first.
  std::optional<Key> takeQueued() { return std::exchange(queued_, std::nullopt); }
  bool hasQueued() const { return queued_.has_value(); }

  /// The input has ended: Enter when a byte has come since the last line end, so that a
  /// file whose last line lacks its line end still gives that answer; nothing otherwise, and
  /// the line being read meets the end of the input. A character cut off by the end is dropped.
  std::optional<Key> end() {
    inCharacter_ = false;
    if (!lineStarted_) return std::nullopt;
    lineStarted_ = false;
    return Key{KeyKind::Enter, 0};
  }

 private:
  std::optional<Key> character(std::uint8_t byte);
  bool utf8();

  enum class Answer : std::uint8_t { NotAsked, Utf8, Other };
  bool (*utf8Locale_)();
  Answer utf8_ = Answer::NotAsked;
  bool lastWasCarriageReturn_ = false;
  bool lineStarted_ = false;  // a byte other than a line end since the last line end
  bool inCharacter_ = false;  // a UTF-8 character has begun
  Utf8Decoder utf8Character_;
  std::optional<Key> queued_;
};

/// Decodes the bytes of a terminal one at a time. Each byte either completes a key, which
/// feed gives back, or leaves a sequence pending. While one is pending, patience() says how
/// long to wait for a further byte (settings::kLoneEscapeWait), and elapsed() is told when
/// none came. ESC followed within that time by a printable character is Alt with it; two ESC
/// bytes are two Esc keys, unless a sequence follows them, which is then its Alt form (rxvt,
/// PuTTY send Alt-Left as ESC ESC [ D).
class KeyDecoder {
 public:
  struct Settings {
    bool utf8 = true;                   // bytes 128 and above are UTF-8, not PC codes
    std::uint8_t eraseCharacter = 127;  // the terminal's VERASE; 0 when it has none
    // Without UTF-8: the locale's codeset, through which a byte of 128 and above is its PC
    // code or a beep; with none, each such byte is its PC code. Outlives the decoder.
    const CodesetTable* codeset = nullptr;
  };

  explicit KeyDecoder(Settings settings) : settings_(settings) {}

  /// Takes the next byte; gives the key it completes, or nothing while a sequence is still
  /// incomplete. A sequence that is not recognised is consumed whole and gives Ignored.
  std::optional<Key> feed(std::uint8_t byte);
  /// True while the bytes fed so far are the beginning of a sequence.
  bool pending() const { return state_ != State::Ground; }
  /// No further byte came in time: a lone ESC is the Esc key, any other incomplete sequence
  /// is dropped as Ignored. Gives nothing when no sequence was pending.
  std::optional<Key> expire();
  /// The input has ended: a terminal that goes away finishes no line, so nothing.
  std::optional<Key> end() { return std::nullopt; }
  /// How long to wait for a further byte before elapsed(): nothing (no limit) when no
  /// sequence is pending.
  std::optional<std::chrono::milliseconds> patience() const {
    if (!pending()) return std::nullopt;
    return settings::kLoneEscapeWait;
  }
  /// No byte came for `quiet`: once that is the whole lone-ESC wait, a pending sequence
  /// expires (see expire()). Gives nothing while the wait is not over.
  std::optional<Key> elapsed(std::chrono::milliseconds quiet);
  /// A second key completed by the same byte or wait (Esc Esc), to be taken before the next
  /// byte is fed.
  std::optional<Key> takeQueued() { return std::exchange(queued_, std::nullopt); }
  bool hasQueued() const { return queued_.has_value(); }

  /// The longest parameter part of a sequence that is kept; a longer one is still consumed
  /// up to its final byte, and then ignored.
  static constexpr int kMaxParameterBytes = 16;

 private:
  enum class State : std::uint8_t {
    Ground,
    Escape,         // ESC
    EscapeEscape,   // ESC ESC: two Esc keys, or Alt with the sequence that follows
    Sequence,       // CSI or SS3 and its parameters, waiting for the final byte
    LinuxFunction,  // CSI [: the Linux console's F1 to F5, one byte follows
    Utf8,           // the continuation bytes of a UTF-8 character
  };

  std::optional<Key> ground(std::uint8_t byte);
  /// The byte after an ESC that is not a second ESC.
  std::optional<Key> afterEscape(std::uint8_t byte);
  std::optional<Key> finishSequence(std::uint8_t finalByte);
  std::optional<Key> utf8Continuation(std::uint8_t byte);
  void reset();

  Settings settings_;
  State state_ = State::Ground;
  bool alt_ = false;      // the key is preceded by an extra ESC (Alt on rxvt, PuTTY)
  bool ss3_ = false;      // the sequence began with ESC O rather than ESC [
  bool discard_ = false;  // the sequence is consumed but means nothing: too long, or
                          // with bytes that no key sends
  int parameterLength_ = 0;
  char parameters_[kMaxParameterBytes] = {};
  Utf8Decoder utf8_;  // the character being read, in State::Utf8
  std::optional<Key> queued_;
};

}  // namespace kivron
