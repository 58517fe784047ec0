/*
 * Checks both halves of the failure module: the text found for a number, and the two fields a
 * thrown failure brings to its catcher.
 */
#include "floor/fatal_error.h"

#include <gtest/gtest.h>

namespace kivron {
namespace {

TEST(FatalError, MessageTableGivesEachTextAndUnprintableErrorForTheRest) {
  struct Case {
    // A plain int, so that numbers without an enumerator can be asked too: 3 and 60 fall in gaps
    // of the table, 1 lies before its first entry and 254 just below 255.
    int number;
    const char* text;
  };
  const Case cases[] = {
      {2, "Syntax error"},
      {4, "Out of DATA"},
      {5, "Illegal function call"},
      {6, "Overflow"},
      {11, "Division by zero"},
      {13, "Type mismatch"},
      {14, "Out of string space"},
      {16, "String formula too complex"},
      {24, "Device timeout"},
      {25, "Device fault"},
      {27, "Out of paper"},
      {57, "Device I/O error"},
      {62, "Input past end of file"},
      {68, "Device unavailable"},
      {70, "Permission denied"},
      {71, "Disk not ready"},
      {72, "Disk-media error"},
      {75, "Path/File access error"},
      {255, "Unprintable error"},
      {static_cast<int>(ErrorNumber::StringSpaceCorrupt), "String space corrupt"},
      {static_cast<int>(ErrorNumber::OutOfStackSpace), "Out of stack space"},
      // Numbers without a text of their own.
      {1, "Unprintable error"},
      {3, "Unprintable error"},
      {60, "Unprintable error"},
      {254, "Unprintable error"},
  };
  for (const Case& c : cases) {
    // Compares characters, not addresses, since the left side is a string_view.
    EXPECT_EQ(messageText(c.number), c.text) << "number " << c.number;
  }
}

TEST(FatalError, RaiseCarriesTheNumberAndThePlace) {
  try {
    raiseFatalError(ErrorNumber::OutOfPaper, FailingPoint::PrinterWrite);
    // Reached only if the call comes back without throwing.
    FAIL() << "raiseFatalError returned";
  } catch (const FatalError& error) {
    EXPECT_EQ(error.number, ErrorNumber::OutOfPaper);
    EXPECT_EQ(error.point, FailingPoint::PrinterWrite);
  }
}

}  // namespace
}  // namespace kivron
