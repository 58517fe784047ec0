/*
 * Builds an SVG document by appending markup to the caller's string, with no state kept between
 * calls. The start tag comes first, then the elements in drawing order, since later ones cover
 * earlier ones, then the end tag. Numbers go through appendNumber; attribute strings, such as
 * paint returns, go in unescaped.
 */
#include "listing/svg_writer.h"

#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdint>

#include "floor/code_page.h"

namespace kivron::svg {
namespace {

// An empty list writes nothing; three points give "0,0 1,1 2,0".
void appendPoints(std::string& out, const std::vector<Point>& points) {
  for (std::size_t i = 0; i < points.size(); ++i) {
    if (i > 0) out += ' ';
    appendNumber(out, points[i].x);
    out += ',';
    appendNumber(out, points[i].y);
  }
}

}  // namespace

void appendNumber(std::string& out, double value) {
  // Rounding here sends ties away from zero: 20.25 becomes 202.5, 203, then 20.3. to_chars alone
  // would take that exact tie to the even digit, 20.2.
  double rounded = std::round(value * 10) / 10;
  // Not idle: -0.0 compares equal to 0, so -0.04, rounded to -0.0, loses its sign here.
  if (rounded == 0) rounded = 0;
  char digits[32];
  const std::to_chars_result result =
      std::to_chars(digits, digits + sizeof digits, rounded, std::chars_format::fixed, 1);
  char* end = result.ptr;
  // The format gives exactly one decimal, so a last '0' is the tenth: "100.0" loses two
  // characters, "279.4" none.
  if (end[-1] == '0') end -= 2;  // a whole number without its ".0"
  out.append(digits, end);
}

void appendText(std::string& out, std::string_view text) {
  for (const char c : text) {
    // The cast keeps codes from 0x80 up from turning negative where char is signed.
    const char32_t unicode = unicodeForCode(static_cast<std::uint8_t>(c));
    switch (unicode) {
      case U'&':
        out += "&amp;";
        break;
      case U'<':
        out += "&lt;";
        break;
      case U'>':
        out += "&gt;";
        break;
      default: {
        // Four bytes hold the longest UTF-8 sequence; the returned length tells how many to copy.
        char utf8[4];
        out.append(utf8, static_cast<std::size_t>(appendUtf8(unicode, utf8)));
      }
    }
  }
}

std::string paint(std::string_view fill, std::string_view outline, double width) {
  std::string attributes = "fill=\"";
  attributes += fill;
  attributes += '"';
  // Without an outline, `width` is ignored and no stroke is written.
  if (!outline.empty()) {
    attributes += " stroke=\"";
    attributes += outline;
    attributes += "\" stroke-width=\"";
    appendNumber(attributes, width);
    attributes += '"';
  }
  return attributes;
}

void appendDocumentStart(std::string& out, const Frame& frame) {
  out += "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\"?>\n";
  out += "<svg xmlns=\"http://www.w3.org/2000/svg\" version=\"1.1\" width=\"";
  appendNumber(out, frame.widthMillimetres);
  out += "mm\" height=\"";
  appendNumber(out, frame.heightMillimetres);
  // The viewBox maps user units onto the millimetres: 1000 units across 100 mm make one unit 0.1
  // mm.
  out += "mm\" viewBox=\"0 0 ";
  appendNumber(out, frame.width);
  out += ' ';
  appendNumber(out, frame.height);
  out += "\" font-family=\"";
  out += frame.fontFamily;
  out += "\" ";
  out += paint(frame.fill);
  out += ">\n";
}

void appendDocumentEnd(std::string& out) {
  out += "</svg>\n";
}

void appendTextElement(std::string& out, double x, double baseline, const TextStyle& style,
                       std::string_view content, bool pcText) {
  out += "<text x=\"";
  appendNumber(out, x);
  out += "\" y=\"";
  appendNumber(out, baseline);
  out += "\" font-size=\"";
  appendNumber(out, style.size);
  out += '"';
  // Start gets no attribute because it is SVG's initial value.
  if (style.anchor == Anchor::Middle) out += " text-anchor=\"middle\"";
  if (style.anchor == Anchor::End) out += " text-anchor=\"end\"";
  if (style.bold) out += " font-weight=\"bold\"";
  if (!style.fill.empty()) {
    out += " fill=\"";
    out += style.fill;
    out += '"';
  }
  out += '>';
  if (pcText) {
    appendText(out, content);
  } else {
    // Written raw, so an & or < in it must already be escaped.
    out += content;
  }
  out += "</text>\n";
}

void appendLine(std::string& out, Point a, Point b, std::string_view stroke, double width,
                std::string_view extra) {
  out += "<line x1=\"";
  appendNumber(out, a.x);
  out += "\" y1=\"";
  appendNumber(out, a.y);
  out += "\" x2=\"";
  appendNumber(out, b.x);
  out += "\" y2=\"";
  appendNumber(out, b.y);
  out += "\" stroke=\"";
  out += stroke;
  out += "\" stroke-width=\"";
  appendNumber(out, width);
  out += '"';
  // No blank is added here, so `extra` must begin with its own.
  out += extra;
  out += "/>\n";
}

void appendCircle(std::string& out, Point centre, double radius, std::string_view attributes) {
  out += "<circle cx=\"";
  appendNumber(out, centre.x);
  out += "\" cy=\"";
  appendNumber(out, centre.y);
  out += "\" r=\"";
  appendNumber(out, radius);
  out += "\" ";
  out += attributes;
  out += "/>\n";
}

void appendRect(std::string& out, Point corner, double width, double height,
                std::string_view attributes) {
  out += "<rect x=\"";
  appendNumber(out, corner.x);
  out += "\" y=\"";
  appendNumber(out, corner.y);
  out += "\" width=\"";
  appendNumber(out, width);
  out += "\" height=\"";
  appendNumber(out, height);
  out += "\" ";
  out += attributes;
  out += "/>\n";
}

// SVG joins the last point to the first, so the first need not be repeated.
void appendPolygon(std::string& out, const std::vector<Point>& points,
                   std::string_view attributes) {
  out += "<polygon points=\"";
  appendPoints(out, points);
  out += "\" ";
  out += attributes;
  out += "/>\n";
}

// SVG fills open lines too: unless `attributes` sets a fill, the one inherited from the frame
// applies.
void appendPolyline(std::string& out, std::string_view attributes,
                    const std::vector<Point>& points) {
  out += "<polyline ";
  out += attributes;
  out += " points=\"";
  appendPoints(out, points);
  out += "\"/>\n";
}

}  // namespace kivron::svg
