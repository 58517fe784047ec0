// A small writer of SVG 1.1 into a string: the document's frame, lines of text and the few
// shapes the sky chart draws. Coordinates are written to a tenth of a user unit; texts of the
// PC character set become UTF-8 character data with the XML specials escaped. It knows
// nothing of what it draws.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kivron::svg {

struct Point {
  double x = 0;
  double y = 0;
};

enum class Anchor { Start, Middle, End };

/// How a line of text is set. An empty fill leaves the text the document's own.
struct TextStyle {
  double size = 0;
  Anchor anchor = Anchor::Start;
  bool bold = false;
  std::string_view fill;
};

/// The outermost element's frame: the page in millimetres, the user space laid over it, the
/// font family and the fill that every element takes unless it says otherwise.
struct Frame {
  double widthMillimetres = 0;
  double heightMillimetres = 0;
  double width = 0;   // user units
  double height = 0;  // user units
  std::string_view fontFamily;
  std::string_view fill;
};

/// A coordinate or length, with one decimal unless it is whole; never "-0", so the bytes do
/// not depend on the sign of a rounding error.
void appendNumber(std::string& out, double value);

/// A PC-character-set text as UTF-8 character data, with the XML specials escaped.
void appendText(std::string& out, std::string_view text);

/// The presentation attributes of a filled shape, with an outline when `outline` is given.
std::string paint(std::string_view fill, std::string_view outline = {}, double width = 0);

/// The XML declaration and the start tag of the outermost element, ending its line.
void appendDocumentStart(std::string& out, const Frame& frame);

/// The end tag of the outermost element.
void appendDocumentEnd(std::string& out);

/// One line of text with its baseline at `baseline`; `content` is ASCII or UTF-8 or, with
/// `pcText`, a PC-character-set text.
void appendTextElement(std::string& out, double x, double baseline, const TextStyle& style,
                       std::string_view content, bool pcText = false);

/// A line from `a` to `b`; `extra` (attributes, each after a blank) is written as it stands.
void appendLine(std::string& out, Point a, Point b, std::string_view stroke, double width,
                std::string_view extra = {});

void appendCircle(std::string& out, Point centre, double radius, std::string_view attributes);

void appendRect(std::string& out, Point corner, double width, double height,
                std::string_view attributes);

void appendPolygon(std::string& out, const std::vector<Point>& points, std::string_view attributes);

/// An open line through `points`, its attributes before them.
void appendPolyline(std::string& out, std::string_view attributes,
                    const std::vector<Point>& points);

}  // namespace kivron::svg
