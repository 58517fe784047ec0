#include "console/key.h"

namespace kivron {
namespace {

// The control-key equivalents of the PC keyboard, codes 0 to 31. Character means "placed like
// a character" (Ctrl-A, Ctrl-D, Ctrl-O, ...), shown as its PC glyph.
constexpr KeyKind kControlCodes[32] = {
    KeyKind::Beep,        // 0  Ctrl-2
    KeyKind::Character,   // 1  Ctrl-A
    KeyKind::CtrlLeft,    // 2  Ctrl-B
    KeyKind::Break,       // 3  Ctrl-C
    KeyKind::Character,   // 4  Ctrl-D
    KeyKind::CtrlEnd,     // 5  Ctrl-E
    KeyKind::CtrlRight,   // 6  Ctrl-F
    KeyKind::Beep,        // 7  Ctrl-G
    KeyKind::Backspace,   // 8  Ctrl-H
    KeyKind::Tab,         // 9  Ctrl-I
    KeyKind::CtrlEnter,   // 10 Ctrl-J
    KeyKind::Home,        // 11 Ctrl-K
    KeyKind::Beep,        // 12 Ctrl-L
    KeyKind::Enter,       // 13 Ctrl-M
    KeyKind::End,         // 14 Ctrl-N
    KeyKind::Character,   // 15 Ctrl-O
    KeyKind::Character,   // 16 Ctrl-P
    KeyKind::Character,   // 17 Ctrl-Q
    KeyKind::Ins,         // 18 Ctrl-R
    KeyKind::Character,   // 19 Ctrl-S
    KeyKind::CtrlT,       // 20 Ctrl-T
    KeyKind::Esc,         // 21 Ctrl-U
    KeyKind::Character,   // 22 Ctrl-V
    KeyKind::Character,   // 23 Ctrl-W
    KeyKind::Character,   // 24 Ctrl-X
    KeyKind::Character,   // 25 Ctrl-Y
    KeyKind::Character,   // 26 Ctrl-Z
    KeyKind::Esc,         // 27 Esc, Ctrl-[
    KeyKind::RightArrow,  // 28 Ctrl-backslash
    KeyKind::LeftArrow,   // 29 Ctrl-]
    KeyKind::Beep,        // 30 Ctrl-^
    KeyKind::Beep,        // 31 Ctrl-_
};

}  // namespace

Key keyForCode(std::uint8_t code) {
  if (code < 32) {
    const KeyKind kind = kControlCodes[code];
    return kind == KeyKind::Character ? Key{KeyKind::Character, code} : Key{kind, 0};
  }
  return Key{KeyKind::Character, code};
}

}  // namespace kivron
