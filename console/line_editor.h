// The line editor: one answer line typed and edited on the text page, one key at a time.
// This file owns what each key of the editor does, insert and overwrite mode with their
// cursor shapes, the 255-character limit, the typed-ahead group, and how the line is drawn
// across rows and scrolled at the bottom of the text window. Where the keys come from and
// what becomes of the finished line belong to line_input.h.
#pragma once

#include <cstdint>
#include <string_view>

#include "console/key.h"
#include "floor/text.h"
#include "floor/text_page.h"

namespace kivron {

/// Shows the line being edited somewhere besides the page: the controlling terminal when
/// standard output is redirected.
class LineEcho {
 public:
  virtual ~LineEcho() = default;
  /// The line as it stands, the cursor position in it (0 to its length) and the cursor's
  /// shape, as on the page: underline in overwrite mode, block in insert mode, hidden once the
  /// line is finished.
  virtual void show(std::string_view line, int cursor, CursorShape shape) = 0;
  /// The line is finished (Enter or the break key); nothing more comes for it.
  virtual void finish() = 0;
  /// A key was refused: the beep is heard where the line is shown.
  virtual void beep() = 0;
};

/// What the editor answers to a key.
enum class EditStatus : std::uint8_t {
  Editing,  // the line is still being edited
  Done,     // Enter: line() is the answer
  Break,    // Ctrl-C: the cursor has been moved to the end of the line
};

class LineEditor {
 public:
  static constexpr int kMaxLineLength = 255;
  /// Characters typed ahead are placed together, at most this many at a time.
  static constexpr int kMaxGroup = 16;

  /// Begins an empty line at (startRow, startColumn) of `page`, in overwrite mode, and shows
  /// the cursor there. startColumn may be page.columns() + 1 (a prompt filled the row): the
  /// line then starts at the beginning of the next row, scrolling the text window if that
  /// row is below it. `echo`, when given, must outlive the editor.
  LineEditor(TextPage& page, int startRow, int startColumn, LineEcho* echo = nullptr);
  ~LineEditor();
  LineEditor(const LineEditor&) = delete;
  LineEditor& operator=(const LineEditor&) = delete;

  /// Handles one key. `moreWaiting` tells that a further key is already waiting: a
  /// character then joins the typed-ahead group instead of being placed at once. Every
  /// handled key (or group) changes the page and flushes it once. After Done or Break,
  /// further keys change nothing and give the same answer.
  EditStatus feed(Key key, bool moreWaiting = false);
  /// Whether feed can gather `key` into the typed-ahead group: the one kind of key for which
  /// moreWaiting counts, and so the only one worth asking the keys about.
  static bool joinsGroup(Key key) { return key.kind == KeyKind::Character && key.code != 0; }

  const Text& line() const { return line_; }
  /// The cursor position in the line, 0 (before the first character) to its length.
  int cursor() const { return cursor_; }
  bool insertMode() const { return insertMode_; }
  /// The screen position of the cursor. The column is 1 to page.columns(): a cursor just past
  /// the right edge stands at the start of the next row. The row is at least 1.
  int cursorRow() const;
  int cursorColumn() const;

 private:
  int rowOf(int position) const;
  int columnOf(int position) const;
  /// The page took a new size: the line is drawn again for its width, from where its start
  /// now stands.
  void layOutAgain();
  /// Ctrl-T: the label row on or off; on a short page it takes the window's last row.
  void toggleLabels();
  /// Scrolls the text window until line position `position` is on it.
  void bringIntoWindow(int position);
  void drawCell(int position);
  /// Draws positions first..last-1 from the line, blanks where the line has ended.
  void drawRange(int first, int last);
  void beep();

  /// Places `characters` at the cursor, in the current mode; refused whole with one beep
  /// when the line would grow past kMaxLineLength.
  void placeCharacters(std::string_view characters);
  void placeGroup();
  void removeCharacters(int position, int count);
  void moveCursor(int position);
  void handle(Key key);
  /// Ends the handling of a key: the cursor shape, one flush, the echo.
  void show();

  TextPage& page_;
  LineEcho* echo_;
  int startRow_;     // may go above row 1 when a long line scrolled on a small page
  int startColumn_;  // 1 to page.columns()
  Text line_;
  int cursor_ = 0;
  bool insertMode_ = false;
  EditStatus status_ = EditStatus::Editing;
  char group_[kMaxGroup] = {};
  int groupLength_ = 0;
};

/// Word characters for Ctrl-Left and Ctrl-Right: 0-9, A-Z and a-z; every other code
/// separates words.
bool isWordCharacter(std::uint8_t code);

}  // namespace kivron
