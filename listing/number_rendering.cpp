#include "listing/number_rendering.h"

#include <bit>
#include <cassert>
#include <cstdint>
#include <cstring>

namespace kivron {
namespace {

// The form keeps 16 significant digits; the exact expansion is read to one more, the digit
// that decides the rounding.
constexpr int kFormDigits = 16;
constexpr int kReadDigits = kFormDigits + 1;

// A positive float is m x 2^e2 with m below 2^24 and e2 from -149 to 104. As a whole number
// times a power of ten it is m x 2^e2 (e2 of 0 or more, below 2^128) or m x 5^-e2 x 10^e2
// (below 2^24 x 5^149 < 2^370). Twelve 32-bit limbs hold either exactly.
constexpr int kExpansionLimbs = 12;
// 2^370 is below 10^112, so the expansion has at most 112 digits: 13 chunks of nine.
constexpr int kExpansionChunks = 13;
constexpr int kExpansionDigits = kExpansionChunks * 9;

// Whole numbers of up to 12 limbs, least significant first, in place; enough for the exact
// decimal expansion of a float without any heap storage.
struct Expansion {
  std::uint32_t limb[kExpansionLimbs] = {};
  int used = 0;

  void multiply(std::uint32_t factor) {
    std::uint64_t carry = 0;
    for (int i = 0; i < used; ++i) {
      const std::uint64_t product = std::uint64_t{limb[i]} * factor + carry;
      limb[i] = static_cast<std::uint32_t>(product);
      carry = product >> 32;
    }
    if (carry != 0) {
      assert(used < kExpansionLimbs && "a float times 5^149 stays below 2^370");
      limb[used++] = static_cast<std::uint32_t>(carry);
    }
  }

