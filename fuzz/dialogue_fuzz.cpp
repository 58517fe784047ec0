// Fuzz target: whole dialogues of the program (runDialogue) for arbitrary answers, with a
// recording printer. The input is cut at its first four NUL bytes into the answers to the
// destination, place, latitude and longitude questions, each finished with a carriage
// return; whatever follows the fourth NUL is typed as it is (a NUL there is Ctrl-2, a key
// that only beeps, so no answer loses a character it could hold). The keys are played three
// times:
//  - with standard input and output redirected: each byte is a key as redirected input gives
//    it (keyForCode; LF also finishes a line, and an LF right after a CR is skipped), the
//    screen is a plain text stream;
//  - the same, under a UTF-8 locale: the bytes of 128 and more are read as UTF-8 characters,
//    and the redirected screen is written back in UTF-8;
//  - on an 80 x 25 terminal page, the same keys typed;
//  - on a terminal of another kind, read with FuzzedDataProvider: from the end of the input
//    the page's size (1 to 200 columns, 2 to 60 rows), the key decoder's settings (UTF-8 or
//    not, the erase character), the typist's pauses (none, short, or longer than the lone-ESC
//    wait, after each byte) and whether the environment holds a "NO87=" entry (none, empty,
//    blanks, or a text from the start of the input); the rest, cut into answers as above, are
//    the bytes the terminal sends, through the terminal's key decoder (KeyDecoder).
// Each run is checked for: no crash and no undefined behaviour; an exit status of 0, 1 or
// 130; the terminal given back; a key wait after a failure on the terminal only; a normal end
// only with the listing's title written; no line of the redirected screen longer than 80
// characters (in UTF-8: as many characters as the PC codes written, in valid UTF-8); on the
// printer, every CR followed by an LF, every LF preceded by a CR, and no
// line holding more than 80 characters (printable bytes: a control byte takes no column).
// The last run also checks what is written first: the "NO87=" entry's text after its leading
// blanks and CR LF, when it has one; otherwise nothing, a report's line end or "*Break*".
#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "floor/fatal_error.h"
#include "console/key_decoder.h"
#include "console/key_reader.h"
#include "floor/output_channel.h"
#include "console/run_end.h"
#include "console/terminal_bytes.h"
#include "flow/program_driver.h"
#include "tests/support/fuzz_check.h"
#include "tests/support/memory_bytes.h"
#include "tests/support/memory_console.h"
#include "tests/support/recording_sink.h"

