// Field layouts against the plain statement of them in
// field_layout_reference.cpp, over many values and descriptors: every field
// must match character for character, and a field that runs past the end of
// the record must fault with the record left as the plain layout leaves it.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "format/field_layout.h"
#include "format/row_field.h"
#include "format/short_fixed.h"
#include "testing/field_layout_reference.h"

namespace simeq {
namespace {

// Mantissas where the rounding digit and runs of 9 sit everywhere: 9s then
// 4 or 5, lone 5s, the ends of the range, and a spread of others.
std::vector<std::uint32_t> mantissas() {
  std::vector<std::uint32_t> m{10000000, 99999999, 50000000, 49999999, 12345678, 87654321,
                               10000001, 19999999, 99999990, 99999995, 99999994};
  for (std::uint32_t k = 1; k < 8; ++k) {
    std::uint32_t nines = 0;
    for (std::uint32_t i = 0; i < k; ++i) nines = nines * 10 + 9;
    std::uint32_t scale = 1;
    for (std::uint32_t i = k; i < 8; ++i) scale *= 10;
    m.push_back(nines * scale + 5 * scale / 10);      // 9..95000
    m.push_back(nines * scale + 5 * scale / 10 - 1);  // 9..49..9
    m.push_back(10000000 + 5 * scale / 10);           // 10..05..0
  }
  std::uint32_t state = 7;
  for (int i = 0; i < 40; ++i) {
    state = state * 1664525u + 1013904223u;
    m.push_back(10000000 + (state >> 3) % 90000000);
  }
  return m;
}

// Every value of the mantissas above at every exponent, both signs, and zero.
std::vector<Decimal> values() {
  std::vector<Decimal> v{Decimal{}};
  for (std::uint32_t m : mantissas())
    for (int e = 1; e <= Decimal::kExponentMax; ++e)
      for (bool negative : {false, true})
        v.push_back(Decimal::from_parts(negative, m, static_cast<std::uint8_t>(e)));
  return v;
}

std::string layout(const EditDescriptor& d, const Decimal& v, ValueKind kind) {
  OutputRecord rec;
  lay_out_field(d, v, kind, rec);
  return std::string(rec.text());
}

std::string reference_layout(const EditDescriptor& d, const Decimal& v, ValueKind kind) {
  OutputRecord rec;
  test_support::lay_out_field(d, v, kind, rec);
  return std::string(rec.text());
}

// Counts mismatches and reports the first few, so a fault shows its cases
// without flooding the log.
class Comparer {
 public:
  void check(const EditDescriptor& d, const Decimal& v, ValueKind kind) {
    const std::string got = layout(d, v, kind);
    const std::string want = reference_layout(d, v, kind);
    if (got == want) return;
    if (++mismatches_ <= 10)
      ADD_FAILURE() << static_cast<char>(d.letter) << int{d.width} << '.' << int{d.decimals}
                    << " of m=" << v.mantissa() << " E=" << int{v.exponent()}
                    << (v.negative() ? " minus" : "") << ": got \"" << got << "\", want \"" << want
                    << '"';
  }
  int mismatches() const { return mismatches_; }

