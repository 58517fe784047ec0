#include "console/key_decoder.h"

#include <array>
#include <utility>

#include "floor/code_page.h"

namespace kivron {
namespace {

constexpr Key keyOf(KeyKind kind) {
  return Key{kind, 0};
}
constexpr Key characterKey(std::uint8_t code) {
  return Key{KeyKind::Character, code};
}

constexpr std::uint8_t kEsc = 0x1B;

// --- escape sequences: the keys of a terminal, by meaning ---------------------------------

// The keys a terminal sends as escape sequences, whatever the form.
enum class TerminalKey : std::uint8_t {
  Up,
  Down,
  Right,
  Left,
  Home,
  End,
  Ins,
  Del,
  PgUp,
  PgDn,
  ShiftTab,
  Enter,
  Tab,
  Backspace,
  Escape,
  Function,         // F1 to F12
  ShiftedFunction,  // F13 to F20: Shift with F1 to F10 on the Linux console, F3 to F10 on rxvt
};

// Modifier bits, as xterm's parameter m encodes them in m - 1.
constexpr int kShift = 1;
constexpr int kAlt = 2;
constexpr int kCtrl = 4;
constexpr int kMeta = 8;  // taken as Alt

enum class Introducer : std::uint8_t { Csi, Ss3, LinuxFunction };

struct SequenceForm {
  Introducer introducer;
  int number;  // the first parameter of a ~ or u form; 0 for a letter form
  char finalByte;
  TerminalKey key;
  int modifiers;  // modifiers the form itself stands for (rxvt's arrows)
};

// Every form of every key. Modifier parameters (CSI 1;5D, CSI 15;2~, CSI 13;5u) and rxvt's
// modifier finals (CSI 7^ is Ctrl with CSI 7~, $ is Shift, @ is Ctrl+Shift) are applied to
// these before the meaning is looked up, so each form is listed once, unmodified.
constexpr SequenceForm kSequenceForms[] = {
    // Arrows: normal and application cursor mode.
    {Introducer::Csi, 0, 'A', TerminalKey::Up, 0},
    {Introducer::Csi, 0, 'B', TerminalKey::Down, 0},
    {Introducer::Csi, 0, 'C', TerminalKey::Right, 0},
    {Introducer::Csi, 0, 'D', TerminalKey::Left, 0},
    {Introducer::Ss3, 0, 'A', TerminalKey::Up, 0},
    {Introducer::Ss3, 0, 'B', TerminalKey::Down, 0},
    {Introducer::Ss3, 0, 'C', TerminalKey::Right, 0},
    {Introducer::Ss3, 0, 'D', TerminalKey::Left, 0},
    // rxvt: Shift with the arrows, and Ctrl with them.
    {Introducer::Csi, 0, 'a', TerminalKey::Up, kShift},
    {Introducer::Csi, 0, 'b', TerminalKey::Down, kShift},
    {Introducer::Csi, 0, 'c', TerminalKey::Right, kShift},
    {Introducer::Csi, 0, 'd', TerminalKey::Left, kShift},
    {Introducer::Ss3, 0, 'a', TerminalKey::Up, kCtrl},
    {Introducer::Ss3, 0, 'b', TerminalKey::Down, kCtrl},
    {Introducer::Ss3, 0, 'c', TerminalKey::Right, kCtrl},
    {Introducer::Ss3, 0, 'd', TerminalKey::Left, kCtrl},
    // Home and End: xterm (both modes), VT220 and the Linux console, tmux, screen, rxvt.
    {Introducer::Csi, 0, 'H', TerminalKey::Home, 0},
    {Introducer::Ss3, 0, 'H', TerminalKey::Home, 0},
    {Introducer::Csi, 0, 'F', TerminalKey::End, 0},
    {Introducer::Ss3, 0, 'F', TerminalKey::End, 0},
    {Introducer::Csi, 1, '~', TerminalKey::Home, 0},
    {Introducer::Csi, 4, '~', TerminalKey::End, 0},
    {Introducer::Csi, 7, '~', TerminalKey::Home, 0},
    {Introducer::Csi, 8, '~', TerminalKey::End, 0},
    // The editing block.
    {Introducer::Csi, 2, '~', TerminalKey::Ins, 0},
    {Introducer::Csi, 3, '~', TerminalKey::Del, 0},
    {Introducer::Csi, 5, '~', TerminalKey::PgUp, 0},
    {Introducer::Csi, 6, '~', TerminalKey::PgDn, 0},
    {Introducer::Csi, 0, 'Z', TerminalKey::ShiftTab, 0},
    // F1 to F4: xterm (SS3 P; modified CSI 1;2P), VT220 and PuTTY (CSI 11~), Linux (CSI [A).
    {Introducer::Ss3, 0, 'P', TerminalKey::Function, 0},
    {Introducer::Ss3, 0, 'Q', TerminalKey::Function, 0},
    {Introducer::Ss3, 0, 'R', TerminalKey::Function, 0},
    {Introducer::Ss3, 0, 'S', TerminalKey::Function, 0},
    {Introducer::Csi, 0, 'P', TerminalKey::Function, 0},
    {Introducer::Csi, 0, 'Q', TerminalKey::Function, 0},
    {Introducer::Csi, 0, 'R', TerminalKey::Function, 0},
    {Introducer::Csi, 0, 'S', TerminalKey::Function, 0},
    {Introducer::Csi, 11, '~', TerminalKey::Function, 0},
    {Introducer::Csi, 12, '~', TerminalKey::Function, 0},
    {Introducer::Csi, 13, '~', TerminalKey::Function, 0},
    {Introducer::Csi, 14, '~', TerminalKey::Function, 0},
    {Introducer::LinuxFunction, 0, 'A', TerminalKey::Function, 0},
    {Introducer::LinuxFunction, 0, 'B', TerminalKey::Function, 0},
    {Introducer::LinuxFunction, 0, 'C', TerminalKey::Function, 0},
    {Introducer::LinuxFunction, 0, 'D', TerminalKey::Function, 0},
    {Introducer::LinuxFunction, 0, 'E', TerminalKey::Function, 0},
    // F5 to F12. rxvt's Shift-F1 and Shift-F2 are CSI 23~ and CSI 24~ too, which every other
    // terminal sends for F11 and F12; those are the keys taken.
    {Introducer::Csi, 15, '~', TerminalKey::Function, 0},
    {Introducer::Csi, 17, '~', TerminalKey::Function, 0},
    {Introducer::Csi, 18, '~', TerminalKey::Function, 0},
    {Introducer::Csi, 19, '~', TerminalKey::Function, 0},
    {Introducer::Csi, 20, '~', TerminalKey::Function, 0},
    {Introducer::Csi, 21, '~', TerminalKey::Function, 0},
    {Introducer::Csi, 23, '~', TerminalKey::Function, 0},
    {Introducer::Csi, 24, '~', TerminalKey::Function, 0},
    // F13 to F20, the shifted F-keys of the Linux console and rxvt.
    {Introducer::Csi, 25, '~', TerminalKey::ShiftedFunction, 0},
    {Introducer::Csi, 26, '~', TerminalKey::ShiftedFunction, 0},
    {Introducer::Csi, 28, '~', TerminalKey::ShiftedFunction, 0},
    {Introducer::Csi, 29, '~', TerminalKey::ShiftedFunction, 0},
    {Introducer::Csi, 31, '~', TerminalKey::ShiftedFunction, 0},
    {Introducer::Csi, 32, '~', TerminalKey::ShiftedFunction, 0},
    {Introducer::Csi, 33, '~', TerminalKey::ShiftedFunction, 0},
    {Introducer::Csi, 34, '~', TerminalKey::ShiftedFunction, 0},
    // Keys in the CSI u form (libvterm's Ctrl-Enter and Ctrl-Backspace, xterm's
    // modifyOtherKeys CSI 27;m;code~ is turned into it), and the keypad's Enter.
    {Introducer::Csi, 13, 'u', TerminalKey::Enter, 0},
    {Introducer::Csi, 9, 'u', TerminalKey::Tab, 0},
    {Introducer::Csi, 127, 'u', TerminalKey::Backspace, 0},
    {Introducer::Csi, 8, 'u', TerminalKey::Backspace, 0},
    {Introducer::Csi, 27, 'u', TerminalKey::Escape, 0},
    {Introducer::Ss3, 0, 'M', TerminalKey::Enter, 0},
};

// The keypad in application mode: SS3 and a final byte for the character of each key.
struct KeypadForm {
  char finalByte;
  char character;
};
constexpr KeypadForm kKeypadForms[] = {
    {'j', '*'}, {'k', '+'}, {'l', ','}, {'m', '-'}, {'n', '.'}, {'o', '/'},
    {'p', '0'}, {'q', '1'}, {'r', '2'}, {'s', '3'}, {'t', '4'}, {'u', '5'},
    {'v', '6'}, {'w', '7'}, {'x', '8'}, {'y', '9'}, {'X', '='},
};

// What a terminal key does in the editor, plain and with its modifiers. Alt is looked at
// first, then Ctrl, then Shift.
struct KeyMeaning {
  TerminalKey key;
  KeyKind plain;
  KeyKind shift;
  KeyKind ctrl;
  KeyKind alt;
};

// The PC keyboard gives no key of the editor for Alt with a cursor or editing key, nor for
// Ctrl with Up, Down, Ins or Del: those are "any other key", ignored. Shift with a cursor
// key is the key itself (on the PC it is the key itself, or a keypad digit with Num Lock,
// which a terminal cannot tell apart). Shift-Tab, PgUp, PgDn, Ctrl-Home, Ctrl-PgUp, Ctrl-PgDn,
// and the F-keys with any modifier beep; the plain F-keys are ignored.
// Ctrl-Backspace is the character 127 on the PC; meaningOf turns Character into that.
using K = KeyKind;
using T = TerminalKey;
// clang-format off
constexpr KeyMeaning kKeyMeanings[] = {
    // key               plain           Shift           Ctrl            Alt
    {T::Up,               K::Beep,        K::Beep,        K::Ignored,     K::Ignored},
    {T::Down,             K::Beep,        K::Beep,        K::Ignored,     K::Ignored},
    {T::Right,            K::RightArrow,  K::RightArrow,  K::CtrlRight,   K::Ignored},
    {T::Left,             K::LeftArrow,   K::LeftArrow,   K::CtrlLeft,    K::Ignored},
    {T::Home,             K::Home,        K::Home,        K::Beep,        K::Ignored},
    {T::End,              K::End,         K::End,         K::CtrlEnd,     K::Ignored},
    {T::Ins,              K::Ins,         K::Ins,         K::Ignored,     K::Ignored},
    {T::Del,              K::Del,         K::Del,         K::Ignored,     K::Ignored},
    {T::PgUp,             K::Beep,        K::Beep,        K::Beep,        K::Ignored},
    {T::PgDn,             K::Beep,        K::Beep,        K::Beep,        K::Ignored},
    {T::ShiftTab,         K::Beep,        K::Beep,        K::Ignored,     K::Ignored},
    {T::Enter,            K::Enter,       K::Enter,       K::CtrlEnter,   K::Ignored},
    {T::Tab,              K::Tab,         K::Beep,        K::Ignored,     K::Ignored},
    {T::Backspace,        K::Backspace,   K::Backspace,   K::Character,   K::Ignored},
    {T::Escape,           K::Esc,         K::Esc,         K::Ignored,     K::Ignored},
    {T::Function,         K::Ignored,     K::Beep,        K::Beep,        K::Beep},
    {T::ShiftedFunction,  K::Beep,        K::Beep,        K::Beep,        K::Beep},
};
// clang-format on

Key meaningOf(TerminalKey key, int modifiers) {
  for (const KeyMeaning& m : kKeyMeanings) {
    if (m.key != key) continue;
    const KeyKind kind = (modifiers & (kAlt | kMeta)) ? m.alt
                         : (modifiers & kCtrl)        ? m.ctrl
                         : (modifiers & kShift)       ? m.shift
                                                      : m.plain;
    if (kind == KeyKind::Character) return characterKey(127);
    return keyOf(kind);
  }
  return keyOf(KeyKind::Ignored);
}

// The key of a sequence, looked up by its form, with the modifiers that came with it; a form
// that is not in the table is ignored.
Key keyOfForm(Introducer introducer, int number, char finalByte, int modifiers) {
  for (const SequenceForm& form : kSequenceForms) {
    if (form.introducer == introducer && form.finalByte == finalByte && form.number == number) {
      return meaningOf(form.key, modifiers | form.modifiers);
    }
  }
  return keyOf(KeyKind::Ignored);
}

// ESC with a printable character: Alt with that key. The PC gives a key (which beeps) for
// Alt with a letter, a digit, minus and equals; every other Alt combination is ignored.
Key altWith(std::uint8_t c) {
  const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
  const bool digit = c >= '0' && c <= '9';
  if (letter || digit || c == '-' || c == '=') return keyOf(KeyKind::Beep);
  // The Linux console's terminfo names ESC TAB as its Shift-Tab.
  if (c == '\t') return keyOf(KeyKind::Beep);
  return keyOf(KeyKind::Ignored);
}

// The numbers of a parameter part "n;m;...", at most three; a sub-parameter after ':' is
// skipped. Absent numbers are 0.
struct Parameters {
  std::array<int, 3> value{};
  int count = 0;
};

Parameters parseParameters(const char* text, int length) {
  Parameters p;
  if (length == 0) return p;
  p.count = 1;
  bool subParameter = false;
  for (int i = 0; i < length; ++i) {
    const char c = text[i];
    if (c == ';') {
      subParameter = false;
      if (p.count < static_cast<int>(p.value.size())) ++p.count;
      continue;
    }
    if (c == ':') subParameter = true;
    if (subParameter || c < '0' || c > '9') continue;
    int& v = p.value[static_cast<std::size_t>(p.count - 1)];
    if (v < 100000) v = v * 10 + (c - '0');
  }
  return p;
}

// xterm's modifier parameter: 1 or absent for none, otherwise 1 + the modifier bits.
int modifiersOf(int parameter) {
  return parameter > 1 ? parameter - 1 : 0;
}

// A character typed as a character, UTF-8 or a byte of the locale's codeset: it is placed
// with its PC code, also where that code is below 32 (the PC set's glyphs there, such as
// § ¶ ♥, are characters when typed; only the control bytes themselves are keys). One the PC
// set lacks (`code` below 0) gives a beep and is not placed.
Key placedCharacter(int code) {
  if (code <= 0) return keyOf(KeyKind::Beep);
  return characterKey(static_cast<std::uint8_t>(code));
}

}  // namespace

std::optional<Key> RedirectedInputDecoder::feed(std::uint8_t byte) {
  const bool afterCarriageReturn = lastWasCarriageReturn_;
  lastWasCarriageReturn_ = byte == '\r';
  if (byte != '\n') {
    lineStarted_ = true;
    std::optional<Key> key = character(byte);
    const auto isEnter = [](const std::optional<Key>& k) { return k && k->kind == KeyKind::Enter; };
    if (isEnter(key) || isEnter(queued_)) lineStarted_ = false;
    return key;
  }
  // A line feed inside a character cuts it off with a beep; the line end stands.
  const bool cutOff = std::exchange(inCharacter_, false);
  lineStarted_ = false;
  if (afterCarriageReturn) return std::nullopt;
  if (cutOff) {
    queued_ = Key{KeyKind::Enter, 0};
    return keyOf(KeyKind::Beep);
  }
  return Key{KeyKind::Enter, 0};
}

bool RedirectedInputDecoder::utf8() {
  if (utf8_ == Answer::NotAsked) {
    utf8_ = utf8Locale_ && utf8Locale_() ? Answer::Utf8 : Answer::Other;
  }
  return utf8_ == Answer::Utf8;
}

std::optional<Key> RedirectedInputDecoder::character(std::uint8_t byte) {
  if (inCharacter_) {
    const Utf8Decoder::Step step = utf8Character_.next(byte);
    if (step == Utf8Decoder::Step::Pending) return std::nullopt;
    inCharacter_ = false;
    if (step == Utf8Decoder::Step::Complete) {
      return placedCharacter(codeForUnicode(utf8Character_.codePoint()));
    }
    // Malformed: what came so far is dropped with a beep, and the byte begins afresh.
    queued_ = character(byte);
    return keyOf(KeyKind::Beep);
  }
  if (byte < 0x80 || !utf8()) return keyForCode(byte);
  if (utf8Character_.begin(byte) == Utf8Decoder::Step::Invalid) return keyOf(KeyKind::Beep);
  inCharacter_ = true;
  return std::nullopt;
}

std::optional<Key> KeyDecoder::elapsed(std::chrono::milliseconds quiet) {
  if (!pending() || quiet < settings::kLoneEscapeWait) return std::nullopt;
  return expire();
}

void KeyDecoder::reset() {
  state_ = State::Ground;
  alt_ = false;
  ss3_ = false;
  discard_ = false;
  parameterLength_ = 0;
}

std::optional<Key> KeyDecoder::expire() {
  const State state = state_;
  reset();
  switch (state) {
    case State::Ground:
      return std::nullopt;
    case State::Escape:
      return keyOf(KeyKind::Esc);  // a lone ESC
    case State::EscapeEscape:
      queued_ = keyOf(KeyKind::Esc);  // Esc pressed twice within the wait
      return keyOf(KeyKind::Esc);
    case State::Utf8:
      return keyOf(KeyKind::Beep);  // a character cut short: not valid UTF-8
    default:
      return keyOf(KeyKind::Ignored);  // an incomplete sequence
  }
}

std::optional<Key> KeyDecoder::ground(std::uint8_t byte) {
  reset();
  if (byte == kEsc) {
    state_ = State::Escape;
    return std::nullopt;
  }
  if (settings_.eraseCharacter != 0 && byte == settings_.eraseCharacter) {
    return keyOf(KeyKind::Backspace);
  }
  if (byte < 0x80) return keyForCode(byte);  // 127 unless it is VERASE
  if (!settings_.utf8) {
    if (!settings_.codeset) return keyForCode(byte);
    return placedCharacter(settings_.codeset->codeFor(byte));
  }
  // The lead byte of a UTF-8 character.
  if (utf8_.begin(byte) == Utf8Decoder::Step::Invalid) {
    return keyOf(KeyKind::Beep);  // a stray continuation byte or an invalid lead byte
  }
  state_ = State::Utf8;
  return std::nullopt;
}

std::optional<Key> KeyDecoder::utf8Continuation(std::uint8_t byte) {
  const Utf8Decoder::Step step = utf8_.next(byte);
  if (step == Utf8Decoder::Step::Invalid) {
    // Malformed: what came so far is dropped with a beep, and the byte begins afresh.
    queued_ = ground(byte);
    return keyOf(KeyKind::Beep);
  }
  if (step == Utf8Decoder::Step::Pending) return std::nullopt;
  const bool alt = alt_;
  const char32_t c = utf8_.codePoint();
  reset();
  if (alt) return keyOf(KeyKind::Ignored);  // Alt with an accented letter
  return placedCharacter(codeForUnicode(c));
}

std::optional<Key> KeyDecoder::finishSequence(std::uint8_t finalByte) {
  const bool ss3 = ss3_;
  const bool alt = alt_;
  const bool discard = discard_;
  const Parameters p = parseParameters(parameters_, parameterLength_);
  const bool privateMarker = parameterLength_ > 0 && parameters_[0] >= '<';
  reset();
  if (discard || privateMarker) return keyOf(KeyKind::Ignored);

  char last = static_cast<char>(finalByte);
  int modifiers = alt ? kAlt : 0;
  int number = 0;
  const Introducer introducer = ss3 ? Introducer::Ss3 : Introducer::Csi;

  if (ss3) {
    for (const KeypadForm& form : kKeypadForms) {
      if (form.finalByte == last) return characterKey(static_cast<std::uint8_t>(form.character));
    }
  }

  if (!ss3 && (last == '^' || last == '$' || last == '@')) {
    // rxvt puts the modifier into the final byte of a ~ form.
    modifiers |= last == '^' ? kCtrl : last == '$' ? kShift : kCtrl | kShift;
    last = '~';
  }
  if (last == '~' || last == 'u') {
    number = p.value[0];
    modifiers |= modifiersOf(p.value[1]);
    if (last == '~' && number == 27 && p.count == 3) {
      number = p.value[2];  // xterm's modifyOtherKeys: CSI 27 ; m ; code ~
      last = 'u';
    }
  } else {
    // A letter form: CSI 1;5D, or the older CSI 5D and SS3 5D, or none.
    modifiers |= modifiersOf(p.count >= 2 ? p.value[1] : p.value[0]);
  }

  return keyOfForm(introducer, number, last, modifiers);
}

std::optional<Key> KeyDecoder::afterEscape(std::uint8_t byte) {
  if (byte == '[' || byte == 'O') {
    state_ = State::Sequence;
    ss3_ = byte == 'O';
    return std::nullopt;
  }
  if (byte >= 0x80 && settings_.utf8) {
    // Alt with a UTF-8 character: the whole character is consumed.
    std::optional<Key> key = ground(byte);
    if (state_ == State::Utf8) alt_ = true;
    return key;
  }
  reset();
  if (byte >= 0x20 && byte < 0x7F) return altWith(byte);
  if (byte == '\t') return altWith(byte);
  return keyOf(KeyKind::Ignored);  // Alt with Enter, Backspace, a control key, ...
}

std::optional<Key> KeyDecoder::feed(std::uint8_t byte) {
  switch (state_) {
    case State::Ground:
      return ground(byte);

    case State::Escape:
      if (byte == kEsc) {
        state_ = State::EscapeEscape;
        return std::nullopt;
      }
      return afterEscape(byte);

    case State::EscapeEscape:
      // rxvt and PuTTY send Alt with a cursor or function key as ESC and its sequence.
      if (byte == '[' || byte == 'O') {
        state_ = State::Sequence;
        ss3_ = byte == 'O';
        alt_ = true;
        return std::nullopt;
      }
      // Otherwise the first ESC was the Esc key pressed, and the second goes on with this
      // byte: Esc Esc x is Esc and Alt with x; a third ESC leaves two pending again.
      if (byte == kEsc) return keyOf(KeyKind::Esc);
      reset();
      queued_ = afterEscape(byte);
      return keyOf(KeyKind::Esc);

    case State::Sequence:
      if (!ss3_ && parameterLength_ == 0 && !discard_ && byte == '[') {
        state_ = State::LinuxFunction;
        return std::nullopt;
      }
      if (byte >= 0x30 && byte <= 0x3F) {
        if (parameterLength_ < kMaxParameterBytes) {
          parameters_[parameterLength_++] = static_cast<char>(byte);
        } else {
          discard_ = true;  // consumed up to its final byte, then ignored
        }
        return std::nullopt;
      }
      if (byte >= 0x20 && byte <= 0x2F) {
        // rxvt's Shift forms end in '$' (CSI 7$); other intermediate bytes come from no key.
        const bool privateMarker = parameterLength_ > 0 && parameters_[0] >= '<';
        if (byte == '$' && !ss3_ && parameterLength_ > 0 && !privateMarker) {
          return finishSequence(byte);
        }
        discard_ = true;
        return std::nullopt;
      }
      if (byte >= 0x40 && byte <= 0x7E) return finishSequence(byte);
      // A control byte, DEL or a byte of 128 and above cannot be part of a sequence: the
      // incomplete sequence is dropped and the byte begins afresh, so a sequence split by a
      // lost byte cannot swallow the Enter that follows.
      return ground(byte);

    case State::LinuxFunction:
      if (byte >= 0x40 && byte <= 0x7E) {
        const bool alt = alt_;
        reset();
        return keyOfForm(Introducer::LinuxFunction, 0, static_cast<char>(byte), alt ? kAlt : 0);
      }
      return ground(byte);

    case State::Utf8:
      return utf8Continuation(byte);
  }
  return ground(byte);
}

}  // namespace kivron
