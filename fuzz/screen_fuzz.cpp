// Fuzz target: the page on a terminal, differentially. Random page operations change a
// TextPage whose PageRenderer turns every update into bytes: cells written at positions of
// the window, runs of text through the screen channel, scrolls, clears, cursor moves and
// shapes, the labels by Ctrl-T, beeps, reports written through, a stop and a continue with
// the terminal given back and written on by others meanwhile, new sizes of the terminal, and
// answers typed through the key decoder into the line editor (new sizes while it waits). The
// bytes go to libvterm, the emulator of the end-to-end tests, on a screen of the page's size
// (a scroll region of one row dropped, as the VT100, xterm and tmux drop it). After every
// update the renderer sends (each flush, each report) the emulator must show what the page
// holds:
//  - every cell the glyph of the page's code (a blank where the page holds a blank), one
//    column wide;
//  - the cursor visible as the last flush asked, of its shape (blinking underline in overwrite
//    mode, blinking block in insert mode), and where the page's stands while it is shown and
//    after a report;
//  - as many bells as the page has beeped.
// The input is read with FuzzedDataProvider: the page's size (2 to 80 columns, 2 to 30 rows),
// whether the renderer may use the terminal's erase and insert and delete of characters,
// then operations (at most 100) until it runs out; each operation's first byte chooses it (its high
// bit: flush the page after it). Any difference is reported with the page's rows, the emulator's
// rows, both cursors and the bytes of the last update, and the input is kept.
#include <fuzzer/FuzzedDataProvider.h>
#include <vterm.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "console/key.h"
#include "console/key_decoder.h"
#include "console/key_reader.h"
#include "console/line_editor.h"
#include "console/page_renderer.h"
#include "floor/code_page.h"
#include "floor/fatal_error.h"
#include "floor/output_channel.h"
#include "floor/text_page.h"
#include "tests/support/fuzz_check.h"
#include "tests/support/memory_bytes.h"

namespace kivron {
namespace {

// On a terminal of one column a carriage return does not move the cursor, and libvterm then
// keeps the wrap pending where terminals drop it; the page is not made for one column.
constexpr int kMinColumns = 2;
constexpr int kMaxColumns = 80;
constexpr int kMaxRows = 30;
// Operations per input: enough for any of the page's states, few enough that every input
// runs in a few milliseconds.
constexpr int kMaxOperations = 100;

// Shows a control byte of the update as \xNN, so that a report stays on the screen.
std::string visible(std::string_view bytes) {
  std::string text;
  for (char c : bytes) {
    const auto byte = static_cast<std::uint8_t>(c);
    if (byte >= 32 && byte < 127) {
      text += c;
    } else {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02x", byte);
      text += hex;
    }
  }
  return text;
}

// KIVRON_SCREEN_TRACE set in the environment: every operation and every update's bytes on
// standard error, to follow a finding's input step by step.
const bool gTrace = std::getenv("KIVRON_SCREEN_TRACE") != nullptr;

// libvterm as the terminal the renderer writes to.
class Emulator final : public ByteSink {
 public:
  Emulator(int rows, int columns)
      : vt_(vterm_new(rows, columns)), damaged_(static_cast<std::size_t>(rows), 1) {
    vterm_set_utf8(vt_, 1);
    screen_ = vterm_obtain_screen(vt_);
    callbacks_.settermprop = &Emulator::onTermProp;
    callbacks_.bell = &Emulator::onBell;
    callbacks_.damage = &Emulator::onDamage;
    vterm_screen_set_callbacks(screen_, &callbacks_, this);
    vterm_screen_reset(screen_, 1);
  }
  ~Emulator() override { vterm_free(vt_); }
  Emulator(const Emulator&) = delete;
  Emulator& operator=(const Emulator&) = delete;

  void write(std::string_view bytes) override {
    lastUpdate_.assign(bytes);
    if (gTrace) std::fprintf(stderr, "  bytes: %s\n", visible(bytes).c_str());
    const std::string taken = withoutOneRowRegions(bytes);
    vterm_input_write(vt_, taken.data(), taken.size());
  }