namespace kivron {
namespace {

constexpr std::string_view kTitle = "TESSAROVIACAST SATELLITE ANTENNA ALIGNMENT LISTING";
constexpr int kLineWidth = 80;

// The typed bytes: four answers cut at NUL and finished with CR, then the rest as it is.
std::string typedBytes(std::string_view input) {
  std::string typed;
  for (int answer = 0; answer < 4; ++answer) {
    const std::size_t end = input.find('\0');
    typed.append(input.substr(0, end));
    typed += '\r';
    if (end == std::string_view::npos) return typed;
    input.remove_prefix(end + 1);
  }
  typed.append(input);
  return typed;
}

void checkPrinter(const std::string& bytes) {
  int column = 0;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const std::uint8_t byte = static_cast<std::uint8_t>(bytes[i]);
    if (byte == '\r') {
      CHECK(i + 1 < bytes.size() && bytes[i + 1] == '\n');  // no carriage return alone
      column = 0;
    } else if (byte == '\n') {
      CHECK(i > 0 && bytes[i - 1] == '\r');  // lines end with CR LF
    } else if (byte >= 32) {
      ++column;
      CHECK(column <= kLineWidth);
    }
  }
}

void checkEnd(const MemoryConsole& console, const RecordingSink& printer, int status,
              bool terminal) {
  CHECK(status == kExitNormal || status == kExitRunTimeError || status == kExitBreak);
  CHECK(console.restores() >= 1);  // the terminal is given back on every way out
  CHECK(console.keyWaits() == (terminal && status != kExitNormal ? 1 : 0));
  checkPrinter(printer.bytes());
  // A normal end has written the listing; on the terminal page the title may have scrolled
  // away since.
  if (status == kExitNormal && !terminal) {
    CHECK(printer.bytes().find(kTitle) != std::string::npos ||
          console.output().find(kTitle) != std::string::npos);
  }
}

bool utf8Locale() {
  return true;
}

// The characters of `text` in UTF-8 (its bytes that begin one), or -1 when it is not UTF-8.
long utf8Characters(std::string_view text) {
  long count = 0;
  for (std::size_t i = 0; i < text.size();) {
    Utf8Decoder decoder;
    const auto lead = static_cast<std::uint8_t>(text[i++]);
    ++count;
    if (lead < 0x80) continue;
    Utf8Decoder::Step step = decoder.begin(lead);
    while (step == Utf8Decoder::Step::Pending && i < text.size()) {
      step = decoder.next(static_cast<std::uint8_t>(text[i++]));
    }
    if (step != Utf8Decoder::Step::Complete) return -1;
  }
  return count;
}

void runRedirected(std::string_view typed, bool utf8) {
  // Redirected input: each byte one key (or UTF-8), a file always ready to be read.
  MemoryBytes bytes(typed);
  KeyReader<RedirectedInputDecoder> keys(
      bytes, utf8 ? RedirectedInputDecoder(utf8Locale) : RedirectedInputDecoder{});
  MemoryConsole::Options options;
  options.inputRedirected = true;
  options.outputRedirected = true;
  MemoryConsole console(keys, options);
  RecordingSink printer;
  const int status = runDialogue(console, printer, nullptr);
  checkEnd(console, printer, status, false);
  const std::string& output = console.output();
  std::size_t lineStart = 0;
  for (std::size_t i = 0; i <= output.size(); ++i) {
    if (i == output.size() || output[i] == '\n') {
      CHECK(i - lineStart <= static_cast<std::size_t>(kLineWidth));
      lineStart = i + 1;
    }
  }
  if (utf8) {
    PlainTextEncoder encoder(utf8Locale);
    CHECK(utf8Characters(encoder.encode(output)) == static_cast<long>(output.size()));
  }
}

void runOnTerminal(std::string_view typed) {
  MemoryBytes bytes(typed);
  KeyReader<RedirectedInputDecoder> keys(bytes, RedirectedInputDecoder{});
  MemoryConsole console(keys);
  RecordingSink printer;
  const int status = runDialogue(console, printer, nullptr);
  checkEnd(console, printer, status, true);
  const TextPage& page = console.page();
  CHECK(page.cursorRow() >= 1 && page.cursorRow() <= page.rows());
  CHECK(page.cursorColumn() >= 1 && page.cursorColumn() <= page.columns());
}

void checkStartUpText(const std::string& direct, const std::string& entry) {
  std::string_view value;
  if (entry.size() >= 5) value = std::string_view(entry).substr(5);
  while (!value.empty() && value.front() == ' ') value.remove_prefix(1);
  if (!value.empty()) {
    CHECK(direct.compare(0, value.size() + 2, std::string(value) + "\r\n") == 0);
  } else {
    CHECK(direct.empty() || direct.compare(0, 2, "\r\n") == 0 ||
          direct.compare(0, 7, "*Break*") == 0);
  }
}

void runOnOtherTerminal(FuzzedDataProvider& input) {
  MemoryConsole::Options options;
  options.columns = input.ConsumeIntegralInRange(1, 200);
  options.rows = input.ConsumeIntegralInRange(2, 60);
  KeyDecoder::Settings decoding;
  decoding.utf8 = input.ConsumeBool();
  const std::uint8_t erase[] = {127, 8, 0, input.ConsumeIntegral<std::uint8_t>()};
  decoding.eraseCharacter = erase[input.ConsumeIntegralInRange(0, 3)];
  const auto pauses = input.ConsumeIntegral<std::uint64_t>();
  std::string entry;
  switch (input.ConsumeIntegralInRange(0, 3)) {
    case 0:
      break;
    case 1:
      entry = "NO87=";
      break;
    case 2:
      entry = "NO87=   ";
      break;
    default: {
      // An environment entry ends at its first NUL.
      const std::string text = input.ConsumeRandomLengthString(100);
      entry = "NO87=" + text.substr(0, text.find('\0'));
    }
  }
  const std::string typed = typedBytes(input.ConsumeRemainingBytesAsString());

  MemoryBytes bytes;
  for (std::size_t i = 0; i < typed.size(); ++i) {
    bytes.add(static_cast<std::uint8_t>(typed[i]));
    const auto pause = (pauses >> (2 * (i % 32))) & 3;
    if (pause == 1) bytes.shortPause();
    if (pause == 2) bytes.longPause();
  }
  KeyReader<KeyDecoder> keys(bytes, KeyDecoder(decoding));
  MemoryConsole console(keys, options);
  RecordingSink printer;
  std::vector<const char*> environment = {"HOME=/root"};
  if (!entry.empty()) environment.push_back(entry.c_str());
  environment.push_back(nullptr);
  const int status = runDialogue(console, printer, environment.data());
  checkEnd(console, printer, status, true);
  checkStartUpText(console.direct(), entry);
  const TextPage& page = console.page();
  CHECK(page.columns() == options.columns && page.rows() == options.rows);
  CHECK(page.cursorRow() >= 1 && page.cursorRow() <= page.rows());
  CHECK(page.cursorColumn() >= 1 && page.cursorColumn() <= page.columns());
}

}  // namespace
}  // namespace kivron

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string typed =
      kivron::typedBytes(std::string_view(reinterpret_cast<const char*>(data), size));
  kivron::runRedirected(typed, false);
  kivron::runRedirected(typed, true);
  kivron::runOnTerminal(typed);
  FuzzedDataProvider input(data, size);
  kivron::runOnOtherTerminal(input);
  return 0;
}
