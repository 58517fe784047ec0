// Fuzz target: terminal bytes through the program's key reader and decoder into the line
// editor on a text page. The input chooses the page (8 to 132 columns, 2 to 50 rows), the
// decoder's settings, where each edit starts, where the typist pauses for longer than the
// lone-ESC wait and whether a further key is waiting; the bytes themselves are the keys
// typed. After every key it checks:
//  - the keys: a Character key has a code from 1 to 255, and the input ends only as "Input
//    past end of file";
//  - the editor: the line holds at most 255 characters and the cursor stands within it; a
//    typed-ahead character is held back without a change to the page, and a group is placed
//    whole in the current mode or refused whole with one beep; each handled key flushes the
//    page once; Enter gives Done, the break key Break with the cursor at the end of the line,
//    and a finished edit takes no further key;
//  - the page, against the editor (see EditSession): the cursor inside the page, where the
//    editor reports it and with the shape of its mode; the cells of the line showing its
//    characters; cells the line has left blank; every other cell of the text window untouched
//    except by scrolling; the label row never drawn on.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "floor/fatal_error.h"
#include "console/key_decoder.h"
#include "console/key_reader.h"
#include "console/line_editor.h"
#include "floor/text_page.h"
#include "tests/support/fuzz_check.h"
#include "tests/support/memory_bytes.h"

namespace kivron {
namespace {

// What the text window shows before the first edit: letters that differ from row to row and
// from column to column, so that a cell drawn by mistake or a row moved wrongly shows.
std::uint8_t pattern(int row, int column) {
  return static_cast<std::uint8_t>('A' + (row * 7 + column * 3) % 26);
}

// One line editor at a time on one page, with the page's changes watched as they happen.
//
// The line's position p (0 for its first character) stands at row startRow + (startColumn - 1
// + p) / columns, column (startColumn - 1 + p) % columns + 1, where startRow moves up by one
// row with every scroll of the text window. "Consistent" means:
//  - a position of the line whose row is in the text window shows the line's character, and
//    no position of the line is below the text window;
//  - a position the editor has drawn on (its reach) but that the line no longer covers shows
//    a blank;
//  - every other cell of the text window shows what it showed when the edit began, moved up
//    by the scrolls since then (blank where it came in from below), and the label row shows
//    the labels while it is on and is blank while it is off;
//  - the page's cursor is the editor's (row, column), and when the cursor's line position is
//    on the page, that is where it stands; the shape is Underline in overwrite mode, Block
//    in insert mode, Hidden once the edit has ended.
// Every change of a cell is seen as it happens (cellChanged), and one outside the line's
// positions, or past where the line stands or stood during the key, fails at once. So the
// cells of the line are compared after every key, and the whole page, which otherwise only
// scrolling changes, at the end of the input.
class EditSession final : public PageMirror {
 public:
  EditSession(int columns, int rows) : page_(columns, rows) {
    TextPage labelled(columns, rows);
    labelled.setLabelRowShown(true);
    labels_ = labelled.rowText(rows);
    // On a page shorter than 25 rows the last row is the window's too while the labels
    // are off, as they are here.
    backgroundRows_ = page_.windowRows();
    background_.resize(static_cast<std::size_t>(columns) *
                       static_cast<std::size_t>(backgroundRows_));
    for (int row = 1; row <= page_.windowRows(); ++row) {
      for (int column = 1; column <= columns; ++column) {
        page_.put(row, column, pattern(row, column));
        background_[index(row, column)] = pattern(row, column);
      }
    }
    page_.setMirror(this);
  }

  bool ended() const { return editor_ && status_ != EditStatus::Editing; }

