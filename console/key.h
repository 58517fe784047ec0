// The keys of the line editor, by meaning, and the meaning of each PC character code.
// Terminal byte sequences and redirected input bytes are both turned into these
// (key_decoder.h, key_reader.h); the editor (line_editor.h) only sees Keys.
#pragma once

#include <cstdint>

namespace kivron {

/// What a key does in the line editor; each is named after its key on the PC keyboard.
enum class KeyKind : std::uint8_t {
  Character,  // placed at the cursor: `code` is its PC character code (1 to 255)
  Enter,      // finishes the line
  Backspace,
  Del,
  LeftArrow,
  RightArrow,
  Home,
  End,
  CtrlLeft,   // start of the previous word
  CtrlRight,  // start of the next word
  CtrlEnd,    // erase to the end of the line
  Esc,        // erase the whole line
  Ins,        // insert mode on or off
  Tab,
  CtrlEnter,  // nothing but insert mode off
  CtrlT,      // function-key label row on or off
  Break,      // Ctrl-C: ends the run
  Beep,       // a key the editor refuses with a beep
  Ignored,    // a key with no effect at all
  Resize,     // no key: the terminal took a new size, and the page with it
};

struct Key {
  KeyKind kind = KeyKind::Ignored;
  std::uint8_t code = 0;  // the character code, for Character

  friend bool operator==(const Key&, const Key&) = default;
};

/// The key that PC character code `code` stands for: the control-key equivalents of the line
/// editor's keys (Ctrl-H Backspace, Ctrl-M Enter, Ctrl-C Break, ...), a beep for Ctrl-2 (0),
/// Ctrl-G, Ctrl-L, Ctrl-^ and Ctrl-_, and a Character for every other code, 127 included.
Key keyForCode(std::uint8_t code);

/// The source of keys for the line editor: a terminal, redirected input, or a script.
class KeySource {
 public:
  virtual ~KeySource() = default;
  /// Waits for the next key. At the end of redirected input, raises InputPastEndOfFile.
  virtual Key waitKey() = 0;
  /// True when a further key is already waiting, so that waitKey would not block.
  virtual bool keyWaiting() = 0;
  /// Throws away every key typed so far and not yet read.
  virtual void discard() {}
};

}  // namespace kivron
