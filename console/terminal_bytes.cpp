#include "console/terminal_bytes.h"

#include "console/code_page.h"

namespace kivron {

void GlyphEncoder::append(std::string& out, std::uint8_t code) const {
  if (utf8) {
    char bytes[4];
    const int n = appendUtf8(unicodeForCode(code), bytes);
    out.append(bytes, static_cast<std::size_t>(n));
  } else if (codeset) {
    const std::uint8_t byte = codeset->byteFor(code);
    out += byte != 0 ? static_cast<char>(byte) : '?';
  } else if (code < 32 || (code >= 127 && code < 160)) {
    out += '?';
  } else {
    out += static_cast<char>(code);
  }
}

void Utf8TextSink::write(std::string_view bytes) {
  // Most text is ASCII: one pass that asks nothing of the locale.
  unsigned char high = 0;
  for (const char c : bytes) high |= static_cast<unsigned char>(c);
  if ((high & 0x80) != 0 && utf8_ == Answer::NotAsked) {
    utf8_ = utf8Locale_() ? Answer::Utf8 : Answer::Other;
  }
  if ((high & 0x80) == 0 || utf8_ != Answer::Utf8) {
    out_.write(bytes);
    return;
  }
  encoded_.clear();
  appendUtf8Text(encoded_, bytes);
  out_.write(encoded_);
}

void appendColumnStep(std::string& out, int step) {
  if (step == -1) {
    out += '\b';
    return;
  }
  out += "\x1b[";
  if (step < -1 || step > 1) out += std::to_string(step < 0 ? -step : step);
  out += step < 0 ? 'D' : 'C';
}

void appendPosition(std::string& out, int row, int column) {
  out += "\x1b[";
  out += std::to_string(row);
  out += ';';
  out += std::to_string(column);
  out += 'H';
}

}  // namespace kivron
