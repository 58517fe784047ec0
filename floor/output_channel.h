// The output channels: the screen and the printer, each with its line width and the column
// at which its next character appears. This file owns the fitting rule, tabulation, the
// screen's pending wrap and scrolling, and the printer's byte stream with its 80-character
// wrap and CR LF line ends. Where the bytes finally go (a terminal, standard output, a
// printer device) is behind TextPage and ByteSink.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "floor/byte_sink.h"
#include "floor/gathering_sink.h"
#include "floor/settings.h"
#include "floor/text_page.h"

namespace kivron {

class OutputChannel {
 public:
  virtual ~OutputChannel() = default;

  int lineWidth() const { return lineWidth_; }
  /// Characters already on the current line; the next one goes to column position() + 1.
  int position() const { return position_; }
  virtual bool isPrinter() const = 0;

  /// The fitting rule, then the characters: a text that does not fit into the rest of a line
  /// that already holds something starts on a new line.
  virtual void writeText(std::string_view text) = 0;
  /// A number text as renderFree gives it, followed by one blank, as one item under the
  /// fitting rule.
  virtual void writeNumber(std::string_view numberText) = 0;
  /// A mask field, written as it is: no fitting and no blank after it.
  virtual void writeMasked(std::string_view fieldText) = 0;
  /// Blanks up to `column` (1 is the first column); a column already passed ends the line
  /// first. The column is taken modulo the line width.
  virtual void tabTo(int column) = 0;
  /// Ends the current line.
  virtual void endLine() = 0;

 protected:
  explicit OutputChannel(int lineWidth) : lineWidth_(lineWidth) {}
  void setLineWidth(int lineWidth) { lineWidth_ = lineWidth; }

  int position_ = 0;

 private:
  int lineWidth_;
};

/// The column rules, written once for every channel: the fitting rule, tabulation and line
/// ends. A channel derives from ColumnRules<itself, its base> and gives the rules these
/// steps, which they call directly, without a virtual call for each character or piece:
///   putCharacter(code)    writes one character and advances position_;
///   putLineEnd()          ends the line: position_ becomes 0;
/// and, where the channel does better than the default given here:
///   putCharacters(text)   putCharacter for each character of `text`;
///   putBlanks(count)      `count` blanks of a tabulation, which stays on its line: they never
///                         take position_ past the line width;
///   deliver()             called once at the end of every operation: the characters of a
///                         call reach the screen or the printer before the call returns.
/// The operations of a channel, as a screen that lays its page out again records them.
enum class ChannelStep : std::uint8_t { Text, Number, Masked, Tab, LineEnd };

template <class Channel, class Base>
class ColumnRules : public Base {
 public:
  void writeText(std::string_view text) final;
  void writeNumber(std::string_view numberText) final;
  void writeMasked(std::string_view fieldText) final;
  void tabTo(int column) final;
  void endLine() final;

 protected:
  explicit ColumnRules(int lineWidth) : Base(lineWidth) {}

  void putCharacters(std::string_view text) {
    for (char c : text) channel().putCharacter(static_cast<std::uint8_t>(c));
  }
  void putBlanks(int count) {
    for (int i = 0; i < count; ++i) channel().putCharacter(' ');
  }
  void deliver() {}
  /// Told of every operation before it is done (`value`: the column of a tabulation).
  void noteStep(ChannelStep, std::string_view, int) {}

 private:
  Channel& channel() { return static_cast<Channel&>(*this); }
  void fitAndWrite(std::string_view text, int length, bool trailingBlank);
};

/// The screen: a PageScreen on a terminal, a PlainScreen when standard output is redirected,
/// chosen when the console is built. Both keep the same column rules and the same cursor.
class ScreenChannel : public OutputChannel {
 public:
  bool isPrinter() const final { return false; }

  /// Blanks the screen; the cursor goes to row 1, column 1.
  virtual void clearScreen() = 0;

  int cursorRow() const { return cursorRow_; }
  /// 1 to lineWidth() + 1; lineWidth() + 1 means the next printable character starts a new
  /// line (the pending wrap).
  int cursorColumn() const { return position_ + 1; }
  /// Puts the cursor where the line editor left it (column may be lineWidth() + 1).
  void placeCursor(int row, int column);

  /// Where an answer line is edited: a page and the place on it where the line starts.
  struct AnswerPlace {
    TextPage& page;
    int row;
    int column;
  };
  /// Gets the place for the next answer ready and gives it.
  virtual AnswerPlace answerPlace() = 0;
  /// The answer is finished with the editor's cursor at line position `cursor`, at (row,
  /// column) of the answer page: by Enter, or by the break key when `broken`. The line end that
  /// follows is the caller's.
  virtual void answerFinished(std::string_view line, int cursor, int row, int column,
                              bool broken) = 0;

