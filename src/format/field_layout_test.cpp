// Field layouts under F, E, D, G and I: the digits shown, the place of the
// rounding, and the asterisks of a value that does not fit.
#include "format/field_layout.h"

#include <gtest/gtest.h>

#include <span>

#include "testing/decimal_text.h"

namespace simeq {
namespace {

using test_support::dec;

// One row of a table: a value given as text, laid out under a descriptor, and the exact characters
// expected. The string views point at literals, so a table can be copied or spanned freely.
struct Case {
  // Filled from __LINE__ in each row, so that a failure inside the shared loop still names the row
  // it came from.
  int line;
  EditDescriptor descriptor;
  std::string_view value;
  // Decides the layout only under G; the other tables set it for completeness.
  ValueKind kind;
  std::string_view field;
};

constexpr ValueKind kReal = ValueKind::Real;
constexpr ValueKind kInt = ValueKind::Integer;

// The casts are needed because braces refuse to narrow an int; a width or decimals above 255 would
// wrap silently. The closing false is the end-of-format mark, which the format reader sets only on
// a slash.
constexpr EditDescriptor F(int w, int d) {
  return {EditLetter::F, static_cast<std::uint8_t>(w), static_cast<std::uint8_t>(d), false};
}
constexpr EditDescriptor E(int w, int d) {
  return {EditLetter::E, static_cast<std::uint8_t>(w), static_cast<std::uint8_t>(d), false};
}
constexpr EditDescriptor D(int w, int d) {
  return {EditLetter::D, static_cast<std::uint8_t>(w), static_cast<std::uint8_t>(d), false};
}
constexpr EditDescriptor G(int w, int d) {
  return {EditLetter::G, static_cast<std::uint8_t>(w), static_cast<std::uint8_t>(d), false};
}
constexpr EditDescriptor I(int w) {
  return {EditLetter::I, static_cast<std::uint8_t>(w), 0, false};
}

void run_cases(std::span<const Case> cases) {
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "line " << c.line << ": " << c.value);
    // A fresh record for each case, so that its text is this one field, leading and trailing
    // blanks included.
    OutputRecord rec;
    lay_out_field(c.descriptor, dec(c.value), c.kind, rec);
    // EXPECT, not ASSERT: a row that fails does not keep the later ones from running.
    EXPECT_EQ(rec.text(), c.field);
  }
}

// 12345.678 fills all 13 columns (5 digits, point, 7 decimals), so a minus sign overflows it. For
// 0.012345675 the digits 12345675 are rounded to seven, 1234568, and the seventh decimal then cuts
// off the 8, which gives 0.0123456.
TEST(FieldLayout, F13_7) {
  const Case cases[] = {
      {__LINE__, F(13, 7), "1", kReal, "    1.0000000"},
      {__LINE__, F(13, 7), "-0.5", kReal, "   -0.5000000"},
      {__LINE__, F(13, 7), "3.1415926", kReal, "    3.1415926"},
      {__LINE__, F(13, 7), "12345.678", kReal, "12345.6780000"},
      {__LINE__, F(13, 7), "-1234.5678", kReal, "-1234.5678000"},
      {__LINE__, F(13, 7), "-12345.678", kReal, "*************"},
      {__LINE__, F(13, 7), "1.0E10", kReal, "*************"},
      {__LINE__, F(13, 7), "0", kReal, "    0.0      "},
      {__LINE__, F(13, 7), "0.1", kReal, "    0.1000000"},
      {__LINE__, F(13, 7), "0.012345675", kReal, "    0.0123456"},
      {__LINE__, F(13, 7), "0.99999999", kReal, "    1.0000000"},
      {__LINE__, F(13, 7), "0.00000005", kReal, "    0.0000000"},
      {__LINE__, F(13, 7), "-0.00000001", kReal, "   -0.0000000"},
      {__LINE__, F(13, 7), "5", kInt, "    5.0000000"},
  };
  run_cases(cases);
}

// The rounding sits d places after the value's own decimal point, not after the d digits shown. So
// 1.2345678 is rounded to 1.234568 and then cut to 0.123456, while 0.12345675 rounds to 0.123457.
// 9.9999999 carries to 10 and raises the exponent; 99999.999 has no digit at the rounding place
// and is merely cut.
TEST(FieldLayout, E14_6) {
  const Case cases[] = {
      {__LINE__, E(14, 6), "0", kReal, " 0.000000E+000"},
      {__LINE__, E(14, 6), "1", kReal, " 0.100000E+001"},
      {__LINE__, E(14, 6), "-123.456", kReal, "-0.123456E+003"},
      {__LINE__, E(14, 6), "24.5", kReal, " 0.245000E+002"},
      {__LINE__, E(14, 6), "1.2345678", kReal, " 0.123456E+001"},
      {__LINE__, E(14, 6), "0.12345675", kReal, " 0.123457E+000"},
      {__LINE__, E(14, 6), "9.9999999", kReal, " 0.100000E+002"},
      {__LINE__, E(14, 6), "99999.999", kReal, " 0.999999E+005"},
      {__LINE__, E(14, 6), "-0.00012345678", kReal, "-0.123457E-003"},
      {__LINE__, E(14, 6), "1.0E-10", kReal, " 0.100000E-009"},
  };
  run_cases(cases);
}

