// Fuzz target: splitFields on arbitrary answer lines, for the one field and the two fields
// that the program's questions ask for. Besides crashes and undefined behaviour it checks the
// contract of line_input.h on every line:
//  - an accepted line gives exactly fieldCount fields, a refused one none;
//  - every field is a piece of the line, and the fields with the commas between them fit in
//    it;
//  - the first field is read alike whatever the count: one field accepted means the line
//    ended there (two fields: too few), two accepted means a comma followed the first (one
//    field: too many), and text after a closing quote is refused for both;
//  - accepted fields without a double quote, each put back in quotes and joined by commas,
//    split into the same fields again.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "console/line_input.h"
#include "tests/support/fuzz_check.h"

namespace kivron {
namespace {

void checkSplit(std::string_view line, int fieldCount, const SplitResult& result) {
  if (result.status != SplitStatus::Accepted) {
    CHECK(result.fields.empty());
    return;
  }
  CHECK(result.fields.size() == static_cast<std::size_t>(fieldCount));
  std::size_t total = static_cast<std::size_t>(fieldCount - 1);  // the separating commas
  bool quotable = true;
  for (const Text& field : result.fields) {
    CHECK(field.size() <= line.size());
    CHECK(line.find(field) != std::string_view::npos);
    total += field.size();
    if (field.find('"') != Text::npos) quotable = false;
  }
  CHECK(total <= line.size());
  if (!quotable) return;
  // Quoted fields are kept exactly as they are, blanks and commas included.
  std::string quoted;
  for (const Text& field : result.fields) {
    if (!quoted.empty()) quoted += ',';
    quoted += '"';
    quoted += field;
    quoted += '"';
  }
  const SplitResult again = splitFields(quoted, fieldCount);
  CHECK(again.status == SplitStatus::Accepted);
  CHECK(again.fields == result.fields);
}

void checkLine(std::string_view line) {
  const SplitResult one = splitFields(line, 1);
  const SplitResult two = splitFields(line, 2);
  checkSplit(line, 1, one);
  checkSplit(line, 2, two);
  CHECK(one.status != SplitStatus::TooFewFields);  // one field is never too few
  if (one.status == SplitStatus::Accepted) CHECK(two.status == SplitStatus::TooFewFields);
  if (two.status == SplitStatus::Accepted) CHECK(one.status == SplitStatus::TooManyFields);
  if (one.status == SplitStatus::TextAfterQuote) CHECK(two.status == SplitStatus::TextAfterQuote);
}

}  // namespace
}  // namespace kivron

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  kivron::checkLine(std::string_view(reinterpret_cast<const char*>(data), size));
  return 0;
}
