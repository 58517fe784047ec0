// Fuzz target: textToNumber on arbitrary bytes. Besides crashes and undefined behaviour it
// checks the contract of text_to_number.h on every input: an Ok reading is a finite double,
// a failed one holds 0, a reading without digits is 0, `length` stays within the text, the
// `length` characters it took read as the same number on their own, and a blank put in
// front is simply one more leading blank.
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "floor/text_to_number.h"
#include "tests/support/fuzz_check.h"

namespace kivron {
namespace {

// Two readings agree when they have the same outcome and the same double, bit for bit (so
// that -0 and +0 are told apart).
bool sameNumber(const NumberReading& a, const NumberReading& b) {
  return a.status == b.status && a.hasDigits == b.hasDigits &&
         std::bit_cast<std::uint64_t>(a.value) == std::bit_cast<std::uint64_t>(b.value);
}

void checkReading(std::string_view text) {
  const NumberReading reading = textToNumber(text);
  CHECK(reading.length <= text.size());
  if (reading.status == NumberStatus::Ok) {
    CHECK(std::isfinite(reading.value));
    if (!reading.hasDigits) CHECK(reading.value == 0.0);
  } else {
    CHECK(reading.status == NumberStatus::Overflow || reading.status == NumberStatus::TypeMismatch);
    CHECK(reading.value == 0.0);
  }
  // The character that ended the number is not part of it, so the characters taken hold the
  // whole number.
  const NumberReading taken = textToNumber(text.substr(0, reading.length));
  CHECK(sameNumber(taken, reading));
  CHECK(taken.length == reading.length);
  if (reading.hasDigits) {
    std::string blankFirst = " ";
    blankFirst.append(text);
    const NumberReading shifted = textToNumber(blankFirst);
    CHECK(sameNumber(shifted, reading));
    CHECK(shifted.length == reading.length + 1);
  }
}

}  // namespace
}  // namespace kivron

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  kivron::checkReading(std::string_view(reinterpret_cast<const char*>(data), size));
  return 0;
}