// Decimals are dropped, not rounded: 12.7 gives 12. A nonzero value below 1 has no integer digit
// to show and fills the field with asterisks, unlike zero itself.
TEST(FieldLayout, I2) {
  const Case cases[] = {
      {__LINE__, I(2), "5", kInt, " 5"},     {__LINE__, I(2), "51", kInt, "51"},
      {__LINE__, I(2), "0", kInt, " 0"},     {__LINE__, I(2), "-5", kInt, "-5"},
      {__LINE__, I(2), "100", kInt, "**"},   {__LINE__, I(2), "-10", kInt, "**"},
      {__LINE__, I(2), "12.7", kReal, "12"}, {__LINE__, I(2), "0.5", kReal, "**"},
  };
  run_cases(cases);
}

TEST(FieldLayout, FixedPointEdges) {
  const Case cases[] = {
      // Zero: "0." then one 0 and blanks for the rest of the decimals.
      {__LINE__, F(5, 2), "0", kReal, " 0.0 "},
      {__LINE__, F(3, 0), "0", kReal, " 0."},
      {__LINE__, F(2, 1), "0", kReal, "**"},
      // Rounding carries into a new leading digit, also below 0.1.
      {__LINE__, F(13, 7), "0.099999999", kReal, "    0.1000000"},
      {__LINE__, F(5, 0), "0.7", kReal, "   1."},
      {__LINE__, F(5, 0), "0.4", kReal, "   0."},
      {__LINE__, F(5, 1), "0.55", kReal, "  0.6"},
      {__LINE__, F(6, 2), "-9.995", kReal, "-10.00"},
      {__LINE__, F(5, 2), "-9.995", kReal, "*****"},
      // Below 0.1 the rounding sits d significant digits in, not at the last decimal.
      {__LINE__, F(5, 1), "0.05", kReal, "  0.0"},
      {__LINE__, F(8, 3), "0.0123456", kReal, "   0.012"},
      // Exactly filled, and one short.
      {__LINE__, F(4, 2), "0.5", kReal, "0.50"},
      {__LINE__, F(4, 2), "-0.5", kReal, "****"},
      {__LINE__, F(5, 2), "-0.5", kReal, "-0.50"},
      // More digits than the eight held: zeros stand in.
      {__LINE__, F(15, 2), "1.0E10", kReal, " 10000000000.00"},
      {__LINE__, F(12, 10), "0.12345678", kReal, "0.1234567800"},
  };
  run_cases(cases);
}

// A field needs d + 7 columns, one more for a minus sign, and at least one decimal: E10.0 is all
// asterisks though it is wide enough.
TEST(FieldLayout, ExponentEdges) {
  const Case cases[] = {
      {__LINE__, D(14, 6), "24.5", kReal, " 0.245000D+002"},
      {__LINE__, D(14, 6), "-0.5", kReal, "-0.500000D+000"},
      {__LINE__, E(10, 0), "1", kReal, "**********"},
      {__LINE__, E(8, 1), "1", kReal, "0.1E+001"},
      {__LINE__, E(8, 1), "-1", kReal, "********"},
      {__LINE__, E(9, 1), "-1", kReal, "-0.1E+001"},
      {__LINE__, E(7, 0), "0", kReal, "*******"},
      // The exponent's extremes, and a carry that raises a negative one.
      {__LINE__, E(14, 6), "1.0E-128", kReal, " 0.100000E-127"},
      {__LINE__, E(14, 6), "9.9999999E126", kReal, " 0.999999E+127"},
      {__LINE__, E(14, 6), "0.99999999E-127", kReal, " 0.100000E-126"},
      // More decimals than digits held.
      {__LINE__, E(20, 12), "-0.5", kReal, "-0.500000000000E+000"},
  };
  run_cases(cases);
}

// The cut is toward zero, so -9.99 gives -9.
TEST(FieldLayout, IntegerEdges) {
  const Case cases[] = {
      {__LINE__, I(1), "0", kInt, "0"},          {__LINE__, I(6), "-12345", kInt, "-12345"},
      {__LINE__, I(5), "-12345", kInt, "*****"}, {__LINE__, I(3), "-0.5", kReal, "***"},
      {__LINE__, I(3), "-9.99", kReal, " -9"},   {__LINE__, I(12), "1.0E10", kReal, " 10000000000"},
  };
  run_cases(cases);
}

TEST(FieldLayout, GChoosesByKindAndSize) {
  const Case cases[] = {
      {__LINE__, G(12, 4), "5", kInt, "           5"},
      {__LINE__, G(3, 4), "-1.5", kInt, " -1"},
      {__LINE__, G(12, 4), "12.5", kReal, "  12.50     "},
      {__LINE__, G(12, 4), "1234", kReal, "  1234.     "},
      {__LINE__, G(10, 3), "0.5", kReal, "0.500     "},
      {__LINE__, G(10, 2), "99.9", kReal, " 100.     "},
      {__LINE__, G(12, 4), "0", kReal, " 0.0000E+000"},
      {__LINE__, G(12, 4), "0.05", kReal, " 0.5000E-001"},
      {__LINE__, G(12, 4), "12345", kReal, " 0.1234E+005"},
      {__LINE__, G(5, 1), "1", kReal, "*****"},
      // The F part of a G field is w - 5 wide: F1.0 cannot hold 1.
      {__LINE__, G(6, 1), "1", kReal, "*     "},
      {__LINE__, G(8, 1), "1", kReal, " 1.     "},
  };
  run_cases(cases);
}

}  // namespace
}  // namespace simeq