  // Divides by `divisor` and gives the remainder.
  std::uint32_t divide(std::uint32_t divisor) {
    std::uint64_t remainder = 0;
    for (int i = used - 1; i >= 0; --i) {
      const std::uint64_t part = (remainder << 32) | limb[i];
      limb[i] = static_cast<std::uint32_t>(part / divisor);
      remainder = part % divisor;
    }
    while (used > 0 && limb[used - 1] == 0) --used;
    return static_cast<std::uint32_t>(remainder);
  }
};

// A positive float as m x 2^e2 with m odd.
struct BinaryForm {
  std::uint32_t m;
  int e2;
};

BinaryForm binaryForm(float magnitude) {
  const auto bits = std::bit_cast<std::uint32_t>(magnitude);
  const std::uint32_t field = (bits >> 23) & 0xFF;
  std::uint32_t m = bits & 0x7FFFFF;
  int e2 = -149;
  if (field != 0) {
    m |= 0x800000;
    e2 = static_cast<int>(field) - 150;
  }
  const int trailingZeros = std::countr_zero(m);  // m > 0: the magnitude is not zero
  return {m >> trailingZeros, e2 + trailingZeros};
}

// The first 17 significant digits of a positive float's exact decimal expansion, cut (not
// rounded), padded with zeros; and the power of ten of the 17th.
struct LeadingDigits {
  char digit[kReadDigits];
  int exponent;
};

LeadingDigits leadingDigits(float magnitude) {
  // 1. The float as m x 2^e2, with m odd.
  auto [m, e2] = binaryForm(magnitude);

  // 2. The whole number N with magnitude = N x 10^e10.
  Expansion n;
  int e10 = 0;
  if (e2 >= 0) {
    const std::uint64_t shifted = std::uint64_t{m} << (e2 % 32);
    n.used = e2 / 32;
    n.limb[n.used++] = static_cast<std::uint32_t>(shifted);
    if ((shifted >> 32) != 0) n.limb[n.used++] = static_cast<std::uint32_t>(shifted >> 32);
  } else {
    n.limb[0] = m;
    n.used = 1;
    constexpr std::uint32_t kFiveTo13 = 1220703125;  // the largest power of 5 in 32 bits
    int fives = -e2;
    for (; fives >= 13; fives -= 13) n.multiply(kFiveTo13);
    std::uint32_t rest = 1;
    for (; fives > 0; --fives) rest *= 5;
    n.multiply(rest);
    e10 = e2;
  }

  // 3. Its decimal digits, nine at a time from the low end.
  std::uint32_t chunk[kExpansionChunks];
  int chunks = 0;
  while (n.used > 0) {
    assert(chunks < kExpansionChunks && "below 2^370, so at most 112 digits");
    chunk[chunks++] = n.divide(1'000'000'000);
  }
  char text[kExpansionDigits];
  int length = 0;
  for (int c = chunks - 1; c >= 0; --c) {
    char nine[9];
    std::uint32_t part = chunk[c];
    for (int i = 8; i >= 0; --i, part /= 10) nine[i] = static_cast<char>('0' + part % 10);
    int first = 0;
    if (c == chunks - 1) {
      while (nine[first] == '0') ++first;  // the top chunk is not zero
    }
    for (int i = first; i < 9; ++i) text[length++] = nine[i];
  }

  // 4. Cut or pad to 17 digits.
  LeadingDigits leading;
  for (int i = 0; i < kReadDigits; ++i) leading.digit[i] = i < length ? text[i] : '0';
  leading.exponent = e10 + length - kReadDigits;
  return leading;
}

// Fast path: the float's whole number N fits in 128 bits (every float from 2^-44 up). Where
// the compiler has no 128-bit integer (32-bit machines), every float takes the exact expansion,
// which gives the same digits.
#ifdef __SIZEOF_INT128__
using Wide = unsigned __int128;

constexpr Wide wideTen(int power) {
  Wide p = 1;
  for (int i = 0; i < power; ++i) p *= 10;
  return p;
}

struct WideTens {
  Wide p[39];
  constexpr WideTens() : p{} {
    for (int i = 0; i < 39; ++i) p[i] = wideTen(i);
  }
};
constexpr WideTens kTens;

// The digits 00 to 99, two characters each: digits are written two at a time.
constexpr char kDigitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

bool leadingDigitsFast(float magnitude, LeadingDigits& leading) {
  auto [m, e2] = binaryForm(magnitude);
  if (e2 < -44) return false;  // m x 5^45 may pass 2^128
  Wide n;
  int e10 = 0;
  if (e2 >= 0) {
    n = Wide{m} << e2;  // m < 2^24 and e2 <= 104
  } else {
    n = m;
    for (int k = -e2; k > 0; k -= 13) {
      static constexpr std::uint32_t kFive[14] = {1,       5,        25,        125,       625,
                                                  3125,    15625,    78125,     390625,    1953125,
                                                  9765625, 48828125, 244140625, 1220703125};
      n *= kFive[k < 13 ? k : 13];
    }
    e10 = e2;
  }
  // Number of decimal digits: from the bit width, corrected by one comparison.
  const int width = 128 - (static_cast<std::uint64_t>(n >> 64) != 0
                               ? std::countl_zero(static_cast<std::uint64_t>(n >> 64))
                               : 64 + std::countl_zero(static_cast<std::uint64_t>(n)));
  int length = (width * 1233) >> 12;  // floor(width x log10 2), one short at most
  if (n >= kTens.p[length]) ++length;
  std::uint64_t top;
  if (length > kReadDigits) {
    top = static_cast<std::uint64_t>(n / kTens.p[length - kReadDigits]);
  } else {
    top = static_cast<std::uint64_t>(n) * static_cast<std::uint64_t>(kTens.p[kReadDigits - length]);
  }
  // 17 digits: nine from the high half, eight from the low, two at a time.
  auto putPairs = [&](std::uint32_t part, int end, int pairs) {
    for (int i = 0; i < pairs; ++i, part /= 100) {
      const std::ptrdiff_t at = end - std::ptrdiff_t{2} * (i + 1);
      std::memcpy(leading.digit + at, kDigitPairs + std::size_t{2} * (part % 100), 2);
    }
    return part;
  };
  putPairs(static_cast<std::uint32_t>(top % 100000000), 17, 4);
  const std::uint32_t high = putPairs(static_cast<std::uint32_t>(top / 100000000), 9, 4);
  leading.digit[0] = static_cast<char>('0' + high);
  leading.exponent = e10 + length - kReadDigits;
  return true;
}
#else
bool leadingDigitsFast(float, LeadingDigits&) {
  return false;
}
#endif

// `digit[0..count)` with the last at 10^exponent, rounded half up to `keep` digits (keep
// 0 or more), with trailing zeros dropped. Only the first dropped digit decides. `digit`
// has room for at least one more than `keep`. Leaves count 0 for zero.
void roundHalfUp(char* digit, int& count, int& exponent, int keep) {
  if (count > keep) {
    const bool up = digit[keep] >= '5';
    exponent += count - keep;
    count = keep;
    if (up) {
      int last = count - 1;
      while (last >= 0 && digit[last] == '9') {  // a 9 that overflows is dropped
        --last;
        ++exponent;
      }
      if (last < 0) {
        // Every kept digit overflowed: "1" one place above the first kept digit, where
        // the dropped 9s have already moved the exponent.
        digit[0] = '1';
        count = 1;
      } else {
        ++digit[last];
        count = last + 1;
      }
    }
  }
  while (count > 0 && digit[count - 1] == '0') {
    --count;
    ++exponent;
  }
}

DecimalForm zeroForm() {
  return DecimalForm{};
}

DecimalForm formOf(bool negative, const char* digit, int count, int exponent) {
  if (count == 0) return zeroForm();
  DecimalForm form;
  form.negative = negative;
  std::memcpy(form.digits, digit, static_cast<std::size_t>(count));
  form.digits[count] = 0;
  form.count = count;
  form.exponent = exponent;
  return form;
}

bool isZero(const DecimalForm& form) {
  return form.count == 1 && form.digits[0] == '0';
}

// Appends to a NumberText and never writes past it. Every rendering of the listing's masks
// and of the free format stays far below the 48 characters; a wider mask would be cut.
class TextBuilder {
 public:
  void put(char c) {
    if (text_.length < static_cast<int>(sizeof text_.chars)) text_.chars[text_.length++] = c;
  }
  void repeat(char c, int times) {
    for (int i = 0; i < times; ++i) put(c);
  }
  // "E", the exponent's sign and two digits: a float never needs three.
  void putExponent(int exponent) {
    put('E');
    put(exponent < 0 ? '-' : '+');
    const int magnitude = exponent < 0 ? -exponent : exponent;
    put(static_cast<char>('0' + magnitude / 10 % 10));
    put(static_cast<char>('0' + magnitude % 10));
  }
  NumberText text() const { return text_; }

 private:
  NumberText text_;
};

// The digit of `form` at place 10^place, "0" where the digit string gives none.
char digitAt(const DecimalForm& form, int place) {
  const int index = form.count + form.exponent - 1 - place;
  return index >= 0 && index < form.count ? form.digits[index] : '0';
}

}  // namespace

DecimalForm toDecimalForm(float value) {
  if (value == 0.0f) return zeroForm();  // negative zero too
  const bool negative = value < 0.0f;
  LeadingDigits leading;
  if (!leadingDigitsFast(negative ? -value : value, leading)) {
    leading = leadingDigits(negative ? -value : value);
  }
  int count = kReadDigits;
  int exponent = leading.exponent;
  // A tie rounds up: with half up only the 17th digit decides, so the cut 17 digits are
  // enough even though the expansion may run to 112.
  roundHalfUp(leading.digit, count, exponent, kFormDigits);
  return formOf(negative, leading.digit, count, exponent);
}

DecimalForm roundDigits(const DecimalForm& form, int count) {
  if (form.count <= count) return form;
  char digit[sizeof form.digits];
  std::memcpy(digit, form.digits, sizeof digit);
  int kept = form.count;
  int exponent = form.exponent;
  roundHalfUp(digit, kept, exponent, count < 0 ? 0 : count);
  return formOf(form.negative, digit, kept, exponent);
}

NumberText renderFreeExact(float value) {
  const DecimalForm form = roundDigits(toDecimalForm(value), 7);
  const int n = form.count;
  const int e = form.exponent;
  const int point = n + e;  // digits before the decimal point
  TextBuilder out;
  out.put(form.negative ? '-' : ' ');
  if (e < -7 || point > 7) {
    out.put(form.digits[0]);
    if (n > 1) {
      out.put('.');
      for (int i = 1; i < n; ++i) out.put(form.digits[i]);
    }
    out.putExponent(point - 1);
  } else if (e >= 0) {
    for (int i = 0; i < n; ++i) out.put(form.digits[i]);
    out.repeat('0', e);
  } else if (point > 0) {
    for (int i = 0; i < point; ++i) out.put(form.digits[i]);
    out.put('.');
    for (int i = point; i < n; ++i) out.put(form.digits[i]);
  } else {
    out.put('.');  // no "0" before the point
    out.repeat('0', -point);
    for (int i = 0; i < n; ++i) out.put(form.digits[i]);
  }
  return out.text();
}

NumberText renderMasked(std::string_view mask, float value) {
  return renderMasked(parseMask(mask), value);
}

NumberText renderMaskedExact(const MaskField& field, float value) {
  const int integers = field.integerPositions;
  const int decimals = field.decimalPositions;

  // 1. The sign takes one integer position; negative zero has none.
  const bool minus = value < 0.0f;

  // 2. The magnitude rounded half up to the field's decimal places.
  const DecimalForm form = toDecimalForm(value);
  const int placesBefore = form.count + form.exponent;
  const DecimalForm rounded = placesBefore + decimals < 0
                                  ? zeroForm()  // below half a unit of the last place
                                  : roundDigits(form, placesBefore + decimals);

  // 3. to 5. The integer digits, their commas, and the room they need.
  const int before =
      isZero(rounded)
          ? 0
          : (rounded.count + rounded.exponent > 0 ? rounded.count + rounded.exponent : 0);
  const int commas = field.grouping && before > 0 ? (before - 1) / 3 : 0;
  const int need = before + commas + (minus ? 1 : 0);

  TextBuilder out;
  auto putIntegerText = [&] {
    for (int i = 0; i < before; ++i) {
      if (commas > 0 && i > 0 && (before - i) % 3 == 0) out.put(',');
      out.put(i < rounded.count ? rounded.digits[i] : '0');
    }
  };
  auto putDecimalText = [&](const DecimalForm& shown, int lastBefore) {
    if (!field.hasPoint) return;
    out.put('.');
    for (int j = 1; j <= decimals; ++j) out.put(digitAt(shown, lastBefore - j));
  };

  if (need <= integers) {
    // 6. The field fits: blanks, the sign, the integer text, the decimal text.
    int room = integers - need;
    const bool leadingZero = before == 0 && room > 0;
    if (leadingZero) --room;
    out.repeat(' ', room);
    if (minus) out.put('-');
    if (leadingZero) out.put('0');
    putIntegerText();
    putDecimalText(rounded, 0);
  } else if (need - integers <= 4) {
    // 7. A little too wide: "%" and the number without blanks.
    out.put('%');
    if (minus) out.put('-');
    putIntegerText();
    putDecimalText(rounded, 0);
  } else {
    // 8. Far too wide: "%" and an exponent form with I - 1 digits before the point. A
    //    one-position field without decimals still shows its one digit before the point.
    int shownBefore = integers - 1;
    if (shownBefore + decimals < 1) shownBefore = 1;
    const DecimalForm shown = roundDigits(form, shownBefore + decimals);
    const int exponent = shown.count + shown.exponent - shownBefore;
    out.put('%');
    out.put(minus ? '-' : ' ');
    for (int i = 0; i < shownBefore; ++i) out.put(i < shown.count ? shown.digits[i] : '0');
    // The shown digits stand for shown / 10^exponent; the first decimal is at place
    // exponent - 1 of the shown form.
    putDecimalText(shown, exponent);
    out.putExponent(exponent);
  }
  return out.text();
}

namespace {
bool writeListingField(const MaskField& field, float value, NumberText& text);
}  // namespace

NumberText renderMasked(const MaskField& field, float value) {
  NumberText text;
  if (!writeListingField(field, value, text)) text = renderMaskedExact(field, value);
  return text;
}

namespace {
bool writeFree(float value, NumberText& text);
}  // namespace

NumberText renderFree(float value) {
  NumberText text;
  if (!writeFree(value, text)) text = renderFreeExact(value);
  return text;
}

// The fast paths. A float's magnitude is m x 2^-s with m below 2^24, so rounding it half up
// at the place 10^-j is one integer operation: (m x 10^j + 2^(s-1)) >> s. The exact path
// rounds twice: the exact expansion to 16 significant digits (the decimal form), then that
// form half up at 10^-j. The two agree unless the first rounding moves the value onto or
// across a half-way point of the second, and it cannot:
//   1. When s <= j the value times 10^j is a whole number of at most 16 digits: nothing is
//      rounded on either path. Otherwise a value that is not itself half-way lies at least
//      2^-s / 5^j from every half-way point (in units of 10^-j the difference is a nonzero
//      even integer over 2^(s-j+1)).
//   2. The first rounding moves the value by at most half a unit of its 16th digit,
//      10^(P-16) / 2, where 10^(P-1) <= value < 10^P.
//   3. A normal float has 2^-s > value / 2^24 >= 10^(P-1) / 2^24, so the distance of 1
//      exceeds the move of 2 by a factor above 2 x 10^15 / (2^24 x 5^j), 1.19e8 / 5^j: for
//      the mask fields (j = 0 or 1) by far; for the free format (j = 7 - P) by 1526 x 5^P,
//      which is above 1 from P = -4 on, that is from 2^-16 up.
//   4. A value exactly half-way has P + j + 1 significant digits, fewer than 16 here: the
//      decimal form holds it unrounded and both paths round it up.
// Subnormal floats are below 2^-126 and round to zero at one decimal place on both paths.
// bench/number_paths_check.cpp confirms all of this over every float.

namespace {

// The float's magnitude as m x 2^e2, m not reduced; false for infinities and NaNs.
struct FloatBits {
  std::uint64_t m;
  int e2;
};

bool floatBits(float value, FloatBits& bits) {
  const auto raw = std::bit_cast<std::uint32_t>(value);
  const std::uint32_t field = (raw >> 23) & 0xFF;
  if (field == 0xFF) return false;
  bits.m = raw & 0x7FFFFF;
  bits.e2 = -149;
  if (field != 0) {
    bits.m |= 0x800000;
    bits.e2 = static_cast<int>(field) - 150;
  }
  return true;
}

constexpr std::uint64_t kTenTo[] = {1,           10,           100,          1000,      10000,
                                    100000,      1000000,      10000000,     100000000, 1000000000,
                                    10000000000, 100000000000, 1000000000000};

// m x scale / 2^s rounded half up; m x scale + 2^(s-1) must stay below 2^64.
std::uint64_t roundedScaled(std::uint64_t m, std::uint64_t scale, int s) {
  const std::uint64_t scaled = m * scale;
  if (s == 0) return scaled;
  return (scaled + (std::uint64_t{1} << (s - 1))) >> s;
}

// The fields the listing uses, the only ones the fast path serves: its agreement with the
// exact path has been checked over every float for exactly these three.
bool isListingField(const MaskField& field) {
  auto is = [&](int integers, bool point, int decimals, bool grouping) {
    return field.integerPositions == integers && field.hasPoint == point &&
           field.decimalPositions == decimals && field.grouping == grouping;
  };
  return is(2, true, 1, false) || is(3, true, 1, false) || is(6, false, 0, true);
}

}  // namespace

namespace {

// The fast path of renderMasked for one of the listing's fields (isListingField): 16 bytes
// written at `out`, the text and zeros after it, and its length given; 0, with nothing
// written, where the exact path must serve.
int writeListingFieldAt(const MaskField& field, float value, char* out) {
  // The magnitude as m x 2^e2. Biased exponents above 156 (2^30 and more, ten digits and
  // the exponent form; infinities and NaNs at 255) are the exact path's.
  const auto raw = std::bit_cast<std::uint32_t>(value);
  const std::uint32_t biased = (raw >> 23) & 0xFF;
  if (biased > 156) return 0;
  std::uint64_t m = raw & 0x7FFFFF;
  int e2 = -149;
  if (biased != 0) {
    m |= 0x800000;
    e2 = static_cast<int>(biased) - 150;
  }
  const bool tenths = field.decimalPositions == 1;  // the listing's fields have 0 or 1
  const std::uint64_t scale = tenths ? 10 : 1;

  // 1. The sign takes one integer position; negative zero has none.
  const bool minus = value < 0.0f;

  // 2. The magnitude in units of the last decimal place, rounded half up. From s = 40 on,
  //    m x 10 is below 2^28, far below half of 2^s: the value rounds to zero. Below 2^30
  //    the whole part fits 32 bits.
  std::uint64_t units = 0;
  if (e2 >= 0) {
    units = m * scale << e2;
  } else if (e2 > -40) {
    units = roundedScaled(m, scale, -e2);
  }
  auto whole = static_cast<std::uint32_t>(tenths ? units / 10 : units);

  // The text is built leftwards from position 24 of a buffer whose last 16 bytes are zeros:
  // the decimal text, then the integer digits with a comma before each group of three that
  // has more digits before it, then what stands before them. At most 17 characters are
  // written (ten digits, three commas, two for the decimal text, "%" and "-"), and the 16
  // bytes copied out from the first of them stay inside the buffer.
  char buffer[40];
  std::memset(buffer + 24, 0, 16);
  int at = 24;
  if (tenths) {
    buffer[--at] = static_cast<char>('0' + (units - std::uint64_t{whole} * 10));
    buffer[--at] = '.';
  }
  int before = 0;  // the digits before the point, none for a whole part of zero
  int commas = 0;
  for (int inGroup = 0; whole != 0; ++before, ++inGroup) {
    if (inGroup == 3 && field.grouping) {
      buffer[--at] = ',';
      ++commas;
      inGroup = 0;
    }
    const std::uint32_t rest = whole / 10;
    buffer[--at] = static_cast<char>('0' + (whole - rest * 10));
    whole = rest;
  }

  // 3. to 5. The room the integer part needs.
  const int integers = field.integerPositions;
  const int need = before + commas + (minus ? 1 : 0);
  if (need - integers > 4) return 0;  // 8. the exponent form
  if (need <= integers) {
    // 6. The field fits: blanks, the sign, a "0" where there is room and no digit.
    int room = integers - need;
    if (before == 0 && room > 0) {
      buffer[--at] = '0';
      --room;
    }
    if (minus) buffer[--at] = '-';
    for (; room > 0; --room) buffer[--at] = ' ';
  } else {
    // 7. A little too wide: "%" and the number without blanks.
    if (minus) buffer[--at] = '-';
    buffer[--at] = '%';
  }
  std::memcpy(out, buffer + at, 16);
  return 24 - at;
}

// The same into `text` (fresh, all zeros); false, with `text` untouched, where the exact path
// must serve.
bool writeListingField(const MaskField& field, float value, NumberText& text) {
  if (!isListingField(field)) return false;
  text.length = writeListingFieldAt(field, value, text.chars);
  return text.length > 0;
}

}  // namespace

int writeListingFieldText(ListingField which, float value, char* out) {
  const MaskField& field = which == ListingField::Angle     ? kAngleField
                           : which == ListingField::Azimuth ? kAzimuthField
                                                            : kRangeField;
  if (const int length = writeListingFieldAt(field, value, out); length > 0) return length;
  const NumberText text = renderMaskedExact(field, value);
  std::memcpy(out, text.chars, sizeof text.chars);
  return text.length;
}

std::optional<NumberText> renderMaskedFast(const MaskField& field, float value) {
  NumberText text;
  if (!writeListingField(field, value, text)) return std::nullopt;
  return text;
}

namespace {

// The fast path of renderFree, written into `text` (fresh, all zeros); false, with `text`
// untouched, where the exact path must serve.
bool writeFree(float value, NumberText& text) {
  FloatBits bits;
  if (!floatBits(value, bits)) return false;
  // From 2^-16 (the rounding argument above) up to below 2^24, a normal float with s from
  // 0 to 39: m x 10^j with j at most 11 stays below 2^61.
  if (bits.e2 < -39 || bits.e2 > 0 || bits.m < 0x800000) return false;
  const int s = -bits.e2;

  // 1. P, the digits before the point: from the binary magnitude, within one, then exact.
  //    The magnitude is at least 10^k when m >= 10^k x 2^s (k >= 0), or m x 10^-k >= 2^s.
  auto atLeastTenTo = [&](int k) {
    return k >= 0 ? bits.m >= kTenTo[k] << s : bits.m * kTenTo[-k] >= std::uint64_t{1} << s;
  };
  //    From 2^-16 (above 10^-5) to 2^24 (below 10^8), P lies from -4 to 8.
  int places = ((bits.e2 + 23) * 1233 >> 12) + 1;  // floor(log10 2^(e2+23)) + 1, or one less
  while (places < 8 && atLeastTenTo(places)) ++places;
  while (places > -4 && !atLeastTenTo(places - 1)) --places;
  if (places > 7) return false;  // eight digits: the exponent form

  // 2. Seven significant digits, rounded half up; a carry to 10^7 is one more place.
  auto digits = static_cast<std::uint32_t>(roundedScaled(bits.m, kTenTo[7 - places], s));
  if (digits == kTenTo[7]) {
    digits = static_cast<std::uint32_t>(kTenTo[6]);
    ++places;
    if (places > 7) return false;
  }
  // Trailing zeros dropped four, two and one at a time: seven digits, not all zeros, end in
  // at most six.
  int count = 7;
  if (digits % 10000 == 0) {
    digits /= 10000;
    count -= 4;
  }
  if (digits % 100 == 0) {
    digits /= 100;
    count -= 2;
  }
  if (digits % 10 == 0) {
    digits /= 10;
    count -= 1;
  }
  const int exponent = places - count;
  if (exponent < -7) return false;  // beyond seven places after the point

  // 3. The fixed form, built leftwards from position 24 of a buffer whose last 16 bytes are
  //    zeros, then the sign character: at most 13 characters (the sign, the point, four
  //    zeros and seven digits), and the 16 bytes copied out stay inside the buffer.
  char buffer[40];
  std::memset(buffer + 24, 0, 16);
  int at = 24;
  for (int i = 0; i < exponent; ++i) buffer[--at] = '0';
  for (int i = count; i > 0; --i) {
    if (i == places && exponent < 0) buffer[--at] = '.';
    const std::uint32_t rest = digits / 10;
    buffer[--at] = static_cast<char>('0' + (digits - rest * 10));
    digits = rest;
  }
  if (places <= 0) {
    for (int i = places; i < 0; ++i) buffer[--at] = '0';
    buffer[--at] = '.';  // no "0" before the point
  }
  buffer[--at] = value < 0.0f ? '-' : ' ';
  text.length = 24 - at;
  std::memcpy(text.chars, buffer + at, 16);
  return true;
}

}  // namespace

std::optional<NumberText> renderFreeFast(float value) {
  NumberText text;
  if (!writeFree(value, text)) return std::nullopt;
  return text;
}

}  // namespace kivron