  void begin(int startRow, int startColumn) {
    if (editor_) rebase();
    editor_.reset();
    scrolls_ = 0;
    reach_ = 0;
    pendingGroup_.clear();
    status_ = EditStatus::Editing;
    startRow_ = startRow;
    startColumn_ = startColumn;
    if (startColumn_ > page_.columns()) {  // a prompt filled the row
      ++startRow_;
      startColumn_ = 1;
    }
    resetCounts();
    allowLabels_ = false;
    drawLimit_ = 0;
    editor_.emplace(page_, startRow, startColumn);
    CHECK(flushes_ == 1);
    CHECK(cellChanges_ == 0);
    CHECK(editor_->line().empty());
    CHECK(editor_->cursor() == 0);
    CHECK(!editor_->insertMode());
    checkCursor();
  }

  void feed(Key key, bool moreWaiting) {
    LineEditor& editor = *editor_;
    if (ended()) {
      feedAfterEnd(key, moreWaiting);
      return;
    }
    // The texts are kept in members, whose storage is reused from key to key: allocations
    // under AddressSanitizer would cost more than the editor itself.
    Text& before = before_;
    before.assign(editor.line());
    const int cursorBefore = editor.cursor();
    const bool insertBefore = editor.insertMode();
    const int beepsBefore = page_.beepCount();
    const int scrollsBefore = scrolls_;
    const bool character = key.kind == KeyKind::Character && key.code != 0;
    std::string& group = group_;
    group.assign(pendingGroup_);
    if (character) group += static_cast<char>(key.code);
    const bool heldBack =
        character && moreWaiting && static_cast<int>(group.size()) < LineEditor::kMaxGroup;

    resetCounts();
    allowLabels_ = key.kind == KeyKind::CtrlT;
    drawLimit_ = static_cast<int>(before.size() + group.size());
    status_ = editor.feed(key, moreWaiting);

    if (heldBack) {
      pendingGroup_ = group;
      CHECK(status_ == EditStatus::Editing);
      CHECK(flushes_ == 0 && cellChanges_ == 0 && scrolls_ == scrollsBefore);
      CHECK(editor.line() == before);
      CHECK(editor.cursor() == cursorBefore);
      return;
    }
    pendingGroup_.clear();
    CHECK(flushes_ == 1);
    if (character) checkGroupPlaced(before, cursorBefore, insertBefore, beepsBefore, group);
    switch (key.kind) {
      case KeyKind::Enter:
        CHECK(status_ == EditStatus::Done);
        break;
      case KeyKind::Break:
        CHECK(status_ == EditStatus::Break);
        CHECK(editor.cursor() == static_cast<int>(editor.line().size()));
        break;
      default:
        CHECK(status_ == EditStatus::Editing);
        break;
    }
    checkCursor();
    // The line's cells before the first change of its text, and before the first cell drawn,
    // are as the last check found them, unless the window scrolled.
    int from = scrolls_ != scrollsBefore ? 0 : std::min(firstDrawn_, firstDifference(before));
    checkLineCells(from);
    if (labelsChanged_) checkLabelRow();
  }

  // Every cell of the page against the model.
  void checkWholePage() {
    if (!editor_) return;
    for (int row = 1; row <= page_.windowRows(); ++row) {
      for (int column = 1; column <= page_.columns(); ++column) {
        CHECK(page_.cell(row, column) == expectedCell(row, column));
      }
    }
    checkLabelRow();
  }

  // --- PageMirror: every change of the page while a key is handled -----------------------

  void cellChanged(int row, int column, std::uint8_t) override {
    ++cellChanges_;
    CHECK(editor_.has_value());  // the constructor only places the cursor
    if (row == page_.rows() && (allowLabels_ || page_.labelRowReserved())) {
      CHECK(allowLabels_);  // only Ctrl-T touches the label row
      labelsChanged_ = true;
      return;
    }
    CHECK(row >= 1 && row <= page_.windowRows());
    CHECK(column >= 1 && column <= page_.columns());
    const int p = positionAt(row, column);
    CHECK(p >= 0);  // nothing before the line's start
    CHECK(p < LineEditor::kMaxLineLength);
    // Only where the line stands, or stood while this key was handled (a group placed and
    // then erased by the key that followed it).
    CHECK(p < std::max(static_cast<int>(editor_->line().size()), drawLimit_));
    reach_ = std::max(reach_, p + 1);
    firstDrawn_ = std::min(firstDrawn_, p);
  }

