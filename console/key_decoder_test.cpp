#include "console/key_decoder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/keys.h"

namespace kivron {
namespace {

Key character(std::uint8_t code) {
  return Key{KeyKind::Character, code};
}

std::string describe(const Key& key) {
  static const char* const kNames[] = {"Character",  "Enter", "Backspace", "Del",      "LeftArrow",
                                       "RightArrow", "Home",  "End",       "CtrlLeft", "CtrlRight",
                                       "CtrlEnd",    "Esc",   "Ins",       "Tab",      "CtrlEnter",
                                       "CtrlT",      "Break", "Beep",      "Ignored"};
  std::string text = kNames[static_cast<int>(key.kind)];
  if (key.kind == KeyKind::Character) text += "(" + std::to_string(key.code) + ")";
  return text;
}

std::string describe(const std::vector<Key>& keys) {
  std::string text;
  for (const Key& key : keys) text += describe(key) + " ";
  return text;
}

// Feeds every byte and collects the keys; the decoder must not be left pending.
std::vector<Key> decode(const std::string& bytes, KeyDecoder::Settings settings = {}) {
  KeyDecoder decoder(settings);
  std::vector<Key> keys;
  for (char c : bytes) {
    if (auto key = decoder.feed(static_cast<std::uint8_t>(c))) keys.push_back(*key);
    if (auto key = decoder.takeQueued()) keys.push_back(*key);
  }
  EXPECT_FALSE(decoder.pending()) << "still pending after the last byte";
  return keys;
}

// --- keyForCode: the control-key equivalents, as redirected input gives them ------------

TEST(KeyDecoder, ControlCodesAreTheirKeys) {
  struct Case {
    std::uint8_t code;
    Key key;
  };
  const Case cases[] = {
      {0, kBeep},
      {1, character(1)},
      {2, kCtrlLeft},
      {3, kBreak},
      {4, character(4)},
      {5, kCtrlEnd},
      {6, kCtrlRight},
      {7, kBeep},
      {8, kBackspace},
      {9, kTab},
      {10, kCtrlEnter},
      {11, kHome},
      {12, kBeep},
      {13, kEnter},
      {14, kEnd},
      {15, character(15)},
      {16, character(16)},
      {17, character(17)},
      {18, kIns},
      {19, character(19)},
      {20, kCtrlT},
      {21, kEsc},
      {22, character(22)},
      {23, character(23)},
      {24, character(24)},
      {25, character(25)},
      {26, character(26)},
      {27, kEsc},
      {28, kRight},
      {29, kLeft},
      {30, kBeep},
      {31, kBeep},
      {32, character(32)},
      {'A', character('A')},
      {126, character(126)},
      {127, character(127)},
      {128, character(128)},
      {255, character(255)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("code " + std::to_string(c.code));
    EXPECT_EQ(describe(keyForCode(c.code)), describe(c.key));
  }
}

// --- escape sequences: one row per form -------------------------------------------------

struct SequenceCase {
  const char* form;
  std::string bytes;
  Key key;
};

const SequenceCase kSequenceCases[] = {
    // The arrows, normal and application cursor mode.
    {"Left", "\x1b[D", kLeft},
    {"Left app", "\x1bOD", kLeft},
    {"Right", "\x1b[C", kRight},
    {"Right app", "\x1bOC", kRight},
    {"Up", "\x1b[A", kBeep},
    {"Up app", "\x1bOA", kBeep},
    {"Down", "\x1b[B", kBeep},
    {"Down app", "\x1bOB", kBeep},
    // Shift with an arrow is the arrow; Ctrl with Up or Down is ignored.
    {"Shift-Left xterm", "\x1b[1;2D", kLeft},
    {"Shift-Left rxvt", "\x1b[d", kLeft},
    {"Shift-Right rxvt", "\x1b[c", kRight},
    {"Shift-Up xterm", "\x1b[1;2A", kBeep},
    {"Shift-Up rxvt", "\x1b[a", kBeep},
    {"Ctrl-Up xterm", "\x1b[1;5A", kIgnored},
    {"Ctrl-Down rxvt", "\x1bOb", kIgnored},
    // Ctrl-Left and Ctrl-Right.
    {"Ctrl-Left xterm", "\x1b[1;5D", kCtrlLeft},
    {"Ctrl-Left rxvt", "\x1bOd", kCtrlLeft},
    {"Ctrl-Left old xterm", "\x1b[5D", kCtrlLeft},
    {"Ctrl-Shift-Left", "\x1b[1;6D", kCtrlLeft},
    {"Ctrl-Right xterm", "\x1b[1;5C", kCtrlRight},
    {"Ctrl-Right rxvt", "\x1bOc", kCtrlRight},
    // Alt with a cursor key is ignored.
    {"Alt-Left xterm", "\x1b[1;3D", kIgnored},
    {"Alt-Left rxvt", "\x1b\x1b[D", kIgnored},
    {"Alt-Left rxvt app", "\x1b\x1bOD", kIgnored},
    // Home and End.
    {"Home xterm", "\x1b[H", kHome},
    {"Home xterm app", "\x1bOH", kHome},
    {"Home Linux, tmux, screen", "\x1b[1~", kHome},
    {"Home rxvt", "\x1b[7~", kHome},
    {"Shift-Home rxvt", "\x1b[7$", kHome},
    {"End xterm", "\x1b[F", kEnd},
    {"End xterm app", "\x1bOF", kEnd},
    {"End Linux, tmux, screen", "\x1b[4~", kEnd},
    {"End rxvt", "\x1b[8~", kEnd},
    // Ctrl-Home beeps; Ctrl-End erases to the end of the line.
    {"Ctrl-Home xterm", "\x1b[1;5H", kBeep},
    {"Ctrl-Home rxvt", "\x1b[7^", kBeep},
    {"Ctrl-End xterm", "\x1b[1;5F", kCtrlEnd},
    {"Ctrl-End rxvt", "\x1b[8^", kCtrlEnd},
    {"Ctrl-End VT220", "\x1b[4;5~", kCtrlEnd},
    // The editing block.
    {"Ins", "\x1b[2~", kIns},
    {"Del", "\x1b[3~", kDel},
    {"Shift-Del rxvt", "\x1b[3$", kDel},
    {"Ctrl-Del xterm", "\x1b[3;5~", kIgnored},
    {"Ctrl-Del rxvt", "\x1b[3^", kIgnored},
    {"PgUp", "\x1b[5~", kBeep},
    {"PgDn", "\x1b[6~", kBeep},
    {"Ctrl-PgUp xterm", "\x1b[5;5~", kBeep},
    {"Ctrl-PgUp rxvt", "\x1b[5^", kBeep},
    {"Ctrl-PgDn rxvt", "\x1b[6^", kBeep},
    {"Alt-PgUp", "\x1b[5;3~", kIgnored},
    {"Shift-Tab", "\x1b[Z", kBeep},
    {"Shift-Tab Linux terminfo", "\x1b\t", kBeep},
    // F1 to F12 are ignored.
    {"F1 xterm", "\x1bOP", kIgnored},
    {"F4 xterm", "\x1bOS", kIgnored},
    {"F1 VT220, rxvt, PuTTY", "\x1b[11~", kIgnored},
    {"F1 Linux", "\x1b[[A", kIgnored},
    {"F5 Linux", "\x1b[[E", kIgnored},
    {"F5", "\x1b[15~", kIgnored},
    {"F10", "\x1b[21~", kIgnored},
    {"F11", "\x1b[23~", kIgnored},
    {"F12", "\x1b[24~", kIgnored},
    // F-keys with Shift, Ctrl or Alt beep.
    {"Shift-F1 xterm", "\x1b[1;2P", kBeep},
    {"Ctrl-F1 xterm", "\x1b[1;5P", kBeep},
    {"Alt-F1 xterm", "\x1b[1;3P", kBeep},
    {"Shift-F1 konsole", "\x1bO2P", kBeep},
    {"Ctrl-F1 rxvt", "\x1b[11^", kBeep},
    {"Alt-F1 rxvt", "\x1b\x1b[11~", kBeep},
    {"Shift-F5 xterm", "\x1b[15;2~", kBeep},
    {"Ctrl-F5 xterm", "\x1b[15;5~", kBeep},
    {"Ctrl-Shift-F5 rxvt", "\x1b[28^", kBeep},
    {"Shift-F12 xterm", "\x1b[24;2~", kBeep},
    {"Shift-F3 rxvt, Shift-F1 Linux", "\x1b[25~", kBeep},
    {"Shift-F5 rxvt", "\x1b[28~", kBeep},
    {"Shift-F10 rxvt", "\x1b[34~", kBeep},
    {"Alt-F6 PuTTY", "\x1b\x1b[17~", kBeep},
    // Alt with a letter, a digit, minus or equals beeps; other Alt combinations are ignored.
    {"Alt-a",
     "\x1b"
     "a",
     kBeep},
    {"Alt-A",
     "\x1b"
     "A",
     kBeep},
    {"Alt-7",
     "\x1b"
     "7",
     kBeep},
    {"Alt-minus", "\x1b-", kBeep},
    {"Alt-equals", "\x1b=", kBeep},
    {"Alt-comma", "\x1b,", kIgnored},
    {"Alt-Backspace", "\x1b\x7f", kIgnored},
    {"Alt-Enter", "\x1b\r", kIgnored},
    // CSI u forms (libvterm) and xterm's modifyOtherKeys.
    {"Ctrl-Enter libvterm", "\x1b[13;5u", kCtrlEnter},
    {"Ctrl-Backspace libvterm", "\x1b[127;5u", character(127)},
    {"Ctrl-Enter modifyOtherKeys", "\x1b[27;5;13~", kCtrlEnter},
    // The keypad in application mode.
    {"keypad Enter", "\x1bOM", kEnter},
    {"keypad 7", "\x1bOw", character('7')},
    {"keypad minus", "\x1bOm", character('-')},
    // Reports and markers that come from no key.
    {"bracketed paste start", "\x1b[200~", kIgnored},
    {"bracketed paste end", "\x1b[201~", kIgnored},
    {"focus in", "\x1b[I", kIgnored},
    {"focus out", "\x1b[O", kIgnored},
    {"device attributes reply", "\x1b[?1;2c", kIgnored},
};

TEST(KeyDecoder, EachFormGivesItsKey) {
  for (const SequenceCase& c : kSequenceCases) {
    SCOPED_TRACE(c.form);
    EXPECT_EQ(describe(decode(c.bytes)), describe(std::vector<Key>{c.key}));
  }
}

TEST(KeyDecoder, TheFormsOfOneKeyOnDifferentTerminalsAgree) {
  struct Case {
    const char* key;
    std::vector<std::string> forms;  // xterm normal and app, rxvt, Linux console, tmux ...
  };
  const Case cases[] = {
      {"Left", {"\x1b[D", "\x1bOD", "\x1b[1;2D", "\x1b[d"}},
      {"Home", {"\x1b[H", "\x1bOH", "\x1b[7~", "\x1b[1~"}},
      {"End", {"\x1b[F", "\x1bOF", "\x1b[8~", "\x1b[4~"}},
      {"Ctrl-Left", {"\x1b[1;5D", "\x1bOd"}},
      {"Ctrl-Right", {"\x1b[1;5C", "\x1bOc"}},
      {"Ctrl-End", {"\x1b[1;5F", "\x1b[8^", "\x05"}},
      {"F1", {"\x1bOP", "\x1b[11~", "\x1b[[A"}},
      {"Ctrl-PgUp", {"\x1b[5;5~", "\x1b[5^"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    const std::string first = describe(decode(c.forms.front()));
    for (const std::string& form : c.forms) EXPECT_EQ(describe(decode(form)), first);
  }
}

// An unknown sequence is consumed to its final byte: none of its bytes reach the line, and
// the key after it is decoded as usual.
TEST(KeyDecoder, UnknownSequencesAreConsumedWhole) {
  const char* const cases[] = {
      "\x1b[99~", "\x1b[1;5X", "\x1b[12;34;56;78z", "\x1bOz", "\x1b[ q", "\x1b[>0;95;0c",
      "\x1b[[Z",  "\x1b[@",    "\x1b[97;5u",
  };
  for (const char* bytes : cases) {
    SCOPED_TRACE(std::string("ESC") + (bytes + 1));
    EXPECT_EQ(describe(decode(std::string(bytes) + "a")),
              describe(std::vector<Key>{kIgnored, character('a')}));
  }
}

TEST(KeyDecoder, AnOverlongSequenceIsConsumedWithoutGrowing) {
  std::string bytes = "\x1b[";
  bytes += std::string(1000, '1');
  bytes += "~x";
  EXPECT_EQ(describe(decode(bytes)), describe(std::vector<Key>{kIgnored, character('x')}));
}

// A sequence cut short by a control byte is dropped, and the control byte still counts.
TEST(KeyDecoder, AControlByteEndsAnIncompleteSequence) {
  EXPECT_EQ(describe(decode("\x1b[1;5\r")), describe(std::vector<Key>{kEnter}));
  EXPECT_EQ(describe(decode("\x1b[\x1b[D")), describe(std::vector<Key>{kLeft}));
  EXPECT_EQ(describe(decode("\x1bO\x03")), describe(std::vector<Key>{kBreak}));
}

TEST(KeyDecoder, ALoneEscNeedsTheWaitToRunOut) {
  KeyDecoder decoder({});
  EXPECT_EQ(decoder.feed(0x1b), std::nullopt);
  EXPECT_TRUE(decoder.pending());
  EXPECT_EQ(decoder.expire(), kEsc);
  EXPECT_FALSE(decoder.pending());
  EXPECT_EQ(decoder.expire(), std::nullopt);  // nothing pending, nothing to give
  // Once the wait ran out, the next sequence starts afresh.
  EXPECT_EQ(decoder.feed(0x1b), std::nullopt);
  EXPECT_EQ(decoder.feed('['), std::nullopt);
  EXPECT_EQ(decoder.feed('D'), kLeft);
}

TEST(KeyDecoder, TheWaitAfterALoneEscIsTheDecoders) {
  KeyDecoder decoder({});
  EXPECT_EQ(decoder.patience(), std::nullopt) << "nothing pending: wait for ever";
  EXPECT_EQ(decoder.feed(0x1b), std::nullopt);
  ASSERT_EQ(decoder.patience(), settings::kLoneEscapeWait);
  // Part of the wait is not the whole of it.
  EXPECT_EQ(decoder.elapsed(settings::kLoneEscapeWait / 2), std::nullopt);
  EXPECT_TRUE(decoder.pending());
  EXPECT_EQ(decoder.elapsed(settings::kLoneEscapeWait), kEsc);
  EXPECT_EQ(decoder.patience(), std::nullopt);
  EXPECT_EQ(decoder.elapsed(settings::kLoneEscapeWait), std::nullopt);
}

TEST(KeyDecoder, AnIncompleteSequenceExpiresAsIgnored) {
  // (ESC ESC is no longer among them: it is two Esc keys, see EscEscIsTwoEscKeys.)
  const char* const cases[] = {"\x1b[", "\x1b[1;5", "\x1bO", "\x1b[["};
  for (const char* bytes : cases) {
    SCOPED_TRACE(std::string(bytes + 1));
    KeyDecoder decoder({});
    for (const char* p = bytes; *p; ++p) {
      EXPECT_EQ(decoder.feed(static_cast<std::uint8_t>(*p)), std::nullopt);
    }
    EXPECT_TRUE(decoder.pending());
    EXPECT_EQ(decoder.expire(), kIgnored);
    EXPECT_EQ(decoder.feed('a'), character('a'));
  }
}

// A UTF-8 character whose last bytes never come is not valid UTF-8: it beeps when the wait
// runs out, as bytes that are not UTF-8 do.
TEST(KeyDecoder, ACharacterCutShortByTheWaitBeeps) {
  KeyDecoder decoder({});
  EXPECT_EQ(decoder.feed(0xe2), std::nullopt);
  EXPECT_EQ(decoder.elapsed(settings::kLoneEscapeWait), kBeep);
  EXPECT_EQ(decoder.feed('a'), character('a'));
}

// Esc, and then an arrow: once the wait after the ESC ran out, the arrow is an arrow.
TEST(KeyDecoder, EscThenAFurtherSequence) {
  KeyDecoder decoder({});
  EXPECT_EQ(decoder.feed(0x1b), std::nullopt);
  EXPECT_EQ(decoder.expire(), kEsc);
  for (char c : std::string("\x1b[1;5")) EXPECT_EQ(decoder.feed(c), std::nullopt);
  EXPECT_EQ(decoder.feed('D'), kCtrlLeft);
}

// Esc pressed twice within the wait is two Esc keys; whatever follows the second ESC is read
// with it (Alt with a letter), and ESC ESC with a sequence is that sequence's Alt form.
TEST(KeyDecoder, EscEscIsTwoEscKeys) {
  struct Case {
    const char* what;
    std::string bytes;
    bool waitRunsOut;
    std::vector<Key> keys;
  };
  const Key kAltLetter = kBeep;  // Alt with a letter beeps, as on the PC
  const std::vector<Case> cases = {
      {"two, then the wait", "\x1b\x1b", true, {kEsc, kEsc}},
      {"three, then the wait", "\x1b\x1b\x1b", true, {kEsc, kEsc, kEsc}},
      {"two, then a letter: Esc and Alt with it",
       "\x1b\x1b"
       "a",
       false,
       {kEsc, kAltLetter}},
      {"two, then Enter", "\x1b\x1b\r", false, {kEsc, kIgnored}},
      {"one and a letter stays Alt with it",
       "\x1b"
       "a",
       false,
       {kAltLetter}},
      {"rxvt's Alt-Left is no Esc", "\x1b\x1b[D", false, {decode("\x1b[1;3D").front()}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    KeyDecoder decoder({});
    std::vector<Key> keys;
    for (char b : c.bytes) {
      if (auto key = decoder.feed(static_cast<std::uint8_t>(b))) keys.push_back(*key);
      if (auto key = decoder.takeQueued()) keys.push_back(*key);
    }
    if (c.waitRunsOut) {
      ASSERT_EQ(decoder.patience(), settings::kLoneEscapeWait);
      if (auto key = decoder.elapsed(settings::kLoneEscapeWait)) keys.push_back(*key);
      if (auto key = decoder.takeQueued()) keys.push_back(*key);
    }
    EXPECT_FALSE(decoder.pending());
    EXPECT_EQ(describe(keys), describe(c.keys));
  }
}

TEST(KeyDecoder, TheEraseCharacterIsBackspace) {
  struct Case {
    const char* name;
    std::uint8_t erase;
    std::uint8_t byte;
    Key key;
  };
  const Case cases[] = {
      {"DEL as VERASE", 127, 127, kBackspace},
      {"BS beside DEL as VERASE", 127, 8, kBackspace},
      {"DEL when VERASE is BS", 8, 127, character(127)},
      {"BS as VERASE", 8, 8, kBackspace},
      {"no VERASE: DEL is a character", 0, 127, character(127)},
      {"no VERASE: Ctrl-2 still beeps", 0, 0, kBeep},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    KeyDecoder::Settings settings;
    settings.eraseCharacter = c.erase;
    EXPECT_EQ(describe(decode(std::string(1, static_cast<char>(c.byte)), settings)),
              describe(std::vector<Key>{c.key}));
  }
}

TEST(KeyDecoder, Utf8IsTurnedIntoPcCodes) {
  struct Case {
    const char* name;
    std::string bytes;
    std::vector<Key> keys;
  };
  const Case cases[] = {
      {"e acute", "\xc3\xa9", {character(130)}},
      {"xterm's Alt-a is a-acute, placed", "\xc3\xa1", {character(160)}},
      {"no-break space", "\xc2\xa0", {character(255)}},
      {"box drawing", "\xe2\x95\x94", {character(201)}},
      // A character typed as a character is placed, also where the PC set has it below 32:
      // only the control bytes themselves are keys.
      {"the glyph of code 1", "\xe2\x98\xba", {character(1)}},
      {"the section sign (code 21, Ctrl-U's code) is placed", "\xc2\xa7", {character(21)}},
      {"the pilcrow (code 20, Ctrl-T's code) is placed", "\xc2\xb6", {character(20)}},
      {"the heart (code 3, Ctrl-C's code) is placed", "\xe2\x99\xa5", {character(3)}},
      {"the left arrow glyph (code 27) is placed, not Esc", "\xe2\x86\x90", {character(27)}},
      {"the house (code 127) is placed", "\xe2\x8c\x82", {character(127)}},
      {"no PC code: a beep", "\xe2\x82\xac", {kBeep}},
      {"four bytes, no PC code", "\xf0\x9f\x98\x80", {kBeep}},
      {"ASCII", "aZ", {character('a'), character('Z')}},
      // Bytes that are not UTF-8 are not placed either, and say so: each dropped byte beeps.
      {"stray continuation byte",
       "\xa9"
       "a",
       {kBeep, character('a')}},
      {"invalid lead byte",
       "\xff"
       "a",
       {kBeep, character('a')}},
      {"overlong form of a slash", "\xc0\xaf", {kBeep, kBeep}},
      {"overlong three-byte form",
       "\xe0\x80\xaf"
       "a",
       {kBeep, kBeep, kBeep, character('a')}},
      {"surrogate", "\xed\xa0\x80", {kBeep, kBeep, kBeep}},
      {"cut short by a letter",
       "\xc3"
       "a",
       {kBeep, character('a')}},
      {"cut short by ESC", "\xe2\x95\x1b[D", {kBeep, kLeft}},
      {"cut short by a control byte, which keeps its effect", "\xc3\x03", {kBeep, kBreak}},
      {"Alt with an accented letter", "\x1b\xc3\xa9", {kIgnored}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(describe(decode(c.bytes)), describe(c.keys));
  }
}

TEST(KeyDecoder, WithoutUtf8HighBytesAreThePcCodes) {
  KeyDecoder::Settings settings;
  settings.utf8 = false;
  EXPECT_EQ(describe(decode("\x82\xc3\xa9\xff", settings)),
            describe(std::vector<Key>{character(0x82), character(0xc3), character(0xa9),
                                      character(0xff)}));
  EXPECT_EQ(describe(decode("\x1b\xe9", settings)), describe(std::vector<Key>{kIgnored}));
}

}  // namespace
}  // namespace kivron

namespace kivron {
namespace {

// Redirected input answers one question a line whether the file has LF or CR LF line ends;
// a blank line between two CR LF lines is still an empty answer.
TEST(KeyDecoder, RedirectedInputLineEnds) {
  struct Case {
    const char* name;
    std::string_view bytes;
    std::string expected;  // E for Enter, the character itself otherwise
  } cases[] = {
      {"LF ends a line", "a\nb\n", "aEbE"},
      {"CR LF is one line end", "a\r\nb\r\n", "aEbE"},
      {"CR alone ends a line", "a\rb\r", "aEbE"},
      {"an empty line with LF", "a\n\nb\n", "aEEbE"},
      {"an empty line with CR LF", "a\r\n\r\nb\r\n", "aEEbE"},
      {"LF CR is two line ends", "a\n\rb", "aEEb"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RedirectedInputDecoder decoder;
    std::string keys;
    for (char byte : c.bytes) {
      const std::optional<Key> key = decoder.feed(static_cast<std::uint8_t>(byte));
      if (!key) continue;
      keys += key->kind == KeyKind::Enter ? 'E' : static_cast<char>(key->code);
    }
    EXPECT_EQ(keys, c.expected);
  }
}

// A file whose last line lacks its line end still gives that answer: the end of the input
// finishes a line that something was typed on, once. After a line end nothing is typed yet,
// and the line being read meets the end of the input.
TEST(KeyDecoder, RedirectedInputEndFinishesAnUnfinishedLine) {
  struct Case {
    const char* name;
    std::string_view bytes;
    std::string expected;  // E for Enter, the character itself otherwise; | for the end
  } cases[] = {
      {"no line end after the last line", "a\nb", "aEbE|"},
      {"a last line of blanks", "a\n  ", "aE  E|"},
      {"LF at the end", "a\nb\n", "aEbE|"},
      {"CR LF at the end", "a\r\nb\r\n", "aEbE|"},
      {"CR at the end", "a\rb\r", "aEbE|"},
      {"an empty line at the end", "a\n\n", "aEE|"},
      {"nothing at all", "", "|"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RedirectedInputDecoder decoder;
    std::string keys;
    const auto record = [&keys](const std::optional<Key>& key) {
      if (key) keys += key->kind == KeyKind::Enter ? 'E' : static_cast<char>(key->code);
    };
    for (char byte : c.bytes) record(decoder.feed(static_cast<std::uint8_t>(byte)));
    record(decoder.end());
    keys += '|';
    record(decoder.end());  // the end of the input, met again by the next question
    EXPECT_EQ(keys, c.expected);
  }
}

}  // namespace
}  // namespace kivron

namespace kivron {
namespace {

bool utf8Locale() {
  return true;
}
bool otherLocale() {
  return false;
}

// Every key of the bytes, named as describe() names them, and "end: " with what the end of
// the input gives after them.
std::string decodeRedirected(std::string_view bytes, bool (*locale)()) {
  RedirectedInputDecoder decoder(locale);
  std::vector<Key> keys;
  for (char byte : bytes) {
    if (auto key = decoder.feed(static_cast<std::uint8_t>(byte))) keys.push_back(*key);
    if (auto key = decoder.takeQueued()) keys.push_back(*key);
  }
  std::string text = describe(keys) + "end: ";
  if (auto key = decoder.end()) text += describe(*key);
  return text;
}

// Under a UTF-8 locale an answer file gives the keys that typing the same characters gives:
// É is the PC code 0x90, not the two bytes of its UTF-8 form.
TEST(KeyDecoder, RedirectedUtf8IsReadAsTypedKeysAre) {
  const std::string e = describe(character(0x90)) + " ";  // É
  struct Case {
    const char* name;
    std::string_view bytes;
    std::string expected;
  } cases[] = {
      {"a character of the PC set", "\xc3\x89\n", e + "Enter end: "},
      {"a box-drawing character", "\xe2\x94\x80\n", "Character(196) Enter end: "},
      {"a character the PC set lacks beeps", "\xe2\x82\xac\n", "Beep Enter end: "},
      {"a character past the PC set's plane", "\xf0\x9f\x98\x80", "Beep end: Enter"},
      {"a stray continuation byte beeps", "\x89", "Beep end: Enter"},
      {"a byte no character begins with beeps", "\xff", "Beep end: Enter"},
      {"a cut character beeps, the ASCII byte stands",
       "\xc3"
       "A",
       "Beep Character(65) end: Enter"},
      {"a line feed cuts a character with a beep and ends the line", "\xe2\x94\n",
       "Beep Enter end: "},
      {"a carriage return cuts it with a beep and ends the line", "\xc3\r\n", "Beep Enter end: "},
      {"the input ends inside a character", "A\xc3", "Character(65) end: Enter"},
      {"the only byte of a last line, cut off", "\xc3", "end: Enter"},
      {"a PC control glyph is its code, as typed", "\xe2\x98\xba", "Character(1) end: Enter"},
      {"the heart is placed, it does not end the run", "\xe2\x99\xa5\n",
       "Character(3) Enter end: "},
      {"the section sign is placed, it does not erase the line", "\xc2\xa7\n",
       "Character(21) Enter end: "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(decodeRedirected(c.bytes, utf8Locale), c.expected);
  }
}

// Under any other locale, and with no locale at all, each byte is its PC code, as designed.
TEST(KeyDecoder, RedirectedInputElseTakesEachByteAsItsPcCode) {
  const std::string expected = "Character(195) Character(137) Enter end: ";
  EXPECT_EQ(decodeRedirected("\xc3\x89\n", otherLocale), expected);
  EXPECT_EQ(decodeRedirected("\xc3\x89\n", nullptr), expected);
}

// Reading the locale costs more than the rest of a batch run's start: an answer file in ASCII
// never asks for it, and one with other characters asks once.
int gLocaleQuestions = 0;
bool countedUtf8Locale() {
  ++gLocaleQuestions;
  return true;
}

TEST(KeyDecoder, RedirectedInputAsksTheLocaleOnlyForAByteAbove127) {
  gLocaleQuestions = 0;
  RedirectedInputDecoder decoder(countedUtf8Locale);
  for (char byte : std::string_view("S\nPARIS, TEXAS\n33.7\n")) {
    decoder.feed(static_cast<std::uint8_t>(byte));
  }
  EXPECT_EQ(gLocaleQuestions, 0);
  for (char byte : std::string_view("\xc3\x89\xc3\x89\n")) {
    decoder.feed(static_cast<std::uint8_t>(byte));
  }
  EXPECT_EQ(gLocaleQuestions, 1);
}

// A terminal in a single-byte codeset: a typed byte is the PC character it shows, or a beep
// where the PC set has none; a byte the PC set lacks is never placed as some other character.
TEST(KeyDecoder, WithACodesetHighBytesAreItsCharacters) {
  CodesetTable latin1;  // a piece of ISO-8859-1: É at 0xC9, é at 0xE9
  latin1.codeForHighByte[0xC9 - 128] = 0x90;
  latin1.codeForHighByte[0xE9 - 128] = 0x82;
  latin1.codeForHighByte[0xA7 - 128] = 21;  // the section sign
  latin1.codeForHighByte[0xB6 - 128] = 20;  // the pilcrow
  const CodesetTable ascii = asciiCodeset();
  struct Case {
    const char* name;
    const CodesetTable* codeset;
    std::string bytes;
    std::vector<Key> keys;
  } cases[] = {
      {"shared characters are themselves", &latin1, "\xc9\xe9", {character(0x90), character(0x82)}},
      {"a byte the PC set lacks beeps", &latin1, "\xa4", {kBeep}},
      {"the section sign and the pilcrow are placed, not Ctrl-U and Ctrl-T",
       &latin1,
       "\xa7\xb6",
       {character(21), character(20)}},
      {"ASCII: each byte of UTF-8 beeps", &ascii, "\xc3\xa9", {kBeep, kBeep}},
      {"ASCII itself is unchanged",
       &ascii,
       "a\x7f\x01",
       {character('a'), kBackspace, character(1)}},
      {"Alt with a high byte is ignored", &ascii, "\x1b\xe9", {kIgnored}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    KeyDecoder::Settings settings;
    settings.utf8 = false;
    settings.codeset = c.codeset;
    EXPECT_EQ(describe(decode(c.bytes, settings)), describe(c.keys));
  }
}

}  // namespace
}  // namespace kivron
