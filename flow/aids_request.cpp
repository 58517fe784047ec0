/*
 * Checks a date's fixed layout first, then its fields, and takes the current day from the system
 * clock.
 */
#include "flow/aids_request.h"

#include <ctime>

namespace kivron {
namespace {

// Reads `count` decimal digits at `position`; -1 when they are not all digits.
int digits(std::string_view text, std::size_t position, std::size_t count) {
  int value = 0;
  for (std::size_t i = position; i < position + count; ++i) {
    if (text[i] < '0' || text[i] > '9') return -1;
    value = value * 10 + (text[i] - '0');
  }
  return value;
}

}  // namespace

std::optional<CalendarDate> parseAidsDate(std::string_view text) {
  if (text.size() != 10 || text[4] != '-' || text[7] != '-') return std::nullopt;
  // The size test above keeps these reads in bounds; a field that is not all digits becomes -1,
  // left for isAidsDate to refuse.
  const CalendarDate date{digits(text, 0, 4), digits(text, 5, 2), digits(text, 8, 2)};
  if (!isAidsDate(date)) return std::nullopt;
  return date;
}

CalendarDate todayInUtc() {
  return calendarDateOf(static_cast<double>(std::time(nullptr)));
}

}  // namespace kivron
