// Decimal against the exact model over many operands: random ones, and ones
// chosen to sit on the traps (exponent limits, runs of 9s that carry,
// cancellation, products at the 15/16-digit boundary, quotients whose first
// digit is 0). Every result is also checked to be in the single valid form.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <random>
#include <string>

#include "decimal/decimal.h"
#include "runtime/run_fault.h"
#include "testing/decimal_model.h"
#include "testing/operand_source.h"

namespace simeq {
namespace {

using test_support::OperandSource;
using test_support::Outcome;

// The limits of an eight-digit mantissa. kMin * 10 is 10^8, the first value with a ninth digit,
// and still fits in 32 bits.
constexpr std::uint32_t kMin = 10000000u;
constexpr std::uint32_t kMax = 99999999u;

// Turns a return or a FaultRaised into one comparable Outcome, where fault 0 means that a value
// came back. Other exceptions pass through and fail the test.
template <typename F>
Outcome run(F operation) {
  try {
    return Outcome{0, operation(), 0};
  } catch (const FaultRaised& raised) {
    return Outcome{static_cast<int>(raised.fault), Decimal{}, 0};
  }
}

// Prints the stored exponent with its bias of 128 still in it, so 1 reads "+0.10000000 E129".
std::string show(const Decimal& d) {
  char out[40];
  std::snprintf(out, sizeof out, "%c0.%08u E%d", d.negative() ? '-' : '+', d.mantissa(),
                d.exponent());
  return out;
}

std::string show(const Outcome& o) {
  return o.fault != 0 ? "fault " + std::to_string(o.fault) : show(o.value);
}

// The six bytes say what the parts say: the packed digits read as hex are the
// mantissa's decimal digits, and the form is valid.
bool bytes_agree(const Decimal& d) {
  const Decimal::Bytes b = d.bytes();
  char packed[9];
  char digits[9];
  // A nibble above 9 prints as a letter here and so can never match the decimal text of the
  // mantissa.
  std::snprintf(packed, sizeof packed, "%02x%02x%02x%02x", b[0], b[1], b[2], b[3]);
  std::snprintf(digits, sizeof digits, "%08u", d.mantissa());
  // valid_bytes has to stand before from_bytes, which throws on malformed bytes; the short circuit
  // makes that case a plain false.
  return std::string(packed) == digits && b[4] == (d.negative() ? 1 : 0) && b[5] == d.exponent() &&
         Decimal::valid_bytes(b) && Decimal::from_bytes(b) == d;
}

// The comparison rule on the bytes themselves: sign byte, then exponent and
// the four digit bytes as unsigned numbers, reversed for minus values.
int byte_order(const Decimal& a, const Decimal& b) {
  const Decimal::Bytes x = a.bytes();
  const Decimal::Bytes y = b.bytes();
  if (x[4] != y[4]) return x[4] == 1 ? -1 : 1;
  // The exponent can go first because mantissas have no leading zero: 99999999 (exponent 136) is
  // below 100000000 (exponent 137) whatever the digits say.
  for (int i : {5, 0, 1, 2, 3}) {
    if (x[i] != y[i]) {
      const int order = x[i] > y[i] ? 1 : -1;
      return x[4] == 1 ? -order : order;
    }
  }
  return 0;
}

int sign_of(int v) {
  return (v > 0) - (v < 0);
}

class Sweep : public testing::Test {
 protected:
  void expect_same(const char* name, const Decimal& a, const Decimal& b, const Outcome& got,
                   const Outcome& want) {
    // Equality with the model is not enough for a value: its six bytes must be valid too. A fault
    // has no value to check.
    if (got == want && (got.fault != 0 || bytes_agree(got.value))) return;
    // The count is shared by the checks of one test and stops the messages at 20. The test has
    // failed by then, so only text is lost.
    if (++failures_ <= 20) {
      ADD_FAILURE() << name << "(" << show(a) << ", " << show(b) << "): got " << show(got)
                    << ", exact model " << show(want);
    }
  }

  // Subtract and divide depend on the order of the operands, and only the given order is checked.
  // A caller that wants both must call twice.
  void check_pair(const Decimal& a, const Decimal& b) {
    expect_same("add", a, b, run([&] { return add(a, b); }), test_support::add(a, b));
    expect_same("subtract", a, b, run([&] { return subtract(a, b); }),
                test_support::subtract(a, b));
    expect_same("multiply", a, b, run([&] { return multiply(a, b); }),
                test_support::multiply(a, b));
    expect_same("divide", a, b, run([&] { return divide(a, b); }), test_support::divide(a, b));
    const int order = sign_of(compare(a, b));
    if ((order != test_support::compare(a, b) || order != byte_order(a, b)) && ++failures_ <= 20) {
      ADD_FAILURE() << "compare(" << show(a) << ", " << show(b) << ") = " << order;
    }
  }

  void check_conversions(const Decimal& a) {
    expect_same("to_integer", a, a, run([&] { return to_integer(a); }),
                test_support::to_integer(a));
    // to_index returns an integer and not a Decimal, so it cannot go through run; its result
    // travels in the index field.
    Outcome got;
    try {
      got.index = to_index(a);
    } catch (const FaultRaised& raised) {
      got.fault = static_cast<int>(raised.fault);
    }
    const Outcome want = test_support::to_index(a);
    if (!(got == want) && ++failures_ <= 20) {
      ADD_FAILURE() << "to_index(" << show(a) << "): got " << show(got) << "/" << got.index
                    << ", exact model " << show(want) << "/" << want.index;
    }
  }

