/*
 * Turns the bytes of a user's value into PC character set text, and turns values and names into
 * forms that a message can show. decodeUserText stops at the first thing it cannot take and
 * returns only a status, which decodeStatusText puts into words. visibleField and visibleName
 * share one escaping loop and differ in its limit, while visibleText first turns PC codes back
 * into UTF-8. The remaining functions build the line message, drop a byte-order mark and compare
 * without case.
 */
#include "user_files/file_text.h"

#include <cstdint>
#include <cstdio>

#include "floor/code_page.h"
#include "floor/settings.h"

namespace kivron {
namespace {

// C0 controls, DEL and the C1 controls: what a terminal acts on instead of showing.
bool isControl(char32_t c) {
  return c < 0x20 || (c >= 0x7F && c < 0xA0);
}

// The primes have no PC code; typed after minutes and seconds they stand for ' and ".
int codeOfCharacter(char32_t c) {
  switch (c) {
    case U'\u2032':  // PRIME
    case U'\u02B9':  // MODIFIER LETTER PRIME
      return '\'';
    case U'\u2033':  // DOUBLE PRIME
    case U'\u02BA':  // MODIFIER LETTER DOUBLE PRIME
      return '"';
    default:
      return codeForUnicode(c);
  }
}

// The unsigned parameter keeps a byte such as 0xFF from being widened as a negative number, so
// exactly two hex digits are written.
void appendEscaped(std::string& out, std::uint8_t byte) {
  char hex[8];
  std::snprintf(hex, sizeof hex, "\\x%02X", byte);
  out += hex;
}

std::string visibleUpTo(std::string_view bytes, bool utf8, std::size_t limit) {
  std::string out;
  std::size_t characters = 0;
  Utf8Decoder decoder;
  for (std::size_t at = 0; at < bytes.size();) {
    // Tested before a character is taken, so a value of exactly `limit` characters gets no dots,
    // and a huge one is not read to its end. A broken sequence counts as one character, however
    // many \xNN it writes.
    if (characters == limit) return out + "...";
    ++characters;
    const auto lead = static_cast<std::uint8_t>(bytes[at]);
    if (utf8 && lead >= 0x80) {
      const std::size_t start = at++;
      Utf8Decoder::Step step = decoder.begin(lead);
      while (step == Utf8Decoder::Step::Pending && at < bytes.size()) {
        step = decoder.next(static_cast<std::uint8_t>(bytes[at]));
        // A byte that breaks a sequence is not consumed: in \xC3 followed by Z, only \xC3 is
        // escaped and Z is read afresh.
        if (step != Utf8Decoder::Step::Invalid) ++at;
      }
      // A sequence cut off by the end of the value is still Pending here and is escaped too.
      if (step == Utf8Decoder::Step::Complete && !isControl(decoder.codePoint())) {
        out.append(bytes.substr(start, at - start));
      } else {
        for (std::size_t i = start; i < at; ++i) {
          appendEscaped(out, static_cast<std::uint8_t>(bytes[i]));
        }
      }
      continue;
    }
    ++at;
    // Without UTF-8, bytes from 0x80 also come this way and pass unchanged.
    if (lead < 0x20 || lead == 0x7F) {
      appendEscaped(out, lead);
    } else {
      out += static_cast<char>(lead);
    }
  }
  return out;
}

}  // namespace

// After a refusal `text` holds what was decoded before the offending character, so the status has
// to be looked at first.
DecodeStatus decodeUserText(std::string_view bytes, bool utf8, Text& text) {
  text.clear();
  Utf8Decoder decoder;
  for (std::size_t at = 0; at < bytes.size();) {
    // A run of printable ASCII and TABs stands for itself in either reading: copied whole.
    const std::size_t run = at;
    // Where char is signed, bytes from 0x80 are negative and fail the lower bound; where it is
    // unsigned, they fail the upper one. Either way they end the run.
    while (at < bytes.size() && (bytes[at] == '\t' || (bytes[at] >= 0x20 && bytes[at] < 0x7F))) {
      ++at;
    }
    text.append(bytes.data() + run, at - run);
    if (at == bytes.size()) break;
    const auto lead = static_cast<std::uint8_t>(bytes[at++]);
    char32_t character = lead;
    if (utf8 && lead >= 0x80) {
      Utf8Decoder::Step step = decoder.begin(lead);
      while (step == Utf8Decoder::Step::Pending && at < bytes.size()) {
        step = decoder.next(static_cast<std::uint8_t>(bytes[at++]));
      }
      if (step != Utf8Decoder::Step::Complete) return DecodeStatus::OutsideCharacterSet;
      character = decoder.codePoint();
    }
    // Must come before the control test, which would report a NUL as ControlCharacter.
    if (character == 0) return DecodeStatus::OutsideCharacterSet;  // a NUL cannot be typed either
    // Byte for byte, 128 and above are PC characters; only C0 and DEL are controls there.
    const bool control = utf8 ? isControl(character) : character < 0x20 || character == 0x7F;
    if (control && character != '\t') return DecodeStatus::ControlCharacter;
    const int code = utf8 ? codeOfCharacter(character) : static_cast<int>(character);
    if (code <= 0) return DecodeStatus::OutsideCharacterSet;
    // Codes above 127 may be negative as char, so visibleText reads them back through
    // std::uint8_t.
    text += static_cast<char>(code);
  }
  return DecodeStatus::Decoded;
}

std::string_view decodeStatusText(DecodeStatus status) {
  switch (status) {
    case DecodeStatus::Decoded:
      return "";
    case DecodeStatus::OutsideCharacterSet:
      return "a character outside the PC character set";
    case DecodeStatus::ControlCharacter:
      return "a control character (such as ESC or CR), which a listing cannot show";
  }
  return "not readable";
}

std::string visibleField(std::string_view bytes, bool utf8) {
  return visibleUpTo(bytes, utf8, settings::kQuotedFieldCharacters);
}

std::string visibleName(std::string_view name) {
  // With npos as the limit the cut is never reached.
  return visibleUpTo(name, true, std::string_view::npos);
}

std::string visibleText(std::string_view text, bool utf8) {
  if (!utf8) return visibleField(text, false);
  std::string bytes;
  for (const char c : text) {
    const auto code = static_cast<std::uint8_t>(c);
    if (code == '\t' || (code >= 32 && code < 127)) {
      bytes += c;  // a TAB kept by the decoding, and ASCII
    } else {
      // Four bytes hold the longest UTF-8 sequence. PC codes below 32 are characters too: code 27
      // becomes an arrow here instead of being escaped as ESC.
      char character[4];
      bytes.append(character,
                   static_cast<std::size_t>(appendUtf8(unicodeForCode(code), character)));
    }
  }
  return visibleField(bytes, true);
}

std::string lineMessage(std::string_view name, std::size_t line, std::string_view why) {
  return "kivron: " + std::string(name) + " line " + std::to_string(line) + ": " +
         std::string(why) + "\n";
}

std::string_view withoutByteOrderMark(std::string_view line) {
  constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
  // substr stops at the end of a line shorter than the mark, so no length check is needed.
  if (line.substr(0, kByteOrderMark.size()) == kByteOrderMark) {
    line.remove_prefix(kByteOrderMark.size());
  }
  return line;
}

bool equalsIgnoringCase(std::string_view text, std::string_view lowerCase) {
  if (text.size() != lowerCase.size()) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Only `text` is folded, and only A to Z: a capital in `lowerCase` could never match.
    const char c = text[i] >= 'A' && text[i] <= 'Z' ? static_cast<char>(text[i] + 32) : text[i];
    if (c != lowerCase[i]) return false;
  }
  return true;
}

}  // namespace kivron