  /// The character of a cell (0-based), a blank for a cell never written or erased.
  char32_t character(int row, int column, int* width) const {
    VTermScreenCell cell{};
    vterm_screen_get_cell(screen_, VTermPos{row, column}, &cell);
    *width = static_cast<unsigned char>(cell.width);
    if (cell.chars[0] == 0) return U' ';
    if (cell.chars[1] != 0) return 0xFFFD;  // combined characters: never what the page holds
    return cell.chars[0];
  }
  VTermPos cursor() const {
    VTermPos position{};
    vterm_state_get_cursorpos(vterm_obtain_state(vt_), &position);
    return position;
  }
  bool cursorVisible() const { return visible_; }
  int cursorShape() const { return shape_; }
  bool cursorBlinks() const { return blink_; }
  int bells() const { return bells_; }
  const std::string& lastUpdate() const { return lastUpdate_; }

  /// True when a cell of row `row` (0-based) changed since the last call for that row.
  bool takeDamage(int row) {
    const bool damaged = damaged_[static_cast<std::size_t>(row)] != 0;
    damaged_[static_cast<std::size_t>(row)] = 0;
    return damaged;
  }

  /// The terminal takes a new size.
  void resize(int rows, int columns) {
    vterm_set_size(vt_, rows, columns);
    damaged_.assign(static_cast<std::size_t>(rows), 1);
  }

  /// The program is stopped: the terminal was given back (full scroll region, default
  /// cursor shape, the cursor shown) and a shell wrote `text` at (row, column) and a line end.
  void whileStopped(int row, int column, std::string_view text) {
    std::string bytes = "\x1b[r\x1b[0 q\x1b[?25h\x1b[";
    bytes += std::to_string(row) + ';' + std::to_string(column) + 'H';
    for (char c : text) bytes += c >= ' ' && c < 127 ? c : '.';
    bytes += "\r\n";
    vterm_input_write(vt_, bytes.data(), bytes.size());
  }

 private:
  /// libvterm takes a scroll region of one row; the VT100, xterm and tmux ignore one (a
  /// region has at least two rows), and so does the terminal here: such a sequence is dropped.
  static std::string withoutOneRowRegions(std::string_view bytes) {
    std::string taken;
    std::size_t i = 0;
    while (i < bytes.size()) {
      if (bytes.compare(i, 2, "\x1b[") == 0) {
        std::size_t j = i + 2;
        int numbers[2] = {0, 0};
        int count = 0;
        bool digits = false;
        while (j < bytes.size() && count < 2) {
          const char c = bytes[j];
          if (c >= '0' && c <= '9') {
            numbers[count] = numbers[count] * 10 + (c - '0');
            digits = true;
          } else if (c == ';' && count == 0) {
            ++count;
          } else {
            break;
          }
          ++j;
        }
        if (digits && count == 1 && j < bytes.size() && bytes[j] == 'r' && numbers[1] > 0 &&
            numbers[1] <= std::max(numbers[0], 1)) {
          i = j + 1;
          continue;
        }
      }
      taken += bytes[i++];
    }
    return taken;
  }

  static int onTermProp(VTermProp prop, VTermValue* value, void* user) {
    auto* self = static_cast<Emulator*>(user);
    if (prop == VTERM_PROP_CURSORVISIBLE) self->visible_ = value->boolean != 0;
    if (prop == VTERM_PROP_CURSORSHAPE) self->shape_ = value->number;
    if (prop == VTERM_PROP_CURSORBLINK) self->blink_ = value->boolean != 0;
    return 1;
  }
  static int onDamage(VTermRect rect, void* user) {
    auto* self = static_cast<Emulator*>(user);
    for (int row = std::max(rect.start_row, 0);
         row < std::min(rect.end_row, static_cast<int>(self->damaged_.size())); ++row) {
      self->damaged_[static_cast<std::size_t>(row)] = 1;
    }
    return 1;
  }
  static int onBell(void* user) {
    ++static_cast<Emulator*>(user)->bells_;
    return 1;
  }