  // The standard is the model's full addition of 1, so the short way of add_one and its fallback
  // to add must agree with the same sum.
  void check_add_one(const Decimal& x) {
    const Decimal one = Decimal::from_int(1);
    expect_same("add_one", x, one, run([&] { return add_one(x); }), test_support::add(x, one));
  }

  int failures_ = 0;
};

TEST_F(Sweep, RandomAndTrapOperands) {
  OperandSource source(20240601);
  for (int i = 0; i < 300000; ++i) {
    const Decimal a = source.any();
    // From an exponent difference of 9 on, add returns the larger operand unchanged, so b is also
    // drawn with a in view.
    const Decimal b = source.below(2) == 0 ? source.partner(a) : source.any();
    check_pair(a, b);
    check_pair(b, a);
    check_conversions(a);
    check_add_one(a);
  }
}

TEST_F(Sweep, EveryExponentPair) {
  OperandSource source(7);
  // The products run from 10^14, the smallest with 15 digits, to the 16 digits of kMax squared.
  // The last pair gives 999999999999990, whose nine leading 9s carry when rounded.
  const std::uint32_t fixed[][2] = {{kMin, kMin}, {kMax, kMax}, {kMax, kMin}, {10000001, 99999990}};
  // Exponent 0 belongs to zero alone, so the loops start at 1. The counters are int because a
  // uint8_t would wrap at 255 and never end the loop.
  for (int ea = 1; ea <= 255; ++ea) {
    for (int eb = 1; eb <= 255; ++eb) {
      for (const auto& m : fixed) {
        // With opposite signs add takes its difference branch and subtract its sum branch.
        check_pair(Decimal::from_parts(false, m[0], static_cast<std::uint8_t>(ea)),
                   Decimal::from_parts(true, m[1], static_cast<std::uint8_t>(eb)));
      }
      const Decimal a = Decimal::from_parts(source.below(2) == 0, source.mantissa(),
                                            static_cast<std::uint8_t>(ea));
      check_pair(a, Decimal::from_parts(source.below(2) == 0, source.mantissa(),
                                        static_cast<std::uint8_t>(eb)));
    }
  }
}

// The short way of add_one ends where the unit would carry into a ninth
// digit (9 + 1, 99999999 + 1) or falls below x's last place.
TEST_F(Sweep, AddOneAtEveryExponent) {
  OperandSource source(13);
  // Zero has exponent 0, so add_one's unsigned place wraps to a huge number and the full addition
  // is taken.
  check_add_one(Decimal{});
  for (int e = 1; e <= 255; ++e) {
    const auto exponent = static_cast<std::uint8_t>(e);
    for (std::uint32_t unit = 1; unit < kMin * 10; unit *= 10) {
      // The first two values straddle the carry. At exponent 129 the unit is 10000000: 90000000
      // reaches 10^8 and leaves the short way, 89999999 becomes 99999999 and stays.
      for (std::uint32_t m : {kMin * 10 - unit, kMin * 10 - unit - 1, kMin, kMin + unit}) {
        if (m < kMin) continue;
        check_add_one(Decimal::from_parts(false, m, exponent));
        check_add_one(Decimal::from_parts(true, m, exponent));
      }
    }
    for (int i = 0; i < 50; ++i)
      check_add_one(Decimal::from_parts(source.below(2) == 0, source.mantissa(), exponent));
  }
}

// The fused update against the two operations it stands for.
TEST(FusedSweep, MultiplySubtractIsMultiplyThenSubtract) {
  OperandSource source(314159);
  int failures = 0;
  for (int i = 0; i < 1000000; ++i) {
    const OperandSource::Triple t = source.triple();
    // On a fault the value keeps its initial state, and the comparison below includes it, so
    // multiply_subtract must return that same value with its fault.
    FusedResult want;
    try {
      const Decimal product = multiply(t.f, t.p);
      // The inner try keeps a fault of the subtraction from reaching the outer handler, which
      // would report it as one of the multiplication.
      try {
        want.value = subtract(t.a, product);
      } catch (const FaultRaised&) {
        want.fault = FusedFault::Subtract;
      }
    } catch (const FaultRaised&) {
      want.fault = FusedFault::Multiply;
    }
    const FusedResult got = multiply_subtract(t.a, t.f, t.p);
    if ((got.value != want.value || got.fault != want.fault) && ++failures <= 20) {
      ADD_FAILURE() << show(t.a) << " - " << show(t.f) << " x " << show(t.p) << ": got "
                    << show(got.value) << " fault " << static_cast<int>(got.fault) << ", want "
                    << show(want.value) << " fault " << static_cast<int>(want.fault);
    }
  }
}

// to_integer gives zero up to exponent 128, truncates from 129 to 136 and faults from 137.
// to_index already faults from 134, and at 133 when the whole part passes 65535.
TEST_F(Sweep, ConversionsAtEveryExponent) {
  OperandSource source(11);
  for (int e = 1; e <= 255; ++e) {
    for (int i = 0; i < 200; ++i) {
      check_conversions(Decimal::from_parts(source.below(2) == 0, source.mantissa(),
                                            static_cast<std::uint8_t>(e)));
    }
  }
}

}  // namespace
}  // namespace simeq
