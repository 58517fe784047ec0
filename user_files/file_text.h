// Bytes of a user's value (an option, a line of a file) as a text of the PC character set, and
// the forms the messages about them take.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "floor/text.h"

namespace kivron {

enum class DecodeStatus {
  Decoded,
  OutsideCharacterSet,  // not UTF-8, or a character the PC set lacks, or a NUL
  ControlCharacter,     // a control character other than TAB (ESC, CR, DEL, C1 controls)
};

/// Turns the bytes of a value into a text of the PC character set: under a UTF-8 locale each
/// character into its PC code (the primes U+2032 and U+2033 into ' and ", as typed after
/// minutes and seconds), otherwise byte for byte. A control character is refused rather than
/// taken, so that no escape sequence reaches the listing through a value.
DecodeStatus decodeUserText(std::string_view bytes, bool utf8, Text& text);

/// decodeUserText's result as a few words for a message ("" for Decoded).
std::string_view decodeStatusText(DecodeStatus status);

/// `bytes` (a value as given) as a message shows it: every control byte, and under UTF-8
/// every byte that is not part of a character, written as \xNN, and cut after
/// settings::kQuotedFieldCharacters characters with "..." after it.
std::string visibleField(std::string_view bytes, bool utf8);

/// A file's name as a message shows it: as visibleField shows a field under UTF-8, but whole,
/// so that a long path still names its file.
std::string visibleName(std::string_view name);

/// `text` (PC character set) as a message shows it: under UTF-8 each code as its character,
/// otherwise byte for byte, then as visibleField shows it.
std::string visibleText(std::string_view text, bool utf8);

/// The message about line `line` (from 1) of the file `name` names: "kivron: NAME line N:
/// why", with its line end.
std::string lineMessage(std::string_view name, std::size_t line, std::string_view why);

/// `line` without the UTF-8 byte order mark that some programs put before a file's first
/// line.
std::string_view withoutByteOrderMark(std::string_view line);

/// True when `text`, without case, is `lowerCase` (which is ASCII lower case).
bool equalsIgnoringCase(std::string_view text, std::string_view lowerCase);

}  // namespace kivron