 private:
  int mismatches_ = 0;
};

constexpr EditDescriptor field(EditLetter letter, int w, int d) {
  return {letter, static_cast<std::uint8_t>(w), static_cast<std::uint8_t>(d), false};
}

TEST(FieldLayoutSweep, RowAndDeterminantFieldsAtEveryExponent) {
  Comparer c;
  for (const Decimal& v : values()) {
    c.check(field(EditLetter::F, 13, 7), v, ValueKind::Real);
    c.check(field(EditLetter::E, 14, 6), v, ValueKind::Real);
    c.check(field(EditLetter::I, 2, 0), v, ValueKind::Integer);
  }
  EXPECT_EQ(c.mismatches(), 0);
}

TEST(FieldLayoutSweep, EveryLetterOverWidthsAndDecimals) {
  // Exponents from -12 to 20 reach every branch of the layouts at these
  // widths; the extremes are covered above.
  std::vector<Decimal> some{Decimal{}};
  for (std::uint32_t m : mantissas())
    for (int e = Decimal::kExponentBias - 12; e <= Decimal::kExponentBias + 20; ++e)
      for (bool negative : {false, true})
        some.push_back(Decimal::from_parts(negative, m, static_cast<std::uint8_t>(e)));
  Comparer c;
  for (int w = 1; w <= 24; ++w) {
    for (int d = 0; d <= w + 1; ++d) {
      for (const Decimal& v : some) {
        c.check(field(EditLetter::F, w, d), v, ValueKind::Real);
        c.check(field(EditLetter::E, w, d), v, ValueKind::Real);
        c.check(field(EditLetter::D, w, d), v, ValueKind::Real);
        c.check(field(EditLetter::G, w, d), v, ValueKind::Real);
        c.check(field(EditLetter::G, w, d), v, ValueKind::Integer);
      }
    }
    for (const Decimal& v : some) c.check(field(EditLetter::I, w, 0), v, ValueKind::Real);
  }
  EXPECT_EQ(c.mismatches(), 0);
}

TEST(FieldLayoutSweep, WideFieldsShowZerosPastTheEighthDigit) {
  Comparer c;
  for (const Decimal& v : values()) {
    if (v.exponent() > Decimal::kExponentBias + 40 || v.exponent() < Decimal::kExponentBias - 40)
      continue;
    c.check(field(EditLetter::F, 60, 17), v, ValueKind::Real);
    c.check(field(EditLetter::F, 249, 40), v, ValueKind::Real);
    c.check(field(EditLetter::E, 60, 30), v, ValueKind::Real);
    c.check(field(EditLetter::G, 80, 50), v, ValueKind::Real);
    c.check(field(EditLetter::I, 50, 0), v, ValueKind::Real);
  }
  EXPECT_EQ(c.mismatches(), 0);
}

// A field placed behind `used` characters: it fits, ends on the last column,
// or runs past it. Either way the record and the fault match the plain
// layout's, which places one character at a time up to the 250th.
TEST(FieldLayoutSweep, FieldAtTheEndOfTheRecord) {
  const Decimal v = Decimal::from_parts(true, 12345678, Decimal::kExponentBias + 2);
  for (const EditDescriptor& d : {field(EditLetter::F, 13, 7), field(EditLetter::E, 14, 6),
                                  field(EditLetter::I, 3, 0), field(EditLetter::F, 255, 3)}) {
    for (std::size_t used = 0; used <= OutputRecord::kCapacity; ++used) {
      SCOPED_TRACE(::testing::Message()
                   << static_cast<char>(d.letter) << int{d.width} << " behind " << used);
      OutputRecord got;
      OutputRecord want;
      for (std::size_t i = 0; i < used; ++i) {
        got.put_char('x');
        want.put_char('x');
      }
      bool got_fault = false;
      bool want_fault = false;
      try {
        lay_out_field(d, v, ValueKind::Real, got);
      } catch (const FaultRaised& f) {
        EXPECT_EQ(f.fault, RunFault::LineTooLong);
        got_fault = true;
      }
      try {
        test_support::lay_out_field(d, v, ValueKind::Real, want);
      } catch (const FaultRaised&) {
        want_fault = true;
      }
      EXPECT_EQ(got_fault, want_fault);
      EXPECT_EQ(got.text(), want.text());
      EXPECT_EQ(got.column(), want.column());
    }
  }
}

// The byte shuffle of a row's short F field, where the processor has one,
// against the plain layout: every short width and number of decimals over
// the exponents that reach each shape, and F13.7 at every exponent.
TEST(FieldLayoutSweep, RowFieldShuffleAtEveryShortWidth) {
  if (RowField::for_field(field(EditLetter::F, 13, 7)) == nullptr)
    GTEST_SKIP() << "no byte shuffle on this processor";
  std::vector<Decimal> some{Decimal{}};
  for (std::uint32_t m : mantissas())
    for (int e = Decimal::kExponentBias - 12; e <= Decimal::kExponentBias + 20; ++e)
      for (bool negative : {false, true})
        some.push_back(Decimal::from_parts(negative, m, static_cast<std::uint8_t>(e)));
  int mismatches = 0;
  const auto check = [&](const EditDescriptor& d, const Decimal& v) {
    OutputRecord got;
    got.put_char('x');
    RowField::for_field(d)->lay_out(v, got.extend(d.width));
    got.put_char('y');  // covers the spill, as the next field would
    OutputRecord want;
    want.put_char('x');
    test_support::lay_out_field(d, v, ValueKind::Real, want);
    want.put_char('y');
    if (got.text() != want.text() && ++mismatches <= 10)
      ADD_FAILURE() << "F" << int{d.width} << '.' << int{d.decimals} << " of m=" << v.mantissa()
                    << " E=" << int{v.exponent()} << (v.negative() ? " minus" : "") << ": got \""
                    << got.text() << "\", want \"" << want.text() << '"';
  };
  for (int w = 1; w <= 16; ++w)
    for (int d = 0; d <= 8; ++d)
      for (const Decimal& v : some) check(field(EditLetter::F, w, d), v);
  for (const Decimal& v : values()) check(field(EditLetter::F, 13, 7), v);
  EXPECT_EQ(mismatches, 0);
}

// A run of row fields laid out by one call, values taken a stride apart as a
// column run takes them, against the same fields laid out one by one.
TEST(FieldLayoutSweep, RowFieldRunIsItsFieldsOneByOne) {
  if (RowField::for_field(field(EditLetter::F, 13, 7)) == nullptr)
    GTEST_SKIP() << "no byte shuffle on this processor";
  std::vector<Decimal> some{Decimal{}};
  for (std::uint32_t m : mantissas())
    for (int e = Decimal::kExponentBias - 12; e <= Decimal::kExponentBias + 20; e += 3)
      for (bool negative : {false, true})
        some.push_back(Decimal::from_parts(negative, m, static_cast<std::uint8_t>(e)));
  constexpr std::size_t kStride = 3;
  constexpr std::size_t kCount = 15;  // 15 of F16.8 fill a record but for its first column
  int mismatches = 0;
  for (int w = 1; w <= 16; ++w) {
    for (int d = 0; d <= 8; ++d) {
      const EditDescriptor f = field(EditLetter::F, w, d);
      const RowField& row = *RowField::for_field(f);
      for (std::size_t at = 0; at + kStride * kCount <= some.size(); at += 7) {
        OutputRecord got;
        got.put_char('x');
        row.lay_out_run(&some[at], kStride, kCount, got.extend(kCount * f.width));
        got.put_char('y');
        OutputRecord want;
        want.put_char('x');
        for (std::size_t k = 0; k < kCount; ++k)
          row.lay_out(some[at + k * kStride], want.extend(f.width));
        want.put_char('y');
        if (got.text() != want.text() && ++mismatches <= 10)
          ADD_FAILURE() << "F" << w << '.' << d << " from value " << at << ": got \"" << got.text()
                        << "\", want \"" << want.text() << '"';
      }
    }
  }
  EXPECT_EQ(mismatches, 0);
}

}  // namespace
}  // namespace simeq