  void rowsScrolled(int firstRow, int lastRow) override {
    CHECK(firstRow == 1 && lastRow == page_.windowRows());
    ++scrolls_;
  }

  void rowsCleared(int, int) override {
    fuzzFinding("the line editor cleared rows", __FILE__, __LINE__);
  }
  void beep() override {}

  void flush(int row, int column, CursorShape shape) override {
    ++flushes_;
    CHECK(row == page_.cursorRow() && column == page_.cursorColumn());
    CHECK(shape == page_.cursorShape());
  }

 private:
  void resetCounts() {
    flushes_ = 0;
    cellChanges_ = 0;
    firstDrawn_ = LineEditor::kMaxLineLength;
  }

  // The first position at which the line differs from `before`.
  int firstDifference(const Text& before) const {
    const Text& line = editor_->line();
    const std::size_t common = std::min(line.size(), before.size());
    std::size_t at = 0;
    while (at < common && line[at] == before[at]) ++at;
    return at == line.size() && at == before.size() ? LineEditor::kMaxLineLength
                                                    : static_cast<int>(at);
  }

  std::size_t index(int row, int column) const {
    return static_cast<std::size_t>((row - 1) * page_.columns() + column - 1);
  }

  int currentStartRow() const { return startRow_ - scrolls_; }

  int positionAt(int row, int column) const {
    return (row - currentStartRow()) * page_.columns() + (column - startColumn_);
  }

  int rowOf(int position) const {
    return currentStartRow() + (startColumn_ - 1 + position) / page_.columns();
  }

  // What the model says a cell of the text window shows now.
  std::uint8_t expectedCell(int row, int column) const {
    const Text& line = editor_->line();
    const int p = positionAt(row, column);
    if (p >= 0 && p < static_cast<int>(line.size())) {
      return static_cast<std::uint8_t>(line[static_cast<std::size_t>(p)]);
    }
    if (p >= 0 && p < reach_) return ' ';
    const int shownRow = row + scrolls_;  // where this cell's text was when the edit began
    return shownRow <= backgroundRows_ ? background_[index(shownRow, column)] : ' ';
  }

  // The page as the last edit left it becomes the background of the next one: the rows
  // moved up by its scrolls, and the cells its line covered.
  void rebase() {
    const std::size_t rowLength = static_cast<std::size_t>(page_.columns());
    const std::size_t moved =
        std::min(static_cast<std::size_t>(scrolls_), static_cast<std::size_t>(backgroundRows_));
    if (moved > 0) {
      std::copy(background_.begin() + static_cast<std::ptrdiff_t>(moved * rowLength),
                background_.end(), background_.begin());
      std::fill(background_.end() - static_cast<std::ptrdiff_t>(moved * rowLength),
                background_.end(), ' ');
    }
    const int columns = page_.columns();
    const int firstShown = (1 - currentStartRow()) * columns - (startColumn_ - 1);
    for (int p = std::max(firstShown, 0); p < reach_; ++p) {
      const int column = (startColumn_ - 1 + p) % columns + 1;
      background_[index(rowOf(p), column)] = expectedCell(rowOf(p), column);
    }
  }

  // A finished edit answers every key with its status and changes nothing.
  void feedAfterEnd(Key key, bool moreWaiting) {
    const Text line = editor_->line();
    const int cursor = editor_->cursor();
    const int scrolls = scrolls_;
    const int beeps = page_.beepCount();
    resetCounts();
    allowLabels_ = false;
    CHECK(editor_->feed(key, moreWaiting) == status_);
    CHECK(flushes_ == 0 && cellChanges_ == 0 && scrolls_ == scrolls);
    CHECK(page_.beepCount() == beeps);
    CHECK(editor_->line() == line && editor_->cursor() == cursor);
  }

