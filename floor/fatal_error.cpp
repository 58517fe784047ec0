/*
 * Turns a run-time error number into its message, and throws the failure that carries such a
 * number. The two halves meet only in that number: raiseFatalError looks up no text, so a catcher
 * that wants one converts the scoped enum to int and asks messageText.
 */
#include "floor/fatal_error.h"

namespace kivron {
namespace {

struct Message {
  int number;
  std::string_view text;
};

// The message table. Numbers without a text here are reported as "Unprintable error".
constexpr Message kMessages[] = {
    {2, "Syntax error"},
    {4, "Out of DATA"},
    {5, "Illegal function call"},
    {6, "Overflow"},
    {7, "Out of memory"},
    {9, "Subscript out of range"},
    {10, "Duplicate definition"},
    {11, "Division by zero"},
    {13, "Type mismatch"},
    {14, "Out of string space"},
    {16, "String formula too complex"},
    {24, "Device timeout"},
    {25, "Device fault"},
    {27, "Out of paper"},
    {51, "Internal error"},
    {52, "Bad file name or number"},
    {53, "File not found"},
    {54, "Bad file mode"},
    {55, "File already open"},
    {57, "Device I/O error"},
    {58, "File already exists"},
    {59, "Bad record length"},
    {61, "Disk full"},
    {62, "Input past end of file"},
    {63, "Bad record number"},
    {64, "Bad file name"},
    {67, "Too many files"},
    {68, "Device unavailable"},
    {69, "Communication-buffer overflow"},
    {70, "Permission denied"},
    {71, "Disk not ready"},
    {72, "Disk-media error"},
    {73, "Advanced feature unavailable"},
    {74, "Rename across disks"},
    {75, "Path/File access error"},
    {76, "Path not found"},
    {255, "Unprintable error"},
    {256, "String space corrupt"},
    {257, "Out of stack space"},
};

}  // namespace

// The returned view points at a string literal, so it stays valid for the whole run.
std::string_view messageText(int number) {
  for (const Message& m : kMessages) {
    if (m.number == number) return m.text;
  }
  // 60, for instance, matches no entry and ends here; 255 gives the same words from the table, so
  // the text alone can't tell the two apart.
  return "Unprintable error";
}

void raiseFatalError(ErrorNumber number, FailingPoint point) {
  throw FatalError{number, point};
}

}  // namespace kivron
