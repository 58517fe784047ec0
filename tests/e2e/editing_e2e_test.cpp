// The line editor as a user meets it on an 80 x 25 terminal: every key of its table in the
// forms that xterm, rxvt and the Linux console send, the two editing modes with their cursor
// shapes, the 255-character limit, lines that wrap and scroll, the label row, and how few
// bytes each keystroke costs the terminal.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "tests/e2e/pty_session.h"

namespace kivron {
namespace {

constexpr int kOverwrite = VTERM_PROP_CURSORSHAPE_UNDERLINE;
constexpr int kInsert = VTERM_PROP_CURSORSHAPE_BLOCK;

const std::string kDestinationPrompt = "Display output to (S)creen or (P)rinter: ";

// Keys as an xterm in its normal cursor mode sends them, for the steps around the key under
// test; the other forms are the subject of KeyFormsOfOneKeyActAlike.
const std::string kHome = "\x1b[H";
const std::string kEnd = "\x1b[F";
const std::string kLeft = "\x1b[D";
const std::string kRight = "\x1b[C";
const std::string kIns = "\x1b[2~";
const std::string kCtrlRight = "\x1b[1;5C";

// A row as rowRaw() gives it: the text and blanks up to 80 columns.
std::string padded(const std::string& text) {
  return text + std::string(80 - utf8Characters(text).size(), ' ');
}

// Where an answer is typed: the row of its prompt and the column right after the prompt.
struct Question {
  int row;
  int column;
  std::string prompt;
};

const Question kDestination{24, 42, kDestinationPrompt};
const Question kLatitude{2, 3, "? "};

PtySession startProgram() {
  return PtySession(PtyOptions{.argv = {KIVRON_BINARY}});
}

// The line stands alone on the prompt's row and the editor waits for a key at `position`.
bool lineShows(const PtySession& session, const Question& question, const std::string& line,
               int position, int shape = kOverwrite) {
  return session.rowRaw(question.row) == padded(question.prompt + line) &&
         session.cursorAt(question.row, question.column + position) && session.cursorVisible() &&
         session.cursorShape() == shape;
}

[[nodiscard]] bool waitForLine(PtySession& session, const Question& question,
                               const std::string& line, int position, int shape = kOverwrite) {
  if (session.waitFor([&] { return lineShows(session, question, line, position, shape); })) {
    return true;
  }
  ADD_FAILURE() << "expected \"" << question.prompt << line << "\" with the cursor at column "
                << question.column + position << "\n"
                << session.dump();
  return false;
}

// The destination question waiting for its answer on row 24.
[[nodiscard]] bool reachDestinationQuestion(PtySession& session) {
  return waitForLine(session, kDestination, "", 0);
}

// The latitude page, after the screen and a place name have been chosen: "ENTER ANTENNA
// LATITUDE" on row 1, "? " on row 2.
[[nodiscard]] bool reachLatitudeQuestion(PtySession& session) {
  if (!reachDestinationQuestion(session)) return false;
  session.send("S\r");
  if (!session.waitFor([&] {
        return session.row(7) == "?" && session.cursorAt(7, 3) && session.cursorVisible();
      })) {
    ADD_FAILURE() << "no place-name page\n" << session.dump();
    return false;
  }
  session.send("PARIS, TEXAS\r");
  if (!session.waitFor([&] {
        return session.row(1) == "ENTER ANTENNA LATITUDE" && lineShows(session, kLatitude, "", 0);
      })) {
    ADD_FAILURE() << "no latitude page\n" << session.dump();
    return false;
  }
  return true;
}

// One editing step checked from an empty line at the destination question: `typed` (plain
// characters) is typed and shown first, then `keys` go; afterwards the line, the cursor
// position in it, the cursor shape and the number of beeps are as given.
struct Edit {
  const char* what;
  std::string typed;
  std::string keys;
  std::string line;
  int position;
  int shape = kOverwrite;
  int bells = 0;
};

// The line after typing '#' in the state the edit left, in the mode its cursor shows.
std::string withMarker(const Edit& edit) {
  std::vector<std::string> chars = utf8Characters(edit.line);
  const auto at = chars.begin() + edit.position;
  if (edit.shape == kInsert || at == chars.end()) {
    chars.insert(at, "#");
  } else {
    *at = "#";
  }
  std::string line;
  for (const std::string& c : chars) line += c;
  return line;
}

void checkEdit(const Edit& edit) {
  PtySession session = startProgram();
  ASSERT_TRUE(reachDestinationQuestion(session));
  session.send(edit.typed);
  ASSERT_TRUE(waitForLine(session, kDestination, edit.typed,
                          static_cast<int>(utf8Characters(edit.typed).size())));
  session.send(edit.keys);
  ASSERT_TRUE(waitForLine(session, kDestination, edit.line, edit.position, edit.shape));
  // Nothing of the keys is left over to act later: the next character lands where the
  // state above says, and no beep comes late.
  session.send("#");
  ASSERT_TRUE(waitForLine(session, kDestination, withMarker(edit), edit.position + 1, edit.shape));
  EXPECT_EQ(session.bellCount(), edit.bells);
}

TEST(EditingE2e, KeysEditTheLine) {
  const Edit edits[] = {
      // Placing characters in the two modes.
      {"overwrite replaces the character under the cursor", "abcdef", kHome + "XY", "XYcdef", 2},
      {"Ins: typing inserts, block cursor", "abcdef", kHome + kIns + "XY", "XYabcdef", 2, kInsert},
      {"Ins twice: back to overwrite", "abc", kHome + kIns + kIns + "X", "Xbc", 1},
      {"a cursor movement switches insert off", "abc", kHome + kIns + kRight, "abc", 1},
      {"Backspace keeps insert mode", "abc", kIns + "\x7f", "ab", 2, kInsert},
      {"Del keeps insert mode", "abc", kHome + kIns + "\x1b[3~", "bc", 0, kInsert},
      {"Ctrl-J only switches insert off", "abc", kHome + kIns + "\x0a", "abc", 0},
      {"control keys are placed as PC glyphs", "", "\x01\x04\x0f\x10\x11\x13\x16\x17\x18\x19\x1a",
       "☺♦☼►◄‼▬↨↑↓→", 11},
      {"xterm's Alt-a arrives as UTF-8 and is placed", "", "\xc3\xa1", "á", 1},
      {"a character without a PC code beeps", "ab", "€", "ab", 2, kOverwrite, 1},

      // Removing characters.
      {"Backspace at position 0 removes the character under the cursor", "abc", kHome + "\x7f",
       "bc", 0},
      {"Backspace on an empty line does nothing", "", "\x7f", "", 0},
      {"Backspace in the middle", "abcd", kLeft + kLeft + "\x7f", "acd", 1},
      {"Del removes the character under the cursor", "abc", kHome + kRight + "\x1b[3~", "ac", 1},
      {"Del at the end of the line does nothing", "abc", "\x1b[3~", "abc", 3},

      // Right arrow and Tab place blanks.
      {"Right at the end places a blank", "ab", kRight, "ab ", 3},
      {"Right in the middle only moves", "abc", kHome + kRight, "abc", 1},
      {"Tab at position 0 places 8 blanks", "", "\t", "        ", 8},
      {"Tab at position 5 places 3 blanks", "abcde", "\t", "abcde   ", 8},
      {"Tab at position 8 goes on to 16", "abcdefgh", "\t", "abcdefgh        ", 16},
      {"Tab in overwrite mode blanks what it passes", "abcdefghij", kHome + kRight + kRight + "\t",
       "ab      ij", 8},
      {"Tab in insert mode pushes the rest right", "abcdefghij",
       kHome + kRight + kRight + kIns + "\t", "ab      cdefghij", 8, kInsert},

      // Word moves.
      {"Ctrl-Left to the start of the word", "abc def ghi", "\x1b[1;5D", "abc def ghi", 8},
      {"Ctrl-Left twice", "abc def ghi", "\x1b[1;5D\x1b[1;5D", "abc def ghi", 4},
      {"Ctrl-Left from inside a word", "abc def", kLeft + "\x1b[1;5D", "abc def", 4},
      {"Ctrl-Left over separators to 0", "ab, -- cd", "\x1b[1;5D\x1b[1;5D", "ab, -- cd", 0},
      {"Ctrl-Left at 0 stays", "  ab", kHome + kRight + "\x1b[1;5D", "  ab", 0},
      {"Ctrl-Right to the start of the next word", "abc def ghi", kHome + kCtrlRight, "abc def ghi",
       4},
      {"Ctrl-Right from inside a word", "abc, def", kHome + kRight + kCtrlRight, "abc, def", 5},
      {"Ctrl-Right after the last word: end of line", "abc def", kHome + kCtrlRight + kCtrlRight,
       "abc def", 7},
      {"Ctrl-Right with only separators after: end of line", "ab --", kHome + kCtrlRight, "ab --",
       5},
      {"digits and letters are word characters", "a1B2 c", kHome + kCtrlRight, "a1B2 c", 5},

      // Erasing.
      {"Ctrl-End erases from the cursor to the end", "abc def", kHome + kCtrlRight + "\x1b[1;5F",
       "abc ", 4},
      {"Ctrl-End at the end erases nothing", "abc", "\x1b[1;5F", "abc", 3},
      {"Ctrl-End switches insert off", "abc def", kHome + kIns + "\x1b[1;5F", "", 0},
      {"Esc erases the whole line", "abc def", kLeft + kLeft + "\x1b", "", 0},
      {"Esc switches insert off", "abc", kIns + "\x1b", "", 0},

      // Keys that beep and keys that are ignored change nothing else.
      {"Up arrow beeps", "abc", "\x1b[A", "abc", 3, kOverwrite, 1},
      {"Up arrow keeps insert mode", "abc", kIns + "\x1b[A", "abc", 3, kInsert, 1},
      {"Ctrl-G beeps", "abc", "\x07", "abc", 3, kOverwrite, 1},
      {"F1 is ignored", "abc", "\x1bOP", "abc", 3},
      {"F12 is ignored", "abc", "\x1b[24~", "abc", 3},
  };
  for (const Edit& edit : edits) {
    SCOPED_TRACE(testing::Message() << edit.what << ": keys \"" << escaped(edit.keys) << "\"");
    checkEdit(edit);
  }
}

// The forms in which terminals send one key; each must act exactly like the others.
struct KeyForms {
  const char* key;
  std::string typed;
  std::string before;  // keys that bring the cursor into place first
  std::vector<std::string> forms;
  std::string after;  // keys sent after the form
  std::string line;
  int position;
  int shape = kOverwrite;
  int bells = 0;
};

TEST(EditingE2e, KeyFormsOfOneKeyActAlike) {
  const KeyForms table[] = {
      // xterm normal, xterm application, Linux console and tmux, rxvt, control key
      {"Home", "abc", "", {"\x1b[H", "\x1bOH", "\x1b[1~", "\x1b[7~", "\x0b"}, "", "abc", 0},
      {"End", "abc", kHome, {"\x1b[F", "\x1bOF", "\x1b[4~", "\x1b[8~", "\x0e"}, "", "abc", 3},
      {"Left", "abc", "", {"\x1b[D", "\x1bOD", "\x1d"}, "", "abc", 2},
      {"Right", "abc", kHome, {"\x1b[C", "\x1bOC", "\x1c"}, "", "abc", 1},
      {"Del", "abc", kHome, {"\x1b[3~"}, "", "bc", 0},
      {"Backspace", "abc", "", {"\x7f", "\x08"}, "", "ab", 2},
      {"Ins", "abc", kHome, {"\x1b[2~", "\x12"}, "X", "Xabc", 1, kInsert},
      // xterm and tmux, rxvt, control key
      {"Ctrl-Left", "abc def", "", {"\x1b[1;5D", "\x1bOd", "\x02"}, "", "abc def", 4},
      {"Ctrl-Right", "abc def", kHome, {"\x1b[1;5C", "\x1bOc", "\x06"}, "", "abc def", 4},
      {"Ctrl-End", "abc def", kHome + kCtrlRight, {"\x1b[1;5F", "\x1b[8^", "\x05"}, "", "abc ", 4},
      // the lone byte (sent alone, so that the editor has to wait for what follows), control key
      {"Esc", "abc def", "", {"\x1b", "\x15"}, "", "", 0},
      // Keys that only beep: Up and Down in both cursor modes, PgUp, PgDn, Ctrl-Home (xterm,
      // rxvt), Ctrl-PgUp and Ctrl-PgDn (xterm, rxvt), Shift-Tab, Alt-a (rxvt, tmux), Shift-F1,
      // Ctrl-F5 (xterm, rxvt), Ctrl-G, Ctrl-L, Ctrl-^, Ctrl-_.
      {"beeping keys",
       "abc",
       "",
       {"\x1b[A",    "\x1bOA",     "\x1b[B",   "\x1bOB",    "\x1b[5~", "\x1b[6~", "\x1b[1;5H",
        "\x1b[7^",   "\x1b[5;5~",  "\x1b[5^",  "\x1b[6;5~", "\x1b[6^", "\x1b[Z",  "\x1b\x61",
        "\x1b[1;2P", "\x1b[15;5~", "\x1b[15^", "\x07",      "\x0c",    "\x1e",    "\x1f"},
       "",
       "abc",
       3,
       kOverwrite,
       1},
      // Function keys in their xterm, rxvt and Linux console forms are ignored.
      {"F1 to F12",
       "abc",
       "",
       {"\x1bOP", "\x1bOS", "\x1b[11~", "\x1b[[A", "\x1b[[E", "\x1b[15~", "\x1b[17~", "\x1b[24~"},
       "",
       "abc",
       3},
      // Sequences no key sends, and the bracketed-paste marks: consumed whole, nothing placed.
      {"unknown sequences",
       "abc",
       "",
       {"\x1b[99;99~", "\x1b[200~", "\x1b[201~", "\x1b[?1;2c"},
       "",
       "abc",
       3},
  };
  for (const KeyForms& key : table) {
    for (const std::string& form : key.forms) {
      SCOPED_TRACE(testing::Message() << key.key << " as \"" << escaped(form) << "\"");
      checkEdit(Edit{key.key, key.typed, key.before + form + key.after, key.line, key.position,
                     key.shape, key.bells});
    }
  }
}

TEST(EditingE2e, FullLineRefusesToGrowWithOneBeepEach) {
  PtySession session = startProgram();
  ASSERT_TRUE(reachDestinationQuestion(session));
  std::string line;
  for (int i = 0; i < 255; ++i) line += static_cast<char>('a' + i % 26);
  session.send(line);

  // 41 + 255 characters: the prompt's row and three more; the window scrolled up three times.
  // The label row stays blank.
  const auto fullLineShown = [&](const std::string& text, int shape) {
    return session.rowRaw(21) == kDestinationPrompt + text.substr(0, 39) &&
           session.rowRaw(22) == text.substr(39, 80) &&
           session.rowRaw(23) == text.substr(119, 80) &&
           session.rowRaw(24) == padded(text.substr(199)) && session.row(25).empty() &&
           session.cursorAt(24, 57) && session.cursorVisible() && session.cursorShape() == shape;
  };
  ASSERT_TRUE(session.waitFor([&] { return fullLineShown(line, kOverwrite); })) << session.dump();
  EXPECT_EQ(session.row(19), "(Galaxy 3) for C-band and G-4 (Galaxy 4) for the Ku-Band.");
  EXPECT_EQ(session.bellCount(), 0);

  struct Step {
    const char* what;
    std::string keys;
    int bells;  // the count of beeps so far
  };
  const Step refused[] = {
      {"a character", "x", 1},
      {"Right arrow at the end", kRight, 2},
      {"Tab", "\t", 3},
  };
  for (const Step& step : refused) {
    SCOPED_TRACE(step.what);
    session.send(step.keys);
    EXPECT_TRUE(session.waitFor([&] {
      return session.bellCount() == step.bells && fullLineShown(line, kOverwrite);
    })) << session.dump();
  }

  // Inserting at the start would grow the line as well: refused, the line stays whole.
  session.send(kHome + kIns + "x");
  ASSERT_TRUE(session.waitFor([&] {
    return session.bellCount() == 4 &&
           session.rowRaw(21) == kDestinationPrompt + line.substr(0, 39) &&
           session.cursorAt(21, 42) && session.cursorShape() == kInsert;
  })) << session.dump();

  // Overwriting does not grow it: taken without a beep.
  session.send(kIns + "Z" + kEnd);
  line[0] = 'Z';
  EXPECT_TRUE(session.waitFor([&] { return fullLineShown(line, kOverwrite); })) << session.dump();
  EXPECT_EQ(session.bellCount(), 4);

  // One character fewer, and the next one fits again.
  session.send("\x7f");
  session.send("q");
  line.back() = 'q';
  EXPECT_TRUE(session.waitFor([&] { return fullLineShown(line, kOverwrite); })) << session.dump();
  EXPECT_EQ(session.bellCount(), 4);
}

TEST(EditingE2e, LineWrapsOntoTheNextRowAndBack) {
  PtySession session = startProgram();
  ASSERT_TRUE(reachLatitudeQuestion(session));
  const std::string first(78, '7');  // fills row 2 up to column 80

  // The row is full: the cursor goes at once to the start of the next row.
  session.send(first);
  ASSERT_TRUE(session.waitFor([&] {
    return session.rowRaw(2) == "? " + first && session.row(3).empty() && session.cursorAt(3, 1) &&
           session.cursorVisible();
  })) << session.dump();

  session.send("xyz");
  ASSERT_TRUE(session.waitFor([&] {
    return session.rowRaw(2) == "? " + first && session.row(3) == "xyz" && session.cursorAt(3, 4);
  })) << session.dump();

  // Left crosses back over the row boundary.
  session.send(kLeft + kLeft + kLeft + kLeft);
  ASSERT_TRUE(session.waitFor([&] { return session.cursorAt(2, 80) && session.cursorVisible(); }))
      << session.dump();

  // Inserting on the first row pushes its last character over onto the second.
  session.send(kIns + "I");
  ASSERT_TRUE(session.waitFor([&] {
    return session.rowRaw(2) == "? " + first.substr(0, 77) + "I" && session.row(3) == "7xyz" &&
           session.cursorAt(3, 1) && session.cursorVisible() && session.cursorShape() == kInsert;
  })) << session.dump();

  // Removing characters pulls the second row back; the freed places are blanked.
  session.send("\x1b[3~\x1b[3~");
  ASSERT_TRUE(session.waitFor([&] {
    return session.rowRaw(2) == "? " + first.substr(0, 77) + "I" && session.row(3) == "yz" &&
           session.cursorAt(3, 1);
  })) << session.dump();

  // Home goes back to the first position of the line, across the rows.
  session.send(kHome);
  ASSERT_TRUE(session.waitFor([&] { return session.cursorAt(2, 3) && session.cursorVisible(); }))
      << session.dump();

  // Esc blanks both rows.
  session.send("\x1b");
  EXPECT_TRUE(session.waitFor([&] {
    return lineShows(session, kLatitude, "", 0) && session.row(3).empty();
  })) << session.dump();
  EXPECT_EQ(session.row(1), "ENTER ANTENNA LATITUDE");
  EXPECT_EQ(session.bellCount(), 0);
}

// The function-key label row: 1 at column 1, 2 at column 9, ..., 10 at columns 73 and 74.
std::string labelRow() {
  std::string row(80, ' ');
  for (int key = 1; key <= 10; ++key) {
    const std::string number = std::to_string(key);
    row.replace(static_cast<std::size_t>(key - 1) * 8, number.size(), number);
  }
  return row;
}

TEST(EditingE2e, CtrlTShowsAndHidesTheLabelRow) {
  PtySession session = startProgram();
  ASSERT_TRUE(reachDestinationQuestion(session));
  session.send("abc" + kHome + kRight + kIns);
  ASSERT_TRUE(waitForLine(session, kDestination, "abc", 1, kInsert));

  // Shown below the text window; the cursor and the insert mode stay as they were.
  session.send("\x14");
  ASSERT_TRUE(session.waitFor([&] {
    return session.rowRaw(25) == labelRow() && lineShows(session, kDestination, "abc", 1, kInsert);
  })) << session.dump();

  session.send("\x14");
  ASSERT_TRUE(session.waitFor([&] {
    return session.rowRaw(25) == std::string(80, ' ') &&
           lineShows(session, kDestination, "abc", 1, kInsert);
  })) << session.dump();

  // Shown again, it stays in place while a line that reaches the right edge scrolls the
  // text window above it.
  session.send("\x14");
  const std::string rest(36, 'w');  // 3 + 36 = 39 characters: the row after the prompt is full
  session.send(kEnd + rest);
  EXPECT_TRUE(session.waitFor([&] {
    return session.rowRaw(23) == kDestinationPrompt + "abc" + rest && session.row(24).empty() &&
           session.rowRaw(25) == labelRow() && session.cursorAt(24, 1) && session.cursorVisible();
  })) << session.dump();

  // Backspace goes back up to the last column of the row above; the window does not move.
  session.send("\x7f");
  EXPECT_TRUE(session.waitFor([&] {
    return session.rowRaw(23) == padded(kDestinationPrompt + "abc" + rest.substr(1)) &&
           session.row(24).empty() && session.rowRaw(25) == labelRow() &&
           session.cursorAt(23, 80) && session.cursorVisible();
  })) << session.dump();
  EXPECT_EQ(session.bellCount(), 0);
}

// --- frugal output ------------------------------------------------------------------------

// A stretch of terminal output split into what it prints and what it controls.
struct TerminalBytes {
  std::string printed;         // characters outside control sequences
  std::size_t controlBytes{};  // bytes of escape sequences and single control bytes
  int cursorMoves{};           // CUP, CUF, CUB, CHA and the like, and BS
};

TerminalBytes split(std::string_view bytes) {
  TerminalBytes result;
  for (std::size_t i = 0; i < bytes.size();) {
    const unsigned char byte = static_cast<unsigned char>(bytes[i]);
    if (byte == 0x1b) {
      std::size_t end = i + 1;
      if (end < bytes.size() && bytes[end] == '[') {
        ++end;
        while (end < bytes.size() && (bytes[end] < 0x40 || bytes[end] > 0x7e)) ++end;
        if (end < bytes.size() &&
            std::string_view("ABCDGHf").find(bytes[end]) != std::string_view::npos) {
          ++result.cursorMoves;
        }
      }
      end = std::min(end + 1, bytes.size());
      result.controlBytes += end - i;
      i = end;
    } else if (byte < 0x20 || byte == 0x7f) {
      if (byte == 0x08) ++result.cursorMoves;
      ++result.controlBytes;
      ++i;
    } else {
      result.printed += static_cast<char>(byte);
      ++i;
    }
  }
  return result;
}

// Types `characters` one at a time onto `line`. After each, once `shows(line)` holds, the
// terminal has got at most 16 bytes for it, and of printed characters only the one typed.
[[nodiscard]] bool typeFrugally(PtySession& session, std::string_view characters, std::string& line,
                                const std::function<bool(const std::string&)>& shows) {
  for (char c : characters) {
    const std::size_t mark = session.bytesReceived();
    session.send(std::string(1, c));
    line += c;
    if (!session.waitFor([&] { return shows(line); })) {
      ADD_FAILURE() << "after \"" << line << "\"\n" << session.dump();
      return false;
    }
    const std::string_view sent = std::string_view(session.output()).substr(mark);
    SCOPED_TRACE(testing::Message()
                 << "after " << line.size() << " characters: \"" << escaped(sent) << "\"");
    EXPECT_LE(sent.size(), 16u);
    EXPECT_EQ(split(sent).printed, std::string(1, c));
  }
  return true;
}

// Letters a to z over and over, `count` of them.
std::string alphabet(int count) {
  std::string text;
  for (int i = 0; i < count; ++i) text += static_cast<char>('a' + i % 26);
  return text;
}

TEST(EditingE2e, TypingAtTheEndOfALineSendsAtMost16Bytes) {
  PtySession session = startProgram();
  ASSERT_TRUE(reachLatitudeQuestion(session));
  std::string line;
  ASSERT_TRUE(
      typeFrugally(session, "45.123456789012345678901234567", line, [&](const std::string& typed) {
        return lineShows(session, kLatitude, typed, static_cast<int>(typed.size()));
      }));
}

// Standard output redirected to a file: the answer line is shown on the terminal alone, on
// the row where the cursor stands. Regression: each key wrote the whole line again, and a
// refused key gave no beep.
TEST(EditingE2e, WithOutputRedirectedTheTerminalShowsTheLineFrugallyAndBeeps) {
  const std::string listing = testing::TempDir() + "kivron_echo_listing.txt";
  PtySession session(PtyOptions{
      .argv = {"/bin/sh", "-c", std::string("exec \"$0\" > \"$1\""), KIVRON_BINARY, listing}});
  // The empty line shown when the first question waits: the terminal is in raw mode by then.
  ASSERT_TRUE(session.waitFor([&] {
    return session.output().find("\x1b[K") != std::string::npos && session.cursorAt(1, 1);
  })) << session.dump();
  std::string line;
  ASSERT_TRUE(typeFrugally(session, alphabet(60), line, [&](const std::string& typed) {
    return session.row(1) == typed && session.cursorAt(1, static_cast<int>(typed.size()) + 1);
  }));

  // Up is refused with a beep and changes nothing on the row.
  std::size_t mark = session.bytesReceived();
  session.send("\x1b[A");
  ASSERT_TRUE(session.waitFor([&] { return session.bellCount() == 1; })) << session.dump();
  EXPECT_EQ(std::string_view(session.output()).substr(mark), "\a");

  // Overwriting at the start rewrites one character; Backspace at the end blanks one.
  mark = session.bytesReceived();
  session.send(kHome + "Z");
  line[0] = 'Z';
  ASSERT_TRUE(session.waitFor([&] { return session.row(1) == line && session.cursorAt(1, 2); }))
      << session.dump();
  EXPECT_EQ(split(std::string_view(session.output()).substr(mark)).printed, "Z");
  mark = session.bytesReceived();
  session.send(kEnd + "\x7f");
  line.pop_back();
  ASSERT_TRUE(session.waitFor([&] {
    return session.row(1) == line && session.cursorAt(1, static_cast<int>(line.size()) + 1);
  })) << session.dump();
  EXPECT_LE(session.bytesReceived() - mark, 16u);

  // A row holds 79 characters (the cursor never waits past the edge): the line goes on at the
  // start of the next row, as on the page, and every character typed costs its own byte but
  // the one that fills the row, after which the cursor goes down.
  int redraws = 0;
  while (line.size() < 100) {
    const char c = static_cast<char>('A' + line.size() % 26);
    mark = session.bytesReceived();
    session.send(std::string(1, c));
    line += c;
    const int length = static_cast<int>(line.size());
    ASSERT_TRUE(session.waitFor([&] {
      return session.row(1) == line.substr(0, 79) &&
             session.row(2) == (length > 79 ? line.substr(79) : "") &&
             session.cursorAt(1 + length / 79, length % 79 + 1);
    })) << session.dump();
    if (session.bytesReceived() - mark > 1) ++redraws;
  }
  EXPECT_EQ(redraws, 1);
  session.kill(SIGTERM);
  session.waitExit();
  std::remove(listing.c_str());
}

TEST(EditingE2e, TypingIntoTheLastColumnOfTheWindowSendsAtMost16Bytes) {
  // The destination prompt stands on row 24, the last row of the text window: the 39th
  // character fills column 80 and the cursor needs a row that the window must scroll up to.
  PtySession session = startProgram();
  ASSERT_TRUE(reachDestinationQuestion(session));
  std::string line;
  ASSERT_TRUE(typeFrugally(session, alphabet(45), line, [&](const std::string& typed) {
    const int length = static_cast<int>(typed.size());
    if (length < 39) return lineShows(session, kDestination, typed, length);
    return session.rowRaw(23) == padded(kDestinationPrompt + typed.substr(0, 39)) &&
           session.row(24) == typed.substr(39) && session.cursorAt(24, length - 38) &&
           session.cursorVisible();
  }));
}

TEST(EditingE2e, KeystrokeRewritesOnlyTheChangedPartOfTheLine) {
  // A line of 30 characters, the cursor before its 16th character or at its end.
  const std::string typed = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123";
  const std::string head = typed.substr(0, 15);
  const std::string rest = typed.substr(15);

  struct Case {
    const char* what;
    int start;  // the cursor position before the key
    std::string keys;
    std::string line;
    int position;
    int shape;
    std::size_t maxPrinted;  // characters written (line characters and blanks)
    std::size_t maxControlBytes;
    int maxCursorMoves;
  };
  // A cursor move is at most 8 bytes (ESC [ rr ; cc H); hiding and showing the cursor around a
  // redraw 12; a change of the cursor's shape 5.
  const Case cases[] = {
      {"Left: a cursor move only", 15, kLeft, typed, 14, kOverwrite, 0, 8, 1},
      {"Right: a cursor move only", 15, kRight, typed, 16, kOverwrite, 0, 8, 1},
      {"Home: a cursor move only", 15, kHome, typed, 0, kOverwrite, 0, 8, 1},
      {"End: a cursor move only", 15, kEnd, typed, 30, kOverwrite, 0, 8, 1},
      {"Ctrl-Left: a cursor move only", 15, "\x1b[1;5D", typed, 0, kOverwrite, 0, 8, 1},
      {"Ins: the cursor shape only", 15, kIns, typed, 15, kInsert, 0, 5, 0},
      {"overwrite: the one character", 15, "z", head + "z" + rest.substr(1), 16, kOverwrite, 1, 8,
       1},
      {"insert: the character and the rest of the line", 15, kIns + "z", head + "z" + rest, 16,
       kInsert, 1 + rest.size(), 5 + 12 + 16, 2},
      {"Del: the rest of the line and one blank", 15, "\x1b[3~", head + rest.substr(1), 15,
       kOverwrite, rest.size(), 12 + 16, 2},
      {"Backspace: the rest of the line and one blank", 15, "\x7f", typed.substr(0, 14) + rest, 14,
       kOverwrite, rest.size() + 1, 12 + 16, 2},
      {"Ctrl-End: blanks over the erased part", 15, "\x1b[1;5F", head, 15, kOverwrite, rest.size(),
       12 + 16, 2},
      {"Esc: blanks over the line", 15, "\x1b", "", 0, kOverwrite, typed.size(), 12 + 16, 2},
      {"Right at the end: one blank", 30, kRight, typed + " ", 31, kOverwrite, 1, 8, 1},
      {"Backspace at the end: one blank", 30, "\x7f", typed.substr(0, 29), 29, kOverwrite, 1,
       12 + 16, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PtySession session = startProgram();
    ASSERT_TRUE(reachLatitudeQuestion(session));
    session.send(typed);
    for (int i = c.start; i < 30; ++i) session.send(kLeft);
    ASSERT_TRUE(waitForLine(session, kLatitude, typed, c.start));

    const std::size_t mark = session.bytesReceived();
    session.send(c.keys);
    ASSERT_TRUE(waitForLine(session, kLatitude, c.line, c.position, c.shape));
    const std::string_view sent = std::string_view(session.output()).substr(mark);
    const TerminalBytes bytes = split(sent);
    SCOPED_TRACE(testing::Message() << "sent \"" << escaped(sent) << "\"");
    EXPECT_LE(bytes.printed.size(), c.maxPrinted);
    EXPECT_LE(bytes.controlBytes, c.maxControlBytes);
    EXPECT_LE(bytes.cursorMoves, c.maxCursorMoves);
  }
}

}  // namespace
}  // namespace kivron
