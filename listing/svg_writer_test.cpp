/*
 * Checks the writer by comparing exact output bytes, first for numbers, then for escaped text,
 * then for whole elements appended to one string. A change of attribute order, spacing or line
 * ends therefore fails here even if the picture would look the same.
 */
#include "listing/svg_writer.h"

#include <gtest/gtest.h>

#include <string>

namespace kivron::svg {
namespace {

TEST(SvgWriter, NumbersToATenthWithoutATrailingZeroOrANegativeZero) {
  const struct {
    double value;
    const char* text;
  } cases[] = {
      {0, "0"},          {-0.0, "0"},     {-0.04, "0"},     {0.05, "0.1"},
      {12.34, "12.3"},   {12.36, "12.4"}, {-3.25, "-3.3"},  {2794, "2794"},
      {1399.96, "1400"}, {-100, "-100"},  {279.4, "279.4"}, {1e-9, "0"},
  };
  // The string is new for each case because appendNumber adds to what is there; the trace names
  // the case that failed.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    std::string out;
    appendNumber(out, c.value);
    EXPECT_EQ(out, c.text);
  }
}

TEST(SvgWriter, PcTextAsEscapedUtf8) {
  std::string out;
  // One input byte can become several: 0x9A turns into C3 9C, and 0xF8 into C2 B0.
  appendText(out, "A<B>&C \x9A\xF8");  // the PC set's U with diaeresis and degree sign
  EXPECT_EQ(out, "A&lt;B&gt;&amp;C \xC3\x9C\xC2\xB0");
}

TEST(SvgWriter, ElementsAsTheyAreWritten) {
  std::string out;
  appendTextElement(out, 10, 20.25, {28, Anchor::End, true, "#555555"}, "AZ");
  // The empty fill must leave out the attribute, and 0x9A is converted only because `pcText` is
  // true.
  appendTextElement(out, 1, 2, {16, Anchor::Middle, false, {}}, "M\x9A", true);
  appendLine(out, {0, 0}, {1.5, -2}, "#000", 2, " id=\"l\"");
  appendCircle(out, {5, 5}, 9, paint("#111", "#fff", 2));
  appendPolygon(out, {{0, 0}, {1, 1}, {2, 0}}, paint("#222"));
  appendPolyline(out, "id=\"arc\"", {{0, 0}, {3.3, 4.4}});
  EXPECT_EQ(out,
            "<text x=\"10\" y=\"20.3\" font-size=\"28\" text-anchor=\"end\" font-weight=\"bold\" "
            "fill=\"#555555\">AZ</text>\n"
            "<text x=\"1\" y=\"2\" font-size=\"16\" text-anchor=\"middle\">M\xC3\x9C</text>\n"
            "<line x1=\"0\" y1=\"0\" x2=\"1.5\" y2=\"-2\" stroke=\"#000\" stroke-width=\"2\" "
            "id=\"l\"/>\n"
            "<circle cx=\"5\" cy=\"5\" r=\"9\" fill=\"#111\" stroke=\"#fff\" stroke-width=\"2\"/>\n"
            "<polygon points=\"0,0 1,1 2,0\" fill=\"#222\"/>\n"
            "<polyline id=\"arc\" points=\"0,0 3.3,4.4\"/>\n");
}

}  // namespace
}  // namespace kivron::svg
