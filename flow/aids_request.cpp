#include "flow/aids_request.h"

#include <ctime>

namespace kivron {
namespace {

constexpr std::string_view kAidsOption = "--aids";
constexpr std::string_view kDateOption = "--date";
constexpr std::string_view kDateOptionWithValue = "--date=";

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
  const CalendarDate date{digits(text, 0, 4), digits(text, 5, 2), digits(text, 8, 2)};
  if (!isAidsDate(date)) return std::nullopt;
  return date;
}

CalendarDate todayInUtc() {
  return calendarDateOf(static_cast<double>(std::time(nullptr)));
}

std::optional<AidsRequest> readAidsOptions(int argc, const char* const* argv,
                                           const CalendarDate& today) {
  AidsRequest request;
  request.date = today;
  bool dateGiven = false;
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument = argv[i];
    std::optional<std::string_view> dateText;
    if (argument == kAidsOption) {
      if (request.wanted) return std::nullopt;
      request.wanted = true;
    } else if (argument == kDateOption) {
      if (i + 1 >= argc) return std::nullopt;
      dateText = argv[++i];
    } else if (argument.rfind(kDateOptionWithValue, 0) == 0) {
      dateText = argument.substr(kDateOptionWithValue.size());
    } else {
      return std::nullopt;
    }
    if (dateText) {
      const std::optional<CalendarDate> date = parseAidsDate(*dateText);
      if (!date || dateGiven) return std::nullopt;
      request.date = *date;
      dateGiven = true;
    }
  }
  if (dateGiven && !request.wanted) return std::nullopt;
  return request;
}

}  // namespace kivron