  // A key that only placed the typed-ahead group: inserted or overwritten at the cursor, or
  // refused whole with one beep when the line would grow past its limit.
  void checkGroupPlaced(const Text& before, int cursorBefore, bool insert, int beepsBefore,
                        const std::string& group) {
    const LineEditor& editor = *editor_;
    const int length = static_cast<int>(before.size());
    const int count = static_cast<int>(group.size());
    const int newLength = insert ? length + count : std::max(length, cursorBefore + count);
    if (newLength > LineEditor::kMaxLineLength) {
      CHECK(page_.beepCount() == beepsBefore + 1);
      CHECK(editor.line() == before);
      CHECK(editor.cursor() == cursorBefore);
      return;
    }
    const std::size_t at = static_cast<std::size_t>(cursorBefore);
    Text& expected = expected_;
    expected.assign(before, 0, at);
    expected.append(group);
    const std::size_t rest = insert ? at : std::min(before.size(), at + group.size());
    expected.append(before, rest);
    CHECK(page_.beepCount() == beepsBefore);
    CHECK(editor.line() == expected);
    CHECK(editor.cursor() == cursorBefore + count);
  }

  void checkCursor() {
    const LineEditor& editor = *editor_;
    const int columns = page_.columns();
    const int windowRows = page_.windowRows();
    const int length = static_cast<int>(editor.line().size());
    const int cursor = editor.cursor();
    CHECK(length <= LineEditor::kMaxLineLength);
    CHECK(cursor >= 0 && cursor <= length);
    CHECK(page_.cursorRow() >= 1 && page_.cursorRow() <= page_.rows());
    CHECK(page_.cursorColumn() >= 1 && page_.cursorColumn() <= columns);
    CHECK(editor.cursorRow() >= 1 && editor.cursorRow() <= windowRows);
    CHECK(editor.cursorColumn() >= 1 && editor.cursorColumn() <= columns);
    CHECK(page_.cursorRow() == editor.cursorRow());
    CHECK(page_.cursorColumn() == editor.cursorColumn());
    CHECK(editor.cursorColumn() == (startColumn_ - 1 + cursor) % columns + 1);
    const int cursorRow = rowOf(cursor);
    if (cursorRow >= 1) {
      CHECK(cursorRow <= windowRows);  // a cursor on the page is in the text window
      CHECK(editor.cursorRow() == cursorRow);
    } else {
      CHECK(editor.cursorRow() == 1);  // scrolled off the top of a small page
    }
    const CursorShape shape = status_ != EditStatus::Editing ? CursorShape::Hidden
                              : editor.insertMode()          ? CursorShape::Block
                                                             : CursorShape::Underline;
    CHECK(page_.cursorShape() == shape);
  }

  // The cells of the positions from `from` on that the line covers or has covered.
  void checkLineCells(int from) {
    const int length = static_cast<int>(editor_->line().size());
    if (length > 0) CHECK(rowOf(length - 1) <= page_.windowRows());
    reach_ = std::max(reach_, length);
    const int columns = page_.columns();
    // Positions on rows that scrolled off the top are not shown.
    const int firstShown = (1 - currentStartRow()) * columns - (startColumn_ - 1);
    for (int p = std::max({from, firstShown, 0}); p < reach_; ++p) {
      const int row = rowOf(p);
      // On a short page the labels may come over blanked positions of the window's old
      // last row.
      if (row > page_.windowRows()) break;
      const int column = (startColumn_ - 1 + p) % columns + 1;
      CHECK(page_.cell(row, column) == expectedCell(row, column));
    }
  }

