#include "floor/output_channel.h"

#include <algorithm>
#include <cassert>

namespace kivron {

// --- the column rules ---------------------------------------------------------------------

template <class Channel, class Base>
void ColumnRules<Channel, Base>::fitAndWrite(std::string_view text, int length,
                                             bool trailingBlank) {
  if (length > this->lineWidth() - this->position_ && this->position_ != 0) {
    channel().putLineEnd();
  }
  channel().putCharacters(text);
  if (trailingBlank) channel().putCharacter(' ');
  channel().deliver();
}

template <class Channel, class Base>
void ColumnRules<Channel, Base>::writeText(std::string_view text) {
  channel().noteStep(ChannelStep::Text, text, 0);
  fitAndWrite(text, static_cast<int>(text.size()), false);
}

template <class Channel, class Base>
void ColumnRules<Channel, Base>::writeNumber(std::string_view numberText) {
  channel().noteStep(ChannelStep::Number, numberText, 0);
  fitAndWrite(numberText, static_cast<int>(numberText.size()) + 1, true);
}

template <class Channel, class Base>
void ColumnRules<Channel, Base>::writeMasked(std::string_view fieldText) {
  channel().noteStep(ChannelStep::Masked, fieldText, 0);
  channel().putCharacters(fieldText);
  channel().deliver();
}

template <class Channel, class Base>
void ColumnRules<Channel, Base>::tabTo(int column) {
  channel().noteStep(ChannelStep::Tab, {}, column);
  // The column is nearly always on the line already, and a division is slow.
  int target = column < 1 ? 0 : column - 1;
  if (target >= this->lineWidth()) target %= this->lineWidth();
  if (target < this->position_) {
    channel().putLineEnd();
    channel().putBlanks(target);
  } else {
    channel().putBlanks(target - this->position_);
  }
  channel().deliver();
}

template <class Channel, class Base>
void ColumnRules<Channel, Base>::endLine() {
  channel().noteStep(ChannelStep::LineEnd, {}, 0);
  channel().putLineEnd();
  channel().deliver();
}

// --- screen -------------------------------------------------------------------------------

void ScreenChannel::placeCursor(int row, int column) {
  cursorRow_ = row;
  position_ = std::clamp(column, 1, lineWidth() + 1) - 1;
}

PageScreen::PageScreen(TextPage& page) : ColumnRules(page.columns()), page_(page) {}

void PageScreen::clearScreen() {
  steps_.clear();
  position_ = 0;
  cursorRow_ = 1;
  page_.clearScreen();
  page_.setCursor(1, 1);
  page_.flush();
}

void PageScreen::noteStep(ChannelStep step, std::string_view text, int value) {
  if (!replaying_) steps_.push_back(Step{Step::Kind::Channel, step, std::string(text), value});
}

void PageScreen::noteAnswer(std::string_view line, int cursor) {
  if (!replaying_) {
    steps_.push_back(Step{Step::Kind::Answer, ChannelStep::Text, std::string(line), cursor});
  }
}

void PageScreen::noteTeletype(std::string_view text) {
  if (!replaying_) {
    steps_.push_back(Step{Step::Kind::Teletype, ChannelStep::Text, std::string(text), 0});
  }
}

void PageScreen::takeSize(int columns, int rows) {
  page_.resize(columns, rows);
  setLineWidth(page_.columns());
  page_.clearRows(1, page_.windowRows());
  position_ = 0;
  cursorRow_ = 1;
  replaying_ = true;
  for (const Step& step : steps_) {
    switch (step.kind) {
      case Step::Kind::Answer:
        layOutAnswer(step.text, step.value);
        break;
      case Step::Kind::Teletype:
        page_.setCursor(cursorRow_, position_ + 1);  // a report goes on from the screen's cursor
        writeTeletype(*this, step.text);
        break;
      case Step::Kind::Channel:
        switch (step.channelStep) {
          case ChannelStep::Text:
            writeText(step.text);
            break;
          case ChannelStep::Number:
            writeNumber(step.text);
            break;
          case ChannelStep::Masked:
            writeMasked(step.text);
            break;
          case ChannelStep::Tab:
            tabTo(step.value);
            break;
          case ChannelStep::LineEnd:
            endLine();
            break;
        }
        break;
    }
  }
  replaying_ = false;
  page_.setRelaidLineStart(TextPage::Place{cursorRow_, position_ + 1});
  page_.setCursor(cursorRow_, position_ + 1);
}

void PageScreen::layOutAnswer(std::string_view line, int cursor) {
  const int columns = page_.columns();
  int startRow = cursorRow_;
  int startColumn = position_ + 1;
  if (startColumn > columns) {
    // The prompt filled its row: the line begins on the next one.
    ++startRow;
    startColumn = 1;
  }
  const auto rowOf = [&](int at) { return startRow + (startColumn - 1 + at) / columns; };
  const auto columnOf = [&](int at) { return (startColumn - 1 + at) % columns + 1; };
  const auto bringIntoWindow = [&](int at) {
    while (page_.windowRows() >= 1 && rowOf(at) > page_.windowRows()) {
      page_.scrollWindow();
      --startRow;
    }
  };
  bringIntoWindow(0);
  const int length = static_cast<int>(line.size());
  for (int at = 0; at < length; ++at) {
    bringIntoWindow(at);
    page_.put(rowOf(at), columnOf(at),
              static_cast<std::uint8_t>(line[static_cast<std::size_t>(at)]));
  }
  bringIntoWindow(cursor);
  placeCursor(std::clamp(rowOf(cursor), 1, std::max(page_.windowRows(), 1)), columnOf(cursor));
}

ScreenChannel::AnswerPlace PageScreen::answerPlace() {
  return AnswerPlace{page_, cursorRow(), cursorColumn()};
}

void PageScreen::answerFinished(std::string_view line, int cursor, int row, int column, bool) {
  noteAnswer(line, cursor);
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
  cursorRow_ = page_.lineFeed(cursorRow_);
}

void PageScreen::deliver() {
  if (replaying_) return;  // the page is shown once it is laid out again whole
  page_.setCursor(cursorRow_, position_ + 1);
  page_.flush();
}

PlainScreen::PlainScreen(ByteSink& out, int lineWidth)
    : ColumnRules(lineWidth),
      out_(out),
      gathering_(nullptr),
      answerPage_(settings::kDefaultColumns, settings::kDefaultRows) {}

PlainScreen::PlainScreen(GatheringSink& out, int lineWidth)
    : ColumnRules(lineWidth),
      out_(out),
      gathering_(&out),
      answerPage_(settings::kDefaultColumns, settings::kDefaultRows) {}

void PlainScreen::clearScreen() {
  position_ = 0;
  cursorRow_ = 1;
}

ScreenChannel::AnswerPlace PlainScreen::answerPlace() {
  answerPage_.clearScreen();
  return AnswerPlace{answerPage_, 1, 1};
}

void PlainScreen::answerFinished(std::string_view line, int, int, int, bool broken) {
  if (!broken) writeMasked(line);
}

// A gathering sink takes each piece as a copy into its buffer, any other sink as a write.
inline void PlainScreen::sendByte(char byte) {
  if (gathering_ != nullptr) {
    gathering_->appendByte(byte);
  } else {
    out_.write(std::string_view(&byte, 1));
  }
}

inline void PlainScreen::sendText(std::string_view text) {
  if (gathering_ != nullptr) {
    gathering_->append(text);
  } else if (!text.empty()) {
    out_.write(text);
  }
}

// The plain screen's steps are inline: the column rules below are instantiated for the plain
// screen in this file, and every piece of a listing passes through them.
inline void PlainScreen::putLineEnd() {
  position_ = 0;
  sendByte('\n');
}

inline void PlainScreen::putCharacter(std::uint8_t code) {
  if (position_ == lineWidth()) putLineEnd();
  ++position_;
  sendByte(static_cast<char>(code));
}

inline void PlainScreen::putCharacters(std::string_view text) {
  // Nearly every text fits into the rest of its line: one copy into the sink.
  if (text.size() > static_cast<std::size_t>(lineWidth() - position_)) {
    putWrapped(text);
    return;
  }
  position_ += static_cast<int>(text.size());
  sendText(text);
}

inline void PlainScreen::putBlanks(int count) {
  assert(count >= 0 && position_ + count <= lineWidth());  // a tabulation stays on its line
  position_ += count;
  if (gathering_ != nullptr) {
    gathering_->appendRepeated(' ', static_cast<std::size_t>(count));
  } else {
    writeRepeated(out_, ' ', static_cast<std::size_t>(count));
  }
}

// Whole runs up to the end of each line, each one copy.
void PlainScreen::putWrapped(std::string_view text) {
  while (!text.empty()) {
    if (position_ == lineWidth()) putLineEnd();
    const std::size_t run = std::min<std::size_t>(text.size(), lineWidth() - position_);
    position_ += static_cast<int>(run);
    sendText(text.substr(0, run));
    text.remove_prefix(run);
  }
}

void writeTeletype(PageScreen& screen, std::string_view text) {
  screen.noteTeletype(text);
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
  if (!screen.replaying()) page.flush();
}

std::string withPlainLineEnds(std::string_view text) {
  std::string plain;
  plain.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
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
  if (position_ == lineWidth()) putLineEnd();
}

void PrinterChannel::putLineEnd() {
  sendByte(13);
  sendByte(10);
  position_ = 0;
}

// --- the channels' rules ------------------------------------------------------------------

template class ColumnRules<PageScreen, ScreenChannel>;
template class ColumnRules<PlainScreen, ScreenChannel>;
template class ColumnRules<PrinterChannel, OutputChannel>;

}  // namespace kivron