 protected:
  explicit ScreenChannel(int lineWidth) : OutputChannel(lineWidth) {}

  int cursorRow_ = 1;
};

/// The screen on a terminal: the characters go on the TextPage, whose last window row
/// scrolls; answers are edited on the same page, where the prompt left the cursor.
class PageScreen final : public ColumnRules<PageScreen, ScreenChannel> {
 public:
  explicit PageScreen(TextPage& page);

  void clearScreen() override;
  AnswerPlace answerPlace() override;
  void answerFinished(std::string_view line, int cursor, int row, int column, bool broken) override;

  /// The page the screen writes on.
  TextPage& page() const { return page_; }
  /// The terminal took a new size: the page takes it, and what was written since the last
  /// clear is laid out again for it, as a run started at that size lays it out, with the
  /// answers as they were typed; the rows scrolled off are not kept. An answer being edited
  /// starts again where the text before it now ends (TextPage::takeRelaidLineStart). The
  /// label row stays as it is.
  void takeSize(int columns, int rows);

  /// The answer is finished with its cursor at line position `cursor` (answerFinished): kept
  /// so that the page can lay it out again.
  void noteAnswer(std::string_view line, int cursor);
  /// A report written as a teletype would (writeTeletype), kept in the same way.
  void noteTeletype(std::string_view text);
  /// True while the page is being laid out again (takeSize): nothing is shown meanwhile.
  bool replaying() const { return replaying_; }

 private:
  friend ColumnRules;
  void putCharacter(std::uint8_t code);
  void putLineEnd();
  void deliver();
  void noteStep(ChannelStep step, std::string_view text, int value);
  /// An answer laid out from the cursor as the line editor lays it out.
  void layOutAnswer(std::string_view line, int cursor);

  // What was written since the last clear, in order.
  struct Step {
    enum class Kind : std::uint8_t { Channel, Answer, Teletype };
    Kind kind;
    ChannelStep channelStep;
    std::string text;
    int value;  // a tabulation's column, an answer's cursor
  };

  TextPage& page_;
  std::vector<Step> steps_;
  bool replaying_ = false;
};

/// The screen with standard output redirected: plain text with LF line ends to a ByteSink,
/// under the same column rules. Answers are edited on a page of their own (which an echo may
/// show on the terminal), and the finished line is written with the rest of the text. The
/// text is appended to the sink piece by piece as it is laid out: a sink that gathers
/// (GatheringSink) takes each piece as a copy into its buffer, any other as a write.
class PlainScreen final : public ColumnRules<PlainScreen, ScreenChannel> {
 public:
  explicit PlainScreen(ByteSink& out, int lineWidth = settings::kDefaultColumns);
  explicit PlainScreen(GatheringSink& out, int lineWidth = settings::kDefaultColumns);

  void clearScreen() override;
  AnswerPlace answerPlace() override;
  void answerFinished(std::string_view line, int cursor, int row, int column, bool broken) override;

 private:
  friend ColumnRules;
  void putCharacter(std::uint8_t code);
  void putLineEnd();
  void putCharacters(std::string_view text);
  void putBlanks(int count);
  void putWrapped(std::string_view text);
  void sendByte(char byte);
  void sendText(std::string_view text);

  ByteSink& out_;
  GatheringSink* gathering_;  // out_, when it gathers: the pieces are copied into its buffer
  TextPage answerPage_;
};

/// The printer: every byte is one write to the device, which opens on the first byte.
class PrinterChannel final : public ColumnRules<PrinterChannel, OutputChannel> {
 public:
  explicit PrinterChannel(ByteSink& device) : ColumnRules(80), device_(device) {}

  bool isPrinter() const override { return true; }

 private:
  friend ColumnRules;
  void putCharacter(std::uint8_t code);
  void putLineEnd();
  void sendByte(std::uint8_t byte);

  ByteSink& device_;
};

/// Writes a report text on the screen's page as a teletype does, past the channel's column
/// rules: from the page's cursor, "\r" to the first column, "\n" to the next row (scrolling
/// the text window at its last row), wrapping at once after the last column. The screen's
/// cursor follows.
void writeTeletype(PageScreen& screen, std::string_view text);

/// `text` with every CR LF pair turned into a plain LF, for redirected standard output.
std::string withPlainLineEnds(std::string_view text);

}  // namespace kivron
