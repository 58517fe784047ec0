// Answers to the program's questions: the prompt, one edited line, and its splitting into a
// fixed number of text fields, asked again with "Redo from start" until the line has that
// shape. This file owns the blocking loop over the line editor (line_editor.h) and where the
// answer line stands on the screen; what each key does belongs to the editor, turning an
// answer text into a number to text_to_number.h.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "console/key.h"
#include "console/line_editor.h"
#include "floor/output_channel.h"
#include "floor/text.h"
#include "floor/text_page.h"

namespace kivron {

enum class SplitStatus : std::uint8_t {
  Accepted,
  TooFewFields,    // the line ended before the last field
  TooManyFields,   // a comma after the last field
  TextAfterQuote,  // something other than a comma or the end after a closing quote
};

struct SplitResult {
  SplitStatus status = SplitStatus::Accepted;
  std::vector<Text> fields;  // exactly fieldCount texts when Accepted, none otherwise
};

/// Splits an answer line into `fieldCount` (at least 1) text fields. A field is either
/// quoted, from a double quote to the next one or to the end of the line, kept as it is, or
/// unquoted, up to the next comma with its trailing spaces (not TABs) removed; blanks (space,
/// TAB, LF) before a field and after a closing quote are skipped. Fields are separated by
/// commas, and the last one must end the line. An empty line is one empty field.
SplitResult splitFields(std::string_view line, int fieldCount);

/// Where an answer is typed: the screen gives the page the line is edited on (its own page
/// on a terminal, a private one when standard output is redirected); `echo` (null when there
/// is nothing to show it on) shows the line elsewhere while it is edited.
struct AnswerInput {
  ScreenChannel& screen;
  KeySource& keys;
  LineEcho* echo = nullptr;
};

/// The line as Enter or the break key left it, and where the cursor stood then.
struct EditedLine {
  EditStatus status = EditStatus::Done;  // Done or Break
  Text line;
  int cursor = 0;  // the cursor's position in the line
  int cursorRow = 1;
  int cursorColumn = 1;
};

/// Edits one line on `page` from (startRow, startColumn) with keys from `keys`, until Enter
/// or the break key. Raises what the key source raises (InputPastEndOfFile at the end of
/// redirected input).
EditedLine editLine(TextPage& page, int startRow, int startColumn, KeySource& keys, LineEcho* echo);

/// Asks one question: writes `prompt` and, when `showQuestionMark`, "? ", lets the user type
/// a line and gives its `fieldCount` fields. A line of another shape is answered with
/// "Redo from start" below it, and the question is asked again. Throws BreakKey when the
/// break key is typed (the cursor then stands at the end of the typed line); raises
/// InputPastEndOfFile when redirected input ends first.
std::vector<Text> readTextFields(AnswerInput& in, std::string_view prompt, bool showQuestionMark,
                                 int fieldCount);

}  // namespace kivron