  void checkLabelRow() {
    labelsChanged_ = false;
    // A short page's last row, the labels off, is a row of the window, checked as one.
    if (!page_.labelRowReserved()) return;
    const std::string labelRow = page_.rowText(page_.rows());
    if (page_.labelRowShown()) {
      CHECK(labelRow == labels_);
    } else {
      CHECK(labelRow == std::string(static_cast<std::size_t>(page_.columns()), ' '));
    }
  }

  TextPage page_;
  std::string labels_;                    // the label row while it is on
  std::vector<std::uint8_t> background_;  // the text window as the current edit found it
  int backgroundRows_ = 0;                // its rows: the window's with the labels off
  std::optional<LineEditor> editor_;
  EditStatus status_ = EditStatus::Editing;
  int startRow_ = 1;          // the line's first row before any scroll of this edit
  int startColumn_ = 1;       // the line's first column
  int scrolls_ = 0;           // scrolls of the text window since the edit began
  int reach_ = 0;             // one past the furthest line position ever drawn on
  std::string pendingGroup_;  // characters held back, typed ahead
  Text before_;               // the line before the key
  std::string group_;         // the characters the key places
  Text expected_;             // the line they should give
  int flushes_ = 0;
  int cellChanges_ = 0;
  bool allowLabels_ = false;
  int drawLimit_ = 0;
  int firstDrawn_ = LineEditor::kMaxLineLength;  // the first position drawn during the key
  bool labelsChanged_ = true;                    // the label row changed since it was last compared
};

void checkKey(Key key) {
  if (key.kind == KeyKind::Character) CHECK(key.code != 0);
}

void run(const std::uint8_t* data, std::size_t size) {
  // The choices come from the end of the input, the typed bytes from its start, so that a
  // sequence of bytes stays together under the fuzzer's mutations.
  FuzzedDataProvider in(data, size);
  const int columns = in.ConsumeIntegralInRange(8, 132);
  const int rows = in.ConsumeIntegralInRange(2, 50);
  KeyDecoder::Settings settings;
  settings.utf8 = in.ConsumeBool();
  settings.eraseCharacter = in.ConsumeIntegral<std::uint8_t>();

  EditSession session(columns, rows);
  auto begin = [&] {
    const int startRow = in.ConsumeIntegralInRange(1, rows - 1);
    const int startColumn = in.ConsumeIntegralInRange(1, columns + 1);
    session.begin(startRow, startColumn);
  };
  begin();

  // A finished edit is given one more key, which it must not take; the next edit then begins.
  auto deliver = [&](Key key, bool moreWaiting) {
    checkKey(key);
    const bool wasEnded = session.ended();
    session.feed(key, moreWaiting);
    if (wasEnded) begin();
  };

  // The typed bytes and the pauses between them, two bits for each byte: a pause longer than
  // any wait before it, and a pause after it (no further key waiting).
  MemoryBytes typed;
  std::uint8_t control = 0;
  int controlLeft = 0;
  while (in.remaining_bytes() > 0) {
    if (controlLeft == 0) {
      control = in.ConsumeIntegral<std::uint8_t>();
      controlLeft = 4;
    }
    const bool timedOut = (control & 1) != 0;  // no byte came within the wait
    const bool moreWaiting = (control & 2) != 0;
    control = static_cast<std::uint8_t>(control >> 2);
    --controlLeft;
    std::uint8_t byte = 0;
    if (in.ConsumeData(&byte, 1) != 1) break;
    if (timedOut) typed.longPause();
    typed.add(byte);
    if (!moreWaiting) typed.shortPause();
  }
  // The input has ended: the wait after its last byte runs out.
  typed.longPause();

  KeyReader<KeyDecoder> keys(typed, KeyDecoder(settings));
  for (;;) {
    Key key;
    try {
      key = keys.waitKey();
    } catch (const FatalError& error) {
      CHECK(error.number == ErrorNumber::InputPastEndOfFile);
      break;
    }
    deliver(key, keys.keyWaiting());
  }
  session.checkWholePage();
}

}  // namespace
}  // namespace kivron

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  kivron::run(data, size);
  return 0;
}
