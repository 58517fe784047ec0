// The one typed failure of the program and the facts a report is made of: the run-time
// error numbers with their message table, and the failing-point address of every place in
// the program that can raise. Other rooms raise a FatalError and let it travel up to flow/;
// writing the report and ending the process belong to run_end.h.
#pragma once

#include <cstdint>
#include <string_view>

namespace kivron {

/// Run-time error numbers. Only the text is ever shown; the number keys the message table.
enum class ErrorNumber : std::uint16_t {
  IllegalFunctionCall = 5,
  Overflow = 6,
  OutOfMemory = 7,
  DivisionByZero = 11,
  TypeMismatch = 13,
  OutOfStringSpace = 14,
  StringFormulaTooComplex = 16,
  DeviceTimeout = 24,
  DeviceFault = 25,
  OutOfPaper = 27,
  DeviceIoError = 57,
  InputPastEndOfFile = 62,
  DeviceUnavailable = 68,
  PermissionDenied = 70,
  DiskNotReady = 71,
  DiskMediaError = 72,
  // Catalogue reads; these two have no number of their own in the table below 255.
  OutOfData = 4,
  SyntaxError = 2,
  UnprintableError = 255,
  // Consistency checks of the string space and the stack, reported like run-time errors
  // though they have no number of the range; nothing in this program raises them.
  StringSpaceCorrupt = 256,
  OutOfStackSpace = 257,
};

/// The message text of a run-time error number; a number without a text gives the text of
/// 255, "Unprintable error".
std::string_view messageText(int number);

/// The failing point of a report is a code segment, the same for the whole program, and an
/// offset fixed for each place that can raise. The report writes both as four hex digits.
inline constexpr std::uint16_t kCodeSegment = 0x1F3A;

/// One offset for each place in the program that can raise a run-time error.
enum class FailingPoint : std::uint16_t {
  LatitudeConversion = 0x0128,    // textToNumber of the latitude answer
  LatitudeStore = 0x0134,         // the latitude rounded into its float
  LongitudeConversion = 0x01A6,   // textToNumber of the longitude answer
  LongitudeStore = 0x01B2,        // the longitude rounded into its float
  LongitudeNormalise = 0x01C4,    // the longitude plus 360
  AnswerInput = 0x0052,           // the line editor reading a key of redirected input
  PrinterWrite = 0x0F1E,          // one byte sent to the printer
  PrinterClose = 0x0F62,          // the printer closed at the end of the run
  CatalogueText = 0x0A10,         // a text item of the catalogue
  CatalogueNumber = 0x0A3C,       // a number item of the catalogue
  CatalogueSeparator = 0x0A58,    // what follows an item of the catalogue
  EntryArithmetic = 0x0B7E,       // a store or a function in the look-angle steps
  ArcCosineDivision = 0x0C42,     // x / sqrt(1 - x^2) in the arc cosine
  HemisphereConversion = 0x0D06,  // textToNumber of the latitude text, again
};

/// The failure that ends a run: what went wrong and where. Raised by every room, caught and
/// reported once by the driver through run_end.h.
struct FatalError {
  ErrorNumber number;
  FailingPoint point;
};

/// The break key (Ctrl-C) read while a question waits for its answer. Raised by the line
/// input once its cursor stands at the end of the typed text; flow/ ends the run with the
/// break report.
struct BreakKey {};

/// Throws FatalError{number, point}. Never returns.
[[noreturn]] void raiseFatalError(ErrorNumber number, FailingPoint point);

}  // namespace kivron
