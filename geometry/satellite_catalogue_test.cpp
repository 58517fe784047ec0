/*
 * Checks that a catalogue reader hands out labels and longitudes in stored order, first on the
 * built-in catalogue and then on small texts made for one rule each. The expected entries stand in
 * one table, which the early tests compare with whole entries, stored texts and single items. The
 * middle tests run two sources of the same catalogue side by side, one ready-cut and one cut while
 * reading, and ask for equal results. The last part is a table of texts with the reads to make on
 * them, played by a single loop. Reads only move forward, so their order within a test matters.
 */
#include "geometry/satellite_catalogue.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

namespace kivron {
namespace {

// One expected entry, split into its two items. The array below takes its size from
// kCatalogueEntryCount: a row too many does not compile, while a row too few leaves a last entry
// with a null label and longitude 0.
struct StoredEntry {
  const char* label;
  float longitude;  // the float nearest to the value written
};

// The catalogue in walking order, as the reader must deliver it.
const StoredEntry kCatalogue[kCatalogueEntryCount] = {
    {"Alignment Point", 180.0f}, {"INTELSAT IV-FB", 1.0f},   {"INTELSAT IVA-F2", 4.0f},
    {"TELECOM F2", 5.0f},        {"TELECOM F1", 8.0f},       {"GORIZONT 4", 14.0f},
    {"GORIZONT 7", 14.0f},       {"MARISAT F1", 14.0f},      {"INTELSAT V", 16.5f},
    {"INTELSAT V-F6", 18.5f},    {"INTELSAT IVA-F4", 21.5f}, {"MARECS 2", 23.0f},
    {"INTELSAT VA F10", 24.5f},  {"RADUGA 7", 25.0f},        {"MARECS A", 26.0f},
    {"INTELSAT VA F11", 27.5f},  {"INTELSAT IVA-F1", 31.0f}, {"INTELSAT V-F4", 34.5f},
    {"TDRS A", 41.0f},           {"FINANSAT II", 48.0f},     {"INTELSAT IV-F1", 50.0f},
    {"INTELSAT V-F8", 53.0f},    {"SPACENET II", 69.0f},     {"SATCOM IIR", 72.0f},
    {"GALAXY II", 74.0f},        {"GE K-2 (KU)", 81.0f},     {"SATCOM IV", 82.0f},
    {"GE K-1 (KU)", 85.0f},      {"TELSTAR 302", 85.0f},     {"SPACENET 3", 87.0f},
    {"SBS-4 (KU)", 91.0f},       {"*GALAXY III", 93.5f},     {"SBS-3 (KU)", 95.0f},
    {"TELSTAR 301", 96.0f},      {"*GALAXY IV (KU)", 99.0f}, {"SPACENET 4", 101.0f},
    {"SBS-6 (KU)", 99.0f},       {"GSTAR 1 (KU)", 103.0f},   {"GSTAR 2 (KU)", 105.0f},
    {"ANIK D1", 104.5f},         {"ANIK C-1 (KU)", 107.3f},  {"ANIK D2", 110.5f},
    {"MORELOS F1", 113.5f},      {"MORELOS F2", 116.5f},     {"SPACENET 1", 120.0f},
    {"TELSTAR 303", 123.0f},     {"GALAXY 5", 125.0f},       {"ASC 1", 128.0f},
    {"SATCOM C-3", 131.0f},      {"GALAXY I", 133.0f},       {"SATCOM C-4", 135.0f},
    {"SATCOM C-1", 137.0f},      {"AURORA 1", 143.0f},       {"INTELSAT IVA-F6", 181.0f},
    {"INTELSAT IVA-F3", 186.0f}, {"RADUGA", 274.0f},         {"PALAPA A1", 279.0f},
    {"PALAPA A2", 283.0f},       {"INTELSAT V-F7", 297.0f},  {"INTELSAT V-F5", 300.0f},
    {"INTELSAT V-F7", 303.0f},   {"GORIZONT 1", 307.0f},     {"ECS-1", 347.0f},
    {"ECS-2", 350.0f},           {"NOMORE", 360.0f},
};

// The blanks a stored entry text starts with: two up to entry 44, one from entry 45 on, and
// one before the star of entries 32 and 35.
std::size_t storedLeadingBlanks(std::size_t entryNumber) {
  // This test comes first because 32 and 35 are also at most 44 and would otherwise get two
  // blanks. Entry 32 is thus one blank and "*GALAXY III, 93.5", entry 1 two blanks and "Alignment
  // Point, 180.0".
  if (entryNumber == 32 || entryNumber == 35) return 1;
  return entryNumber <= 44 ? 2 : 1;
}

TEST(CatalogueReader, DeliversTheWholeCatalogueInStoredOrder) {
  CatalogueReader reader;
  for (std::size_t i = 0; i < kCatalogueEntryCount; ++i) {
    SCOPED_TRACE("entry " + std::to_string(i + 1));
    const CatalogueEntry entry = reader.readEntry();
    EXPECT_EQ(entry.label, kCatalogue[i].label);
    // Compared exactly, without a tolerance: both sides must be the float nearest to the written
    // decimal, and a neighbouring float would mean a wrong conversion.
    EXPECT_EQ(entry.longitude, kCatalogue[i].longitude);
  }
}

TEST(CatalogueText, EachEntryIsBlanksLabelCommaBlankLongitudeWithOneDecimal) {
  const auto texts = satelliteCatalogue();
  // Ends the test on a wrong size, since the loop indexes the texts up to kCatalogueEntryCount.
  ASSERT_EQ(texts.size(), kCatalogueEntryCount);
  for (std::size_t i = 0; i < kCatalogueEntryCount; ++i) {
    SCOPED_TRACE("entry " + std::to_string(i + 1));
    char longitude[16];
    // One decimal gives back the stored form: 16.5 prints as "16.5", 180 as "180.0", and the float
    // of 107.3 as "107.3" although it is slightly larger.
    std::snprintf(longitude, sizeof longitude, "%.1f", kCatalogue[i].longitude);
    const std::string expected =
        std::string(storedLeadingBlanks(i + 1), ' ') + kCatalogue[i].label + ", " + longitude;
    EXPECT_EQ(texts[i], expected);
  }
}

// Takes the first entry item by item instead of through readEntry: the text read must stop at the
// comma and leave the reader at the longitude for the number read.
TEST(CatalogueReader, FirstItemsAreTheAlignmentPointWithoutItsLeadingBlanks) {
  CatalogueReader reader;
  EXPECT_EQ(reader.readText(), "Alignment Point");
  EXPECT_EQ(reader.readNumber(), 180.0f);
}

// The sentinel test compares the label with "NOMORE" exactly: a reader that kept the stored
// blank before it would never stop the pass, and the pass would run into "Out of DATA".
TEST(CatalogueReader, StarredLabelsAndTheSentinelHaveNoLeadingBlank) {
  CatalogueReader reader;
  std::vector<CatalogueEntry> entries;
  // The vector counts from 0 and the entries from 1, so entries[31] is entry 32, entries[34] is
  // entry 35 and entries[64] is the sentinel.
  for (std::size_t i = 0; i < kCatalogueEntryCount; ++i) entries.push_back(reader.readEntry());
  EXPECT_EQ(entries[31].label, "*GALAXY III");
  EXPECT_EQ(entries[34].label, "*GALAXY IV (KU)");
  EXPECT_EQ(entries[64].label, "NOMORE");
  EXPECT_EQ(entries[64].label.size(), 6u);
  for (const CatalogueEntry& entry : entries) {
    SCOPED_TRACE(entry.label);
    // An ASSERT, because front() and back() are undefined on an empty string.
    ASSERT_FALSE(entry.label.empty());
    EXPECT_NE(entry.label.front(), ' ');
    EXPECT_NE(entry.label.back(), ' ');
    // The longest stored labels, such as "Alignment Point", have 15 characters, so a label that
    // also took in its comma would exceed the limit.
    EXPECT_LE(entry.label.size(), 15u);
  }
}

// 107.3 is the one catalogue longitude that is not exact in a float: it must be the float
// nearest to 107.3, 107.3000030517578125, not the double.
TEST(CatalogueReader, LongitudeOfEntry41IsTheFloatOf107Point3) {
  CatalogueReader reader;
  // Forty reads whose results are dropped bring the reader to entry 41.
  for (int i = 1; i < 41; ++i) reader.readEntry();
  const CatalogueEntry entry = reader.readEntry();
  EXPECT_EQ(entry.label, "ANIK C-1 (KU)");
  EXPECT_EQ(entry.longitude, 107.3f);
  // Widening a float to double changes nothing, so this compares the exact value held. The next
  // line would fail for a value that had never been rounded to float.
  EXPECT_EQ(static_cast<double>(entry.longitude), 107.3000030517578125);
  EXPECT_NE(static_cast<double>(entry.longitude), 107.3);
}

TEST(CatalogueReader, ItemAfterTheSentinelLongitudeIsOutOfData) {
  for (const bool asText : {true, false}) {
    SCOPED_TRACE(asText ? "131st item read as text" : "131st item read as number");
    CatalogueReader reader;
    // 65 entries of two items make 130. Odd items are labels and even ones longitudes, so item 129
    // is "NOMORE" and item 130 its 360. Reading each by its own kind leaves the reader just past
    // the last item, where both kinds of read must fail.
    for (int item = 1; item <= 130; ++item) {
      if (item % 2 == 1) {
        reader.readText();
      } else {
        reader.readNumber();
      }
    }
    try {
      if (asText) {
        reader.readText();
      } else {
        reader.readNumber();
      }
      // Reached only when the read returned. It records a failure and goes on without throwing, so
      // the handler below is not entered.
      ADD_FAILURE() << "no failure";
    } catch (const FatalError& failure) {
      EXPECT_EQ(failure.number, ErrorNumber::OutOfData);
      // The error number is the same for both kinds of read; only the point tells which of them
      // failed.
      EXPECT_EQ(failure.point,
                asText ? FailingPoint::CatalogueText : FailingPoint::CatalogueNumber);
    }
  }
}

TEST(CutCatalogue, EntriesCutAtCompileTimeAreThoseTheReaderCutsFromTheTexts) {
  // The texts are passed explicitly to get a reader that cuts them as it goes. A default-built
  // reader may hand out the ready-cut entries, which would then be compared with themselves.
  CatalogueReader fromTexts{std::span<const std::string_view>(satelliteCatalogue())};
  const auto cut = cutCatalogue();
  for (std::size_t i = 0; i < kCatalogueEntryCount; ++i) {
    SCOPED_TRACE("entry " + std::to_string(i + 1));
    const CatalogueEntry entry = fromTexts.readEntry();
    EXPECT_EQ(cut[i].label, entry.label);
    // Bits are compared instead of values because == would take 0 and -0 as equal.
    EXPECT_EQ(std::bit_cast<std::uint32_t>(cut[i].longitude),
              std::bit_cast<std::uint32_t>(entry.longitude));
  }
}

// The built-in reader hands out ready-cut entries only from the start of an entry text;
// every other order of reads must meet the same items and the same failures as a reader
// that cuts the same texts as it goes.
TEST(CatalogueReader, BuiltInReaderMisusedFailsAsTheCuttingReaderDoes) {
  enum Step { Entry, Label, Number };
  struct Case {
    const char* name;
    std::vector<Step> steps;  // repeated until a read fails, at most 200 reads
  };
  // An entry takes two items, so "two labels, then an entry" takes four items in three reads: 32
  // rounds use 128 of the 130 items, two more labels use the rest, and read 99 finds no data. In
  // "a label, then entries" the first entry takes "180.0" as its label and then meets "INTELSAT
  // IV-FB" where a number is due.
  const Case cases[] = {
      {"entries past the sentinel", {Entry}},
      {"a label, then entries", {Label, Entry, Entry}},
      {"a number first", {Number, Entry}},
      {"two labels, then an entry", {Label, Label, Entry}},
      {"an entry, then a label and a number", {Entry, Label, Number}},
  };
  // Turns the outcome of a read, value or failure, into one string, so a single equality compares
  // both readers. Entry 1 becomes "Alignment Point / 180.000000"; a failure becomes its error
  // number and its point.
  auto read = [](CatalogueReader& reader, Step step) -> std::string {
    try {
      switch (step) {
        case Entry: {
          const CatalogueEntry entry = reader.readEntry();
          return entry.label + " / " + std::to_string(entry.longitude);
        }
        case Label:
          return reader.readText();
        case Number:
          return std::to_string(reader.readNumber());
      }
    } catch (const FatalError& failure) {
      return "failure " + std::to_string(static_cast<int>(failure.number)) + " at " +
             std::to_string(static_cast<int>(failure.point));
    }
    // The three steps return inside the switch; this gives the lambda a result on the path after
    // it.
    return "";
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CatalogueReader builtIn;
    CatalogueReader cutting{std::span<const std::string_view>(satelliteCatalogue())};
    bool failed = false;
    // The bound ends the loop even if no read fails, and the check after the loop then reports the
    // case.
    for (int i = 0; i < 200 && !failed; ++i) {
      SCOPED_TRACE("read " + std::to_string(i + 1));
      const Step step = c.steps[static_cast<std::size_t>(i) % c.steps.size()];
      // The cutting reader sets the expectation. Both readers take the same step in each round,
      // which keeps them at the same item.
      const std::string expected = read(cutting, step);
      EXPECT_EQ(read(builtIn, step), expected);
      // The first failure ends the case, so neither reader is used after it. No catalogue label
      // starts with this word.
      failed = expected.starts_with("failure");
    }
    EXPECT_TRUE(failed) << "the reads never reached a failure";
  }
}

// One read of a case and what it must give: a text, a number or a failure.
struct Read {
  // Chooses between readText and readNumber, for an expected failure too, since an item can be
  // good as text and fail as a number.
  enum Kind { Text, Number } kind;
  std::string text;
  float number = 0.0f;
  // When this is set, the text and number above are not compared.
  std::optional<FatalError> failure;
};

Read text(std::string item) {
  return {Read::Text, std::move(item), 0.0f, std::nullopt};
}
Read number(float item) {
  return {Read::Number, "", item, std::nullopt};
}
Read textFails(ErrorNumber error, FailingPoint point) {
  return {Read::Text, "", 0.0f, FatalError{error, point}};
}
Read numberFails(ErrorNumber error, FailingPoint point) {
  return {Read::Number, "", 0.0f, FatalError{error, point}};
}

// The views point into string literals, which live as long as the program, so the table may keep
// them.
struct ReaderCase {
  const char* name;
  std::vector<std::string_view> entryTexts;
  std::vector<Read> reads;  // a failing read is the last of its case
};

constexpr ErrorNumber kSyntax = ErrorNumber::SyntaxError;
// The syntax errors in the table are all reported at this point, even where a label stands in
// place of a number.
constexpr FailingPoint kSeparator = FailingPoint::CatalogueSeparator;

// The end of a text ends an item as a comma does, so " A" and " 1.5" form one entry. A comma at
// the end adds an empty item: " A," gives "A" and then 0 before the next text's "B". An unclosed
// quote takes the comma with it, so its label is "OPEN, 1.0" and the next item comes from the next
// text. 1E39 fits a double but exceeds the largest float, about 3.4E38, hence Overflow.
const ReaderCase kReaderCases[] = {
    // Cutting labels.
    {"blanks before the comma are trimmed",
     {"  SBS-4 (KU)   , 91.0"},
     {text("SBS-4 (KU)"), number(91.0f)}},
    {"only spaces are trimmed, not a TAB", {"ABC \t , 1.0"}, {text("ABC \t"), number(1.0f)}},
    {"TAB and LF before an item are skipped", {"\t\n ABC,\n\t2.5"}, {text("ABC"), number(2.5f)}},
    {"a quoted label keeps its blanks and its comma",
     {"  \"  GALAXY, III  \" , 93.5"},
     {text("  GALAXY, III  "), number(93.5f)}},
    {"a quoted label without closing quote runs to the end of its text",
     {" \"OPEN, 1.0", " NEXT, 2.0"},
     {text("OPEN, 1.0"), text("NEXT"), number(2.0f)}},
    {"an empty quoted label", {"\"\", 3.0"}, {text(""), number(3.0f)}},
    {"a number read as text is its characters", {" 180.0, 5"}, {text("180.0"), number(5.0f)}},
    {"letters are delivered in the case stored",
     {" Alignment Point, 1"},
     {text("Alignment Point"), number(1.0f)}},
    // The item stream.
    {"several entries in one text",
     {" A, 1.5, B, 2.5"},
     {text("A"), number(1.5f), text("B"), number(2.5f),
      textFails(ErrorNumber::OutOfData, FailingPoint::CatalogueText)}},
    {"an entry spread over two texts", {" A", " 1.5"}, {text("A"), number(1.5f)}},
    {"an empty item after a trailing comma",
     {" A,", " B, 1"},
     {text("A"), number(0.0f), text("B"), number(1.0f)}},
    {"a blank entry text gives an empty item", {"   ", " 7"}, {text(""), number(7.0f)}},
    {"an empty catalogue is out of data at once",
     {},
     {numberFails(ErrorNumber::OutOfData, FailingPoint::CatalogueNumber)}},
    // Numbers, through the same conversion as a typed answer.
    {"blanks inside a number are ignored", {" A, 1 000"}, {text("A"), number(1000.0f)}},
    {"exponent and type mark",
     {" A, 4E1#, 40%, &H10"},
     {text("A"), number(40.0f), number(40.0f), number(16.0f)}},
    {"a number item is rounded to the nearest float", {" A, 0.1"}, {text("A"), number(0.1f)}},
    {"a too large double is Overflow",
     {" A, 1E400"},
     {text("A"), numberFails(ErrorNumber::Overflow, FailingPoint::CatalogueNumber)}},
    {"a double too large for a float is Overflow",
     {" A, 1E39"},
     {text("A"), numberFails(ErrorNumber::Overflow, FailingPoint::CatalogueNumber)}},
    {"a type mark the number does not meet is Type mismatch",
     {" A, 1.5%"},
     {text("A"), numberFails(ErrorNumber::TypeMismatch, FailingPoint::CatalogueNumber)}},
    // What may follow an item.
    {"junk after a number", {" A, 93.5X"}, {text("A"), numberFails(kSyntax, kSeparator)}},
    {"digits after blanks still belong to the number",
     {" A, 12 5 , 1"},
     {text("A"), number(125.0f), number(1.0f)}},
    {"junk after blanks after a number",
     {" A, 1.0 X"},
     {text("A"), numberFails(kSyntax, kSeparator)}},
    {"a second decimal point ends the number and is junk",
     {" A, 1.2.3"},
     {text("A"), numberFails(kSyntax, kSeparator)}},
    {"junk after a quoted label", {" \"ABC\" X, 1.0"}, {textFails(kSyntax, kSeparator)}},
    {"a quoted number is not a number",
     {" A, \"1.0\""},
     {text("A"), numberFails(kSyntax, kSeparator)}},
    {"a label where a number is due", {" ABC, 1"}, {numberFails(kSyntax, kSeparator)}},
};

TEST(CatalogueReader, CutsItemsOfAnyCatalogue) {
  for (const ReaderCase& c : kReaderCases) {
    SCOPED_TRACE(c.name);
    CatalogueReader reader(c.entryTexts);
    for (std::size_t i = 0; i < c.reads.size(); ++i) {
      SCOPED_TRACE("read " + std::to_string(i + 1));
      const Read& read = c.reads[i];
      try {
        if (read.kind == Read::Text) {
          const Text item = reader.readText();
          // A read that returns although a failure was expected is reported once, after the
          // branches, and its value is not compared.
          if (!read.failure) {
            EXPECT_EQ(item, read.text);
          }
        } else {
          const float item = reader.readNumber();
          if (!read.failure) {
            EXPECT_EQ(item, read.number);
          }
        }
        if (read.failure) ADD_FAILURE() << "no failure";
      } catch (const FatalError& failure) {
        // An ASSERT, because the next two lines look into read.failure. It leaves the whole test,
        // so later cases do not run after an unexpected failure.
        ASSERT_TRUE(read.failure) << "unexpected failure " << static_cast<int>(failure.number);
        EXPECT_EQ(failure.number, read.failure->number);
        EXPECT_EQ(failure.point, read.failure->point);
      }
    }
  }
}

}  // namespace
}  // namespace kivron