  VTerm* vt_;
  VTermScreen* screen_ = nullptr;
  VTermScreenCallbacks callbacks_{};
  bool visible_ = true;
  int shape_ = VTERM_PROP_CURSORSHAPE_BLOCK;
  bool blink_ = false;
  int bells_ = 0;
  std::vector<char> damaged_;  // rows the terminal changed since they were compared
  std::string lastUpdate_;
};

void appendUtf8To(std::string& out, char32_t c) {
  char bytes[4];
  out.append(bytes, static_cast<std::size_t>(appendUtf8(c, bytes)));
}

// The page, its renderer and the emulator, compared after every update the renderer sends.
class ScreenSession final : public PageMirror {
 public:
  /// `editingSequences`: the terminal is taken to have ESC [ K, ESC [ @ and ESC [ P.
  ScreenSession(int columns, int rows, bool editingSequences)
      : page_(columns, rows),
        emulator_(page_.rows(), page_.columns()),
        renderer_(emulator_, page_,
                  PageRenderer::Options{GlyphEncoder{true}, false, editingSequences}),
        screen_(page_) {
    changed_.assign(static_cast<std::size_t>(page_.rows()), 1);
    page_.setMirror(this);
    renderer_.start();
    compare("start", false);
  }

  TextPage& page() { return page_; }
  PageScreen& screen() { return screen_; }

  void cellChanged(int row, int column, std::uint8_t code) override {
    changed(row, row);
    renderer_.cellChanged(row, column, code);
  }
  void rowsScrolled(int firstRow, int lastRow) override {
    changed(firstRow, lastRow);
    renderer_.rowsScrolled(firstRow, lastRow);
  }
  void rowsCleared(int firstRow, int lastRow) override {
    changed(firstRow, lastRow);
    renderer_.rowsCleared(firstRow, lastRow);
  }
  void beep() override { renderer_.beep(); }
  void pageResized() override {
    changed_.assign(static_cast<std::size_t>(page_.rows()), 1);
    renderer_.pageResized();
  }
  void flush(int row, int column, CursorShape shape) override {
    renderer_.flush(row, column, shape);
    flushedShape_ = shape;
    // Scrolls held back for the next update are checked with it, once they are sent (or
    // taken back by a clear).
    if (!renderer_.holdsScrolls()) compare("flush", shape != CursorShape::Hidden);
  }

  /// A report as the terminal console writes one: the page takes it as a teletype would,
  /// the terminal gets its characters and line ends as they are.
  /// It comes where the screen's output or a finished answer left the page's cursor, in the
  /// text window, never where a cursor move of the target put it; `fromEditor`: where the
  /// editor of an unfinished answer left it.
  void writeReport(std::string_view text, bool fromEditor = false) {
    if (!fromEditor) page_.setCursor(screen_.cursorRow(), screen_.cursorColumn());
    const int row = page_.cursorRow();
    const int column = page_.cursorColumn();
    page_.setMirror(nullptr);
    writeTeletype(screen_, text);
    page_.setMirror(this);
    changed(1, page_.rows());  // unseen while the page was detached
    renderer_.writeThrough(row, column, text, screen_.cursorRow(), screen_.cursorColumn());
    compare("report", true);
  }

  /// The terminal takes a new size, and the screen lays its page out again for it, as after
  /// the terminal's SIGWINCH; the caller flushes (or hands the editor its Resize key).
  void resize(int columns, int rows) {
    emulator_.resize(rows, columns);
    screen_.takeSize(columns, rows);
  }

  /// A stop and a continue, with the terminal used by others in between.
  void stopAndContinue(int row, int column, std::string_view text) {
    emulator_.whileStopped(row, column, text);
    renderer_.redrawOnNextFlush();
    page_.flush();
  }

