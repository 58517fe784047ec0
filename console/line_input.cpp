/*
 * Puts a question on the screen, has one line edited as the answer and cuts it into text fields,
 * over and over until the cut succeeds. readTextFields drives this: it takes the answer's place
 * after writing the prompt, runs editLine from there, tells the screen how the line ended, and
 * lets splitFields judge the text. A refused line gives the caller nothing.
 */
#include "console/line_input.h"

#include <cassert>

#include "floor/fatal_error.h"

namespace kivron {
namespace {

constexpr std::string_view kRedoFromStart = "Redo from start";

bool isBlank(char c) {
  return c == ' ' || c == '\t' || c == '\n';
}

}  // namespace

SplitResult splitFields(std::string_view line, int fieldCount) {
  assert(fieldCount >= 1 && "every question asks for at least one field");
  SplitResult result;
  const std::size_t end = line.size();
  std::size_t at = 0;
  for (int field = 1; field <= fieldCount; ++field) {
    while (at < end && isBlank(line[at])) ++at;
    Text text;
    if (at < end && line[at] == '"') {
      const std::size_t close = line.find('"', at + 1);
      if (close == std::string_view::npos) {
        text = Text(line.substr(at + 1));  // no closing quote: the rest of the line
        at = end;
      } else {
        text = Text(line.substr(at + 1, close - at - 1));
        at = close + 1;
      }
      while (at < end && isBlank(line[at])) ++at;
      // `"PARIS" TEXAS` stops here: the blank is skipped and `at` stands on the T.
      if (at < end && line[at] != ',') return SplitResult{SplitStatus::TextAfterQuote, {}};
    } else {
      std::size_t comma = line.find(',', at);
      if (comma == std::string_view::npos) comma = end;
      text = Text(line.substr(at, comma - at));
      while (!text.empty() && text.back() == ' ') text.pop_back();  // TABs stay
      at = comma;
    }
    // `at` is now the field's terminator: a comma, or the end of the line.
    if (field == fieldCount) {
      if (at < end) return SplitResult{SplitStatus::TooManyFields, {}};
    } else {
      // Tested before the step over the comma: for `PARIS,` in two fields `at` is 5 here and 6
      // after the step, which is the end, so the second round reads an empty field and the line is
      // accepted.
      if (at == end) return SplitResult{SplitStatus::TooFewFields, {}};
      ++at;  // past the comma
    }
    result.fields.push_back(std::move(text));
  }
  return result;
}

EditedLine editLine(TextPage& page, int startRow, int startColumn, KeySource& keys,
                    LineEcho* echo) {
  LineEditor editor(page, startRow, startColumn, echo);
  EditStatus status = EditStatus::Editing;
  while (status == EditStatus::Editing) {
    const Key key = keys.waitKey();
    // Asking reads ahead: after the last Enter of redirected input it would look for more.
    status = editor.feed(key, LineEditor::joinsGroup(key) && keys.keyWaiting());
  }
  return EditedLine{status, editor.line(), editor.cursor(), editor.cursorRow(),
                    editor.cursorColumn()};
}

std::vector<Text> readTextFields(AnswerInput& in, std::string_view prompt, bool showQuestionMark,
                                 int fieldCount) {
  ScreenChannel& screen = in.screen;
  for (;;) {
    if (!prompt.empty()) screen.writeText(prompt);
    if (showQuestionMark) screen.writeText("? ");

    const ScreenChannel::AnswerPlace place = screen.answerPlace();
    const EditedLine edited = editLine(place.page, place.row, place.column, in.keys, in.echo);
    const bool broken = edited.status == EditStatus::Break;
    // Comes before the throw, so that a break too leaves the cursor after the typed text.
    screen.answerFinished(edited.line, edited.cursor, edited.cursorRow, edited.cursorColumn,
                          broken);
    if (broken) throw BreakKey{};
    screen.endLine();

    SplitResult split = splitFields(edited.line, fieldCount);
    // A member of a local is not moved on return by itself; the fields would be copied.
    if (split.status == SplitStatus::Accepted) return std::move(split.fields);
    // The answer's row has been ended already, so this leaves a blank row above the message.
    screen.endLine();
    screen.writeText(kRedoFromStart);
    screen.endLine();
  }
}

}  // namespace kivron
