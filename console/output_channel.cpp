/*
 * Lays out texts, numbers, tabs and line ends on a page, a redirected byte stream or a printer,
 * counting columns in position_. The public operations decide from position_ whether a line end
 * comes first, pass their characters to the virtual put functions and finish with deliver.
 * PageScreen puts characters on the TextPage and flushes it, PlainScreen gathers them in pending_
 * for one write, and PrinterChannel sends them byte by byte. Both screens leave a full line
 * waiting at position_ == lineWidth(), while the printer ends it at once.
 */
#include "console/output_channel.h"

#include <algorithm>

namespace kivron {

// The length includes the trailing blank: at position 75 of 80, " 93.5" needs 6 columns where 5
// are free and moves down, while at 74 it stays. At position 0 a line end would gain no room, so a
// longer text starts there and wraps on the way.
void OutputChannel::fitAndWrite(std::string_view text, int length, bool trailingBlank) {
  if (length > lineWidth_ - position_ && position_ != 0) putLineEnd();
  putCharacters(text);
  if (trailingBlank) putCharacter(' ');
  deliver();
}

void OutputChannel::writeText(std::string_view text) {
  fitAndWrite(text, static_cast<int>(text.size()), false);
}

void OutputChannel::writeNumber(std::string_view numberText) {
  fitAndWrite(numberText, static_cast<int>(numberText.size()) + 1, true);
}

void OutputChannel::putCharacters(std::string_view text) {
  for (char c : text) putCharacter(static_cast<std::uint8_t>(c));
}

void OutputChannel::putBlanks(int count) {
  for (int i = 0; i < count; ++i) putCharacter(' ');
}

void OutputChannel::writeMasked(std::string_view fieldText) {
  putCharacters(fieldText);
  deliver();
}

void OutputChannel::tabTo(int column) {
  // Counted from 0: with 80 columns, column 83 gives 82 % 80 = 2. A full line stands at 80, past
  // the highest target of 79, so a tab from there ends the line.
  int target = column < 1 ? 0 : (column - 1) % lineWidth_;
  if (target < position_) {
    putLineEnd();
    putBlanks(target);
  } else {
    putBlanks(target - position_);
  }
  deliver();
}

void OutputChannel::endLine() {
  putLineEnd();
  deliver();
}

// --- screen -------------------------------------------------------------------------------

void ScreenChannel::placeCursor(int row, int column) {
  cursorRow_ = row;
  position_ = std::clamp(column, 1, lineWidth() + 1) - 1;
}

PageScreen::PageScreen(TextPage& page) : ScreenChannel(page.columns()), page_(page) {}

void PageScreen::followPage() {
  setLineWidth(page_.columns());
  cursorRow_ = page_.cursorRow();
  // The wrap tests for equality with the width, so a position beyond it would be missed: 60 on a
  // page now 40 wide becomes 40.
  position_ = std::min(position_, lineWidth());
}

void PageScreen::clearScreen() {
  position_ = 0;
  cursorRow_ = 1;
  page_.clearScreen();
  page_.setCursor(1, 1);
  page_.flush();
}

ScreenChannel::AnswerPlace PageScreen::answerPlace() {
  return AnswerPlace{page_, cursorRow(), cursorColumn()};
}

void PageScreen::answerFinished(std::string_view, int row, int column, bool) {
  // The line end goes below the row on which the cursor stood, which is not always the
  // line's last row.
  placeCursor(row, column);
}

void PageScreen::putCharacter(std::uint8_t code) {
  // The wrap is pending after the last column: it happens only when a further character
  // comes, so a line of exactly lineWidth characters and a line end leave no empty line.
  if (position_ == lineWidth()) putLineEnd();
  page_.put(cursorRow_, position_ + 1, code);
  ++position_;
}

void PageScreen::putLineEnd() {
  position_ = 0;
  // On the window's last row the text scrolls and the cursor's row stays the same, so the row
  // comes from the page and not from adding 1.
  cursorRow_ = page_.lineFeed(cursorRow_);
}

void PageScreen::deliver() {
  page_.setCursor(cursorRow_, position_ + 1);
  page_.flush();
}

PlainScreen::PlainScreen(ByteSink& out, int lineWidth)
    : ScreenChannel(lineWidth),
      out_(out),
      answerPage_(settings::kDefaultColumns, settings::kDefaultRows) {}

void PlainScreen::clearScreen() {
  position_ = 0;
  cursorRow_ = 1;
}

ScreenChannel::AnswerPlace PlainScreen::answerPlace() {
  answerPage_.clearScreen();
  return AnswerPlace{answerPage_, 1, 1};
}

void PlainScreen::answerFinished(std::string_view line, int, int, bool broken) {
  if (!broken) writeMasked(line);
}

void PlainScreen::putCharacter(std::uint8_t code) {
  if (position_ == lineWidth()) putLineEnd();
  pending_ += static_cast<char>(code);
  ++position_;
}

void PlainScreen::putCharacters(std::string_view text) {
  while (!text.empty()) {
    // Ending a full line first keeps run at 1 or more, so the loop advances; from an empty line,
    // 85 characters go as 80, a line end and 5.
    if (position_ == lineWidth()) putLineEnd();
    const std::size_t run = std::min<std::size_t>(text.size(), lineWidth() - position_);
    pending_.append(text.substr(0, run));
    position_ += static_cast<int>(run);
    text.remove_prefix(run);
  }
}

void PlainScreen::putBlanks(int count) {
  while (count > 0) {
    if (position_ == lineWidth()) putLineEnd();
    const int run = std::min(count, lineWidth() - position_);
    pending_.append(static_cast<std::size_t>(run), ' ');
    position_ += run;
    count -= run;
  }
}

void PlainScreen::putLineEnd() {
  position_ = 0;
  pending_ += '\n';
}

void PlainScreen::deliver() {
  if (pending_.empty()) return;
  out_.write(pending_);
  pending_.clear();
}

void writeTeletype(PageScreen& screen, std::string_view text) {
  TextPage& page = screen.page();
  int row = page.cursorRow();
  int column = page.cursorColumn();
  // The page shows a full line's cursor on its last column; the wrap is still pending.
  if (screen.cursorRow() == row && screen.cursorColumn() == page.columns() + 1) {
    column = page.columns() + 1;
  }
  for (char c : text) {
    if (c == '\r') {
      column = 1;
    } else if (c == '\n') {
      row = page.lineFeed(row);
    } else {
      if (column > page.columns()) {
        column = 1;
        row = page.lineFeed(row);
      }
      page.put(row, column++, static_cast<std::uint8_t>(c));
    }
  }
  screen.placeCursor(row, column);
  page.setCursor(row, column);
  page.flush();
}

std::string withPlainLineEnds(std::string_view text) {
  std::string plain;
  plain.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Only the CR directly before an LF is dropped, so "a\r\r\n" becomes "a\r\n" and a lone CR
    // stays.
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
    plain += text[i];
  }
  return plain;
}

// --- printer ------------------------------------------------------------------------------

void PrinterChannel::sendByte(std::uint8_t byte) {
  device_.write(std::string_view(reinterpret_cast<const char*>(&byte), 1));
}

void PrinterChannel::putCharacter(std::uint8_t code) {
  sendByte(code);
  if (code >= 32) {
    ++position_;
  } else if (code == 13) {
    position_ = 0;
    sendByte(10);  // the printer never receives a carriage return alone
  } else if (code == 8 && position_ > 0) {
    --position_;
  }
  // The wrap is not left pending here: position_ is back at 0 after the 80th character, and an
  // endLine right after it sends a second CR LF.
  if (position_ == lineWidth()) putLineEnd();
}

void PrinterChannel::putLineEnd() {
  // These go past putCharacter, which would add an LF of its own after the 13.
  sendByte(13);
  sendByte(10);
  position_ = 0;
}

}  // namespace kivron