 private:
  /// The cells and the beeps; the cursor's visibility and shape as the last flush asked
  /// for them; its place when `placed` (a shown cursor, or a report, which leaves the
  /// terminal's cursor where its text ended).
  /// A row that neither the page nor the terminal changed since it was last compared still
  /// matches: only the others are compared again.
  void compare(const char* when, bool placed) {
    bool same = emulator_.bells() == page_.beepCount();
    for (int row = 1; row <= page_.rows() && same; ++row) {
      const bool pageChanged = changed_[static_cast<std::size_t>(row - 1)] != 0;
      changed_[static_cast<std::size_t>(row - 1)] = 0;
      if (!emulator_.takeDamage(row - 1) && !pageChanged) continue;
      for (int column = 1; column <= page_.columns() && same; ++column) {
        int width = 0;
        const char32_t got = emulator_.character(row - 1, column - 1, &width);
        const char32_t expected =
            page_.cell(row, column) == ' ' ? U' ' : unicodeForCode(page_.cell(row, column));
        same = got == expected && width == 1;
      }
    }
    if (flushedShape_ == CursorShape::Hidden) {
      same = same && !emulator_.cursorVisible();
    } else {
      const int wanted = flushedShape_ == CursorShape::Block ? VTERM_PROP_CURSORSHAPE_BLOCK
                                                             : VTERM_PROP_CURSORSHAPE_UNDERLINE;
      same = same && emulator_.cursorVisible() && emulator_.cursorShape() == wanted &&
             emulator_.cursorBlinks();
    }
    if (placed) {
      const VTermPos at = emulator_.cursor();
      same = same && at.row == page_.cursorRow() - 1 && at.col == page_.cursorColumn() - 1;
    }
    if (same) return;
    report(when);
    fuzzFinding("the terminal shows what the page holds", __FILE__, __LINE__);
  }

  void changed(int firstRow, int lastRow) {
    // A page of a new size draws its labels before it tells pageResized.
    if (changed_.size() != static_cast<std::size_t>(page_.rows())) {
      changed_.assign(static_cast<std::size_t>(page_.rows()), 1);
    }
    for (int row = std::max(firstRow, 1); row <= std::min(lastRow, page_.rows()); ++row) {
      changed_[static_cast<std::size_t>(row - 1)] = 1;
    }
  }

  void report(const char* when) const {
    std::fprintf(stderr, "after %s, %d x %d page: expected (page) | got (emulator)\n", when,
                 page_.columns(), page_.rows());
    for (int row = 1; row <= page_.rows(); ++row) {
      std::string expected;
      std::string got;
      bool differs = false;
      for (int column = 1; column <= page_.columns(); ++column) {
        int width = 0;
        const char32_t e = unicodeForCode(page_.cell(row, column));
        const char32_t g = emulator_.character(row - 1, column - 1, &width);
        appendUtf8To(expected, e);
        appendUtf8To(got, g);
        differs = differs || (g != e && !(e == U' ' && g == U' ')) || width != 1;
      }
      std::fprintf(stderr, "%c%2d |%s| |%s|\n", differs ? '*' : ' ', row, expected.c_str(),
                   got.c_str());
    }
    const VTermPos at = emulator_.cursor();
    std::fprintf(stderr,
                 "cursor: page (%d,%d) shape %d flushed %d | emulator (%d,%d) visible %d shape %d "
                 "blink %d\n",
                 page_.cursorRow(), page_.cursorColumn(), static_cast<int>(page_.cursorShape()),
                 static_cast<int>(flushedShape_), at.row + 1, at.col + 1,
                 emulator_.cursorVisible() ? 1 : 0, emulator_.cursorShape(),
                 emulator_.cursorBlinks() ? 1 : 0);
    std::fprintf(stderr, "beeps: page %d | emulator %d\n", page_.beepCount(), emulator_.bells());
    std::fprintf(stderr, "last update: %s\n", visible(emulator_.lastUpdate()).c_str());
  }

