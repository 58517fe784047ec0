// Bytes into keys. keyForCode gives the meaning of one PC character code, as redirected
// input delivers it; KeyDecoder turns the bytes a terminal sends (escape sequences of xterm,
// VT220, rxvt and the Linux console, UTF-8, the erase character) into the same keys. Both are
// pure: no clock and no file descriptor. Reading the bytes and timing the wait after a lone
// ESC belong to the terminal (terminal_console.cpp); what a key does belongs to the line
// editor (line_editor.h).
#pragma once

#include <cstdint>
#include <optional>

#include "console/key.h"

namespace kivron {

/// The key that PC character code `code` stands for: the control-key equivalents of the line
/// editor's keys (Ctrl-H Backspace, Ctrl-M Enter, Ctrl-C Break, ...), a beep for Ctrl-2 (0),
/// Ctrl-G, Ctrl-L, Ctrl-^ and Ctrl-_, and a Character for every other code, 127 included.
Key keyForCode(std::uint8_t code);

/// Redirected input: each byte is one key, as keyForCode gives it, except for Unix text: a
/// line feed also finishes the line, and a line feed right after a carriage return is
/// skipped, so that files with LF and with CR LF line ends both answer one question a line.
/// A last line without its line end is finished when the input ends.
class RedirectedInputDecoder {
 public:
  /// The key of the next byte; nothing for a line feed that follows a carriage return.
  std::optional<Key> feed(std::uint8_t byte) {
    const bool afterCarriageReturn = lastWasCarriageReturn_;
    lastWasCarriageReturn_ = byte == '\r';
    if (byte != '\n') {
      const Key key = keyForCode(byte);
      lineStarted_ = key.kind != KeyKind::Enter;
      return key;
    }
    lineStarted_ = false;
    if (afterCarriageReturn) return std::nullopt;
    return Key{KeyKind::Enter, 0};
  }

  /// The input has ended: Enter when a byte has come since the last line end, so that a
  /// file whose last line lacks its line end still gives that answer; nothing otherwise, and
  /// the line being read meets the end of the input.
  std::optional<Key> end() {
    if (!lineStarted_) return std::nullopt;
    lineStarted_ = false;
    return Key{KeyKind::Enter, 0};
  }

 private:
  bool lastWasCarriageReturn_ = false;
  bool lineStarted_ = false;  // a byte other than a line end since the last line end
};

/// Decodes the bytes of a terminal one at a time. Each byte either completes a key, which
/// feed gives back, or leaves a sequence pending. The caller waits about 100 ms for a further
/// byte while pending() is true, and calls expire() when none came. ESC followed within that
/// time by a printable character is Alt with it; two ESC bytes together are Alt with Esc
/// (ignored), or the Alt form of the sequence that follows them (rxvt, PuTTY).
class KeyDecoder {
 public:
  struct Settings {
    bool utf8 = true;                   // bytes 128 and above are UTF-8, not PC codes
    std::uint8_t eraseCharacter = 127;  // the terminal's VERASE; 0 when it has none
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

  /// The longest parameter part of a sequence that is kept; a longer one is still consumed
  /// up to its final byte, and then ignored.
  static constexpr int kMaxParameterBytes = 16;

 private:
  enum class State : std::uint8_t {
    Ground,
    Escape,         // ESC
    EscapeEscape,   // ESC ESC: Alt with Esc, or Alt with the sequence that follows
    Sequence,       // CSI or SS3 and its parameters, waiting for the final byte
    LinuxFunction,  // CSI [: the Linux console's F1 to F5, one byte follows
    Utf8,           // the continuation bytes of a UTF-8 character
  };

  std::optional<Key> ground(std::uint8_t byte);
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
  char32_t codePoint_ = 0;       // UTF-8: the bits gathered so far
  int continuationsLeft_ = 0;    // UTF-8: continuation bytes still to come
  std::uint8_t lowest_ = 0x80;   // UTF-8: the range of the next continuation byte, which
  std::uint8_t highest_ = 0xBF;  // excludes overlong forms, surrogates and values past 10FFFF
};

}  // namespace kivron