  TextPage page_;
  Emulator emulator_;
  PageRenderer renderer_;
  PageScreen screen_;
  CursorShape flushedShape_ = CursorShape::Hidden;
  std::vector<char> changed_;  // rows the page changed since they were compared
};

// An answer typed at the screen's answer place: terminal bytes through the key reader and
// decoder (a long pause after a byte where the input says so), each key into the editor,
// until Enter, the break key or the end of the bytes; before a key, where the input says so,
// the terminal takes a new size and the editor its Resize key.
void typeAnswer(ScreenSession& session, FuzzedDataProvider& input) {
  KeyDecoder::Settings decoding;
  decoding.utf8 = input.ConsumeBool();
  const std::string typed = input.ConsumeRandomLengthString(64);
  const auto pauses = input.ConsumeIntegral<std::uint64_t>();
  const auto resizes = input.ConsumeIntegral<std::uint64_t>();
  MemoryBytes bytes;
  for (std::size_t i = 0; i < typed.size(); ++i) {
    bytes.add(static_cast<std::uint8_t>(typed[i]));
    if ((pauses >> (i % 64)) & 1) bytes.longPause();
  }
  KeyReader<KeyDecoder> keys(bytes, KeyDecoder(decoding));
  PageScreen& screen = session.screen();
  const ScreenChannel::AnswerPlace place = screen.answerPlace();
  LineEditor editor(place.page, place.row, place.column);
  for (int keyCount = 0;; ++keyCount) {
    if ((resizes >> (keyCount % 64)) & 1) {
      // The terminal changed its size while the editor waited for this key.
      const int columns = input.ConsumeIntegralInRange(kMinColumns, kMaxColumns);
      session.resize(columns, input.ConsumeIntegralInRange(2, kMaxRows));
      editor.feed(Key{KeyKind::Resize, 0});
    }
    Key key{};
    try {
      key = keys.waitKey();
    } catch (const FatalError&) {
      // The bytes ran out in the middle of the line: the report follows at once.
      session.writeReport("\r\nInput past end of file", true);
      return;
    }
    const EditStatus status = editor.feed(key, keys.keyWaiting());
    if (status != EditStatus::Editing) {
      screen.answerFinished(std::string_view(editor.line().data(), editor.line().size()),
                            editor.cursor(), editor.cursorRow(), editor.cursorColumn(),
                            status == EditStatus::Break);
      if (status == EditStatus::Done) screen.endLine();
      return;
    }
  }
}

void run(ScreenSession& session, FuzzedDataProvider& input) {
  TextPage& page = session.page();
  PageScreen& screen = session.screen();
  // Rows and columns from one outside the page to one past it: positions off the page are
  // the page's to ignore.
  auto row = [&] { return input.ConsumeIntegralInRange(0, page.rows() + 1); };
  auto column = [&] { return input.ConsumeIntegralInRange(0, page.columns() + 1); };
  // Text goes in the window (or off the page): the label row holds only the labels. (On
  // that row, outside the scroll region, libvterm ignores ESC [ @ and ESC [ P as it ignores
  // them in lines outside the region.)
  auto textRow = [&] {
    const int r = input.ConsumeIntegralInRange(0, page.windowRows() + 1);
    return r > page.windowRows() ? page.rows() + 1 : r;
  };
  for (int n = 0; n < kMaxOperations && input.remaining_bytes() > 0; ++n) {
    const auto choice = input.ConsumeIntegral<std::uint8_t>();
    if (gTrace) {
      std::fprintf(stderr, "operation %d%s on a %d x %d page, cursor (%d,%d), screen (%d,%d)\n",
                   choice % 16, choice & 0x80 ? " and a flush" : "", page.columns(), page.rows(),
                   page.cursorRow(), page.cursorColumn(), screen.cursorRow(),
                   screen.cursorColumn());
    }
    switch (choice % 16) {
      case 0: {
        const int r = textRow();
        const int c = column();
        page.put(r, c, input.ConsumeIntegral<std::uint8_t>());
        break;
      }
      case 1: {  // a run of text along a row
        const int r = textRow();
        int c = column();
        for (char code : input.ConsumeRandomLengthString(page.columns())) {
          page.put(r, c++, static_cast<std::uint8_t>(code));
        }
        break;
      }
      case 2:
        page.scrollWindow();
        break;
      case 3:
        page.lineFeed(row());
        break;
      case 4: {
        const int first = row();
        page.clearRows(first, row());
        break;
      }
      case 5:
        page.clearScreen();
        break;
      case 6: {
        const int r = row();
        page.setCursor(r, column());
        break;
      }
      case 7:
        page.setCursorShape(static_cast<CursorShape>(input.ConsumeIntegralInRange(0, 2)));
        break;
      case 8: {
        // The labels go on and off only by Ctrl-T in the editor, which keeps the line and
        // the screen's cursor in the window.
        const ScreenChannel::AnswerPlace place = screen.answerPlace();
        LineEditor editor(place.page, place.row, place.column);
        editor.feed(keyForCode(20));
        screen.answerFinished(std::string_view(editor.line().data(), editor.line().size()),
                              editor.cursor(), editor.cursorRow(), editor.cursorColumn(), false);
        break;
      }
      case 9:
        page.beep();
        break;
      case 10:
        page.flush();
        break;
      case 11: {  // the screen channel, as the program writes its pages
        const int what = input.ConsumeIntegralInRange(0, 4);
        if (what == 0) screen.clearScreen();
        if (what == 1) screen.endLine();
        if (what == 2) screen.tabTo(input.ConsumeIntegralInRange(1, 2 * page.columns()));
        if (what == 3)
          screen.writeText(
              input.ConsumeRandomLengthString(2 * static_cast<std::size_t>(page.columns())));
        if (what == 4) screen.writeNumber(input.ConsumeRandomLengthString(12));
        break;
      }
      case 12: {
        // The program's reports end their lines with CR LF and begin with a line end,
        // except two: "*Break*" after the answer, where the editor has left no wrap pending,
        // and the start-up text at the top of the screen (which the first page clears, lone
        // line ends in it included). A report of other text is written where no wrap is
        // pending.
        std::string text = input.ConsumeBool() ? "\r\n" : "";
        if (screen.cursorColumn() == page.columns() + 1) text = "\r\n";
        for (char c :
             input.ConsumeRandomLengthString(3 * static_cast<std::size_t>(page.columns()))) {
          if (c == '\n') text += "\r\n";
          if (c != '\n' && c != '\r') text += c;
        }
        session.writeReport(text);
        break;
      }
      case 13:
        typeAnswer(session, input);
        break;
      case 14: {
        const int r = input.ConsumeIntegralInRange(1, page.rows());
        const int c = input.ConsumeIntegralInRange(1, page.columns());
        session.stopAndContinue(r, c, input.ConsumeRandomLengthString(page.columns()));
        break;
      }
      default: {
        // A new size, taken only while the program waits for a key: outside the editor,
        // at the key wait after a report, which shows the cursor first where the report
        // left it.
        page.setCursor(screen.cursorRow(), screen.cursorColumn());
        page.setCursorShape(CursorShape::Underline);
        page.flush();
        const int columns = input.ConsumeIntegralInRange(kMinColumns, kMaxColumns);
        session.resize(columns, input.ConsumeIntegralInRange(2, kMaxRows));
        page.flush();
        break;
      }
    }
    if (choice & 0x80) page.flush();
  }
  page.flush();
}

}  // namespace
}  // namespace kivron

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider input(data, size);
  const int columns = input.ConsumeIntegralInRange(kivron::kMinColumns, kivron::kMaxColumns);
  const int rows = input.ConsumeIntegralInRange(2, kivron::kMaxRows);
  kivron::ScreenSession session(columns, rows, input.ConsumeBool());
  kivron::run(session, input);
  return 0;
}
