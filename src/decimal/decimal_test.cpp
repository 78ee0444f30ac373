// The rules of Decimal pinned by hand-worked cases: the six-byte form, each
// operation's examples, the traps of its rounding (no guard digit, the early
// divide overflow test, underflow to the single zero) and its faults.
#include "decimal/decimal.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "runtime/run_fault.h"
#include "testing/decimal_text.h"

namespace simeq {
namespace {

using test_support::dec;

// "10 00 00 00 00 81" as six bytes.
Decimal::Bytes hex(std::string_view text) {
  Decimal::Bytes b{};
  // Each byte takes two digits and a space, so byte k starts at character 3k and the last one at
  // 15. A shorter text makes substr or stoi throw.
  for (std::size_t k = 0; k < b.size(); ++k) {
    b[k] = static_cast<std::uint8_t>(std::stoi(std::string(text.substr(3 * k, 2)), nullptr, 16));
  }
  return b;
}

std::string show(const Decimal::Bytes& b) {
  // The text is 17 characters and a terminator. Tests compare it as a string, so expected bytes
  // must be written with capital letters and single spaces.
  char out[20];
  std::snprintf(out, sizeof out, "%02X %02X %02X %02X %02X %02X", b[0], b[1], b[2], b[3], b[4],
                b[5]);
  return out;
}

// The fault an operation raised, or 0 when it returned.
int fault_of(const std::function<void()>& operation) {
  // Only FaultRaised counts as a fault. Any other exception leaves this function and fails the
  // test, so it cannot pass for a fault number.
  try {
    operation();
  } catch (const FaultRaised& raised) {
    return static_cast<int>(raised.fault);
  }
  return 0;
}

using Operation = Decimal (*)(const Decimal&, const Decimal&);

// The first four bytes hold two digits each, the fifth the sign and the last the exponent plus
// 0x80, for a value read as 0.d1d2... times a power of ten. So 50 is 0.50E2 with 82, and 0.001 is
// 0.1E-2 with 7E.
TEST(DecimalBytes, ValuesHaveTheirSixBytes) {
  struct Row {
    // Holds __LINE__, so that a failure message leads to the row and not just to the loop that
    // checks it.
    int line;
    const char* value;
    const char* bytes;
  } rows[] = {
      {__LINE__, "0", "00 00 00 00 00 00"},
      {__LINE__, "1", "10 00 00 00 00 81"},
      {__LINE__, "1.0", "10 00 00 00 00 81"},
      {__LINE__, "50", "50 00 00 00 00 82"},
      {__LINE__, "0.5", "50 00 00 00 00 80"},
      {__LINE__, "-2.5", "25 00 00 00 01 81"},
      {__LINE__, "0.001", "10 00 00 00 00 7E"},
      {__LINE__, "12345678", "12 34 56 78 00 88"},
      {__LINE__, "1.0E-128", "10 00 00 00 00 01"},
      {__LINE__, "9.9999999E+126", "99 99 99 99 00 FF"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << "line " << row.line << ": " << row.value);
    const Decimal value = dec(row.value);
    // Both directions are checked, since an error made alike in writing and reading the bytes
    // would survive a mere round trip.
    EXPECT_EQ(show(value.bytes()), row.bytes);
    EXPECT_EQ(Decimal::from_bytes(hex(row.bytes)), value);
  }
}

TEST(DecimalBytes, FromIntMatchesTheByteForm) {
  EXPECT_EQ(show(Decimal::from_int(1).bytes()), "10 00 00 00 00 81");
  EXPECT_EQ(show(Decimal::from_int(50).bytes()), "50 00 00 00 00 82");
  EXPECT_EQ(show(Decimal::from_int(12345678).bytes()), "12 34 56 78 00 88");
  EXPECT_EQ(show(Decimal::from_int(-99999999).bytes()), "99 99 99 99 01 88");
  EXPECT_EQ(show(Decimal::from_int(0).bytes()), "00 00 00 00 00 00");
  // Each side of every change in the count of digits, as the scanner reads it.
  for (std::int32_t p = 1; p <= 100000000; p *= 10) {
    // The last step takes p from 10^8 to 10^9, which still fits in 32 bits, so the loop ends
    // without overflow.
    for (const std::int32_t n : {p - 1, p, p + 1, -p + 1, -p}) {
      // At p = 10^8 only 99999999 and -99999999 have eight digits; the other three numbers are
      // skipped.
      if (n > 99999999 || n < -99999999) continue;
      SCOPED_TRACE(n);
      EXPECT_EQ(Decimal::from_int(n), dec(std::to_string(n)));
    }
  }
}

// The arithmetic and the ordering count on the single form. Were 01 00 00 00 00 81 let in, it
// would mean 0.1 and yet rank above 0.5, because its exponent 81 is compared before the digits.
TEST(DecimalBytes, MalformedBytesAreRefused) {
  struct Row {
    int line;
    const char* bytes;
  } rows[] = {
      {__LINE__, "1A 00 00 00 00 81"},  // nibble above 9
      {__LINE__, "A0 00 00 00 00 81"}, {__LINE__, "10 00 00 0F 00 81"},
      {__LINE__, "10 00 00 00 02 81"},  // sign neither plus nor minus
      {__LINE__, "01 00 00 00 00 81"},  // not normalised
      {__LINE__, "00 00 00 00 00 81"}, {__LINE__, "00 00 00 00 01 00"},  // a minus zero
      {__LINE__, "10 00 00 00 00 00"},                                   // digits with exponent 0
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << "line " << row.line << ": " << row.bytes);
    EXPECT_FALSE(Decimal::valid_bytes(hex(row.bytes)));
    // Bad bytes are reported by a standard exception and not by a FaultRaised, so fault_of would
    // not turn this into a number.
    EXPECT_THROW((void)Decimal::from_bytes(hex(row.bytes)), std::invalid_argument);
  }
}

// One case of a two-operand operation. The result is given as bytes and not as a value, so that
// the sign of a zero and the normalised form are pinned as well.
struct ArithmeticRow {
  int line;
  Operation operation;
  const char* a;
  const char* b;
  const char* result;  // bytes
};

void check_rows(const ArithmeticRow* begin, const ArithmeticRow* end) {
  for (const ArithmeticRow* row = begin; row != end; ++row) {
    SCOPED_TRACE(testing::Message() << "line " << row->line << ": " << row->a << ", " << row->b);
    const Decimal a = dec(row->a);
    const Decimal b = dec(row->b);
    // A fault is not caught here and ends the test as an exception, so these tables hold only
    // cases that return. Faulting ones belong in OperationsRaiseTheirFaults.
    const Decimal result = row->operation(a, b);
    EXPECT_EQ(show(result.bytes()), row->result);
    // Operands are left alone.
    EXPECT_EQ(a, dec(row->a));
    EXPECT_EQ(b, dec(row->b));
  }
}

// In 2 / 3 the mantissa 20000000 is below 30000000, so the first quotient digit would be 0: the
// dividend is scaled by 10^9 and the exponent drops from 129 to 128. The nine digits 666666666
// then round to 66666667.
TEST(DecimalArithmetic, WorkedExamples) {
  const ArithmeticRow rows[] = {
      {__LINE__, divide, "2", "3", "66 66 66 67 00 80"},
      {__LINE__, divide, "1", "3", "33 33 33 33 00 80"},
      {__LINE__, divide, "1", "7", "14 28 57 14 00 80"},
      {__LINE__, divide, "-6", "4", "15 00 00 00 01 81"},
      {__LINE__, add, "0.1", "0.2", "30 00 00 00 00 80"},
      {__LINE__, add, "10000000", "0.5", "10 00 00 01 00 88"},
      {__LINE__, add, "12345678", "0.49999999", "12 34 56 78 00 88"},
      {__LINE__, add, "99999999", "0.6", "10 00 00 00 00 89"},
      {__LINE__, subtract, "10000000", "0.5", "99 99 99 90 00 87"},
      {__LINE__, subtract, "1", "0.99999999", "00 00 00 00 00 00"},
      {__LINE__, subtract, "1", "0.00000005", "99 99 99 90 00 80"},
      {__LINE__, subtract, "1.0000001", "1", "10 00 00 00 00 7A"},
      {__LINE__, subtract, "5", "7", "20 00 00 00 01 81"},
      {__LINE__, add, "-3", "3", "00 00 00 00 00 00"},
      {__LINE__, multiply, "0.99999999", "0.99999999", "99 99 99 98 00 80"},
      {__LINE__, multiply, "0.12345679", "0.81", "10 00 00 00 00 80"},
      {__LINE__, multiply, "1.0E-64", "1.0E-64", "10 00 00 00 00 01"},
      {__LINE__, multiply, "1.0E-65", "1.0E-64", "00 00 00 00 00 00"},
      {__LINE__, divide, "0", "5", "00 00 00 00 00 00"},
  };
  check_rows(std::begin(rows), std::end(rows));
  // (1 / 3) x 3: the quotient's lost third does not come back.
  EXPECT_EQ(show(multiply(divide(dec("1"), dec("3")), dec("3")).bytes()), "99 99 99 99 00 80");
}

// Zero comes from cancelling, from a zero operand and from underflow, also of minus results. In
// 0.5E-127 - 0.49999999E-127 the mantissas differ by 1 at exponent 1; shifting in seven zeros
// takes the exponent to -6, and finish returns the plain zero.
TEST(DecimalArithmetic, EveryZeroHasTheSingleForm) {
  const ArithmeticRow rows[] = {
      {__LINE__, subtract, "1", "1", "00 00 00 00 00 00"},
      {__LINE__, add, "-3", "3", "00 00 00 00 00 00"},
      {__LINE__, add, "3", "-3", "00 00 00 00 00 00"},
      {__LINE__, multiply, "0", "-5", "00 00 00 00 00 00"},
      {__LINE__, multiply, "-5", "0", "00 00 00 00 00 00"},
      {__LINE__, divide, "0", "-5", "00 00 00 00 00 00"},
      {__LINE__, subtract, "0.5E-127", "0.49999999E-127", "00 00 00 00 00 00"},
      {__LINE__, multiply, "1.0E-128", "0.5", "00 00 00 00 00 00"},
      {__LINE__, multiply, "-1.0E-128", "0.5", "00 00 00 00 00 00"},
      {__LINE__, divide, "-1.0E-128", "2", "00 00 00 00 00 00"},
      {__LINE__, add, "0", "0", "00 00 00 00 00 00"},
      {__LINE__, subtract, "0", "0", "00 00 00 00 00 00"},
  };
  check_rows(std::begin(rows), std::end(rows));
}

// add returns the other operand before any alignment. subtract returns a before it turns the sign
// of b, so in 0 - 0 no zero is given a minus sign.
TEST(DecimalArithmetic, ZeroOperandLeavesTheOther) {
  const ArithmeticRow rows[] = {
      {__LINE__, add, "0", "-2.5", "25 00 00 00 01 81"},
      {__LINE__, add, "1.0E-128", "0", "10 00 00 00 00 01"},
      {__LINE__, subtract, "0", "2.5", "25 00 00 00 01 81"},
      {__LINE__, subtract, "0", "-2.5", "25 00 00 00 00 81"},
      {__LINE__, subtract, "9.9999999E+126", "0", "99 99 99 99 00 FF"},
  };
  check_rows(std::begin(rows), std::end(rows));
}

TEST(DecimalArithmetic, ExponentDifferenceEightStillRoundsNineDoesNot) {
  const ArithmeticRow rows[] = {
      {__LINE__, add, "10000000", "0.5", "10 00 00 01 00 88"},
      {__LINE__, add, "10000000", "0.49999999", "10 00 00 00 00 88"},
      {__LINE__, subtract, "10000000", "0.5", "99 99 99 90 00 87"},
      {__LINE__, subtract, "10000000", "0.4", "10 00 00 00 00 88"},
      {__LINE__, add, "100000000", "0.5", "10 00 00 00 00 89"},
      {__LINE__, add, "100000000", "0.99999999", "10 00 00 00 00 89"},
      {__LINE__, subtract, "100000000", "0.99999999", "10 00 00 00 00 89"},
      {__LINE__, add, "1", "1.0E-128", "10 00 00 00 00 81"},
      {__LINE__, add, "-1.0E-128", "9.9999999E+126", "99 99 99 99 00 FF"},
  };
  check_rows(std::begin(rows), std::end(rows));
}

TEST(DecimalArithmetic, CancellationHasNoGuardDigit) {
  const ArithmeticRow rows[] = {
      // S is rounded at L's last place first; the zeros shifted in stay zeros.
      {__LINE__, subtract, "1", "0.99999999", "00 00 00 00 00 00"},
      {__LINE__, subtract, "1", "0.99999995", "00 00 00 00 00 00"},
      {__LINE__, subtract, "1", "0.99999994", "10 00 00 00 00 7A"},
      {__LINE__, subtract, "1", "0.00000005", "99 99 99 90 00 80"},
      {__LINE__, subtract, "1", "0.00000004", "10 00 00 00 00 81"},
      {__LINE__, add, "-1", "0.12345678", "87 65 43 20 01 80"},
      {__LINE__, subtract, "10", "9.9999999", "00 00 00 00 00 00"},
      {__LINE__, subtract, "12345678", "12345677", "10 00 00 00 00 81"},
      {__LINE__, subtract, "0.3", "0.5", "20 00 00 00 01 80"},
  };
  check_rows(std::begin(rows), std::end(rows));
}

// For 99999999 + 1.6 the aligned part is 1 and the digit 6 falls off. The sum 100000000 has nine
// digits, so its own last digit 0 replaces the 6 for rounding; using the 6 would give 10000001.
TEST(DecimalArithmetic, RoundingCarryRaisesExponent) {
  const ArithmeticRow rows[] = {
      {__LINE__, add, "99999999", "1", "10 00 00 00 00 89"},
      {__LINE__, add, "99999999", "0.6", "10 00 00 00 00 89"},
      {__LINE__, add, "-99999999", "-0.5", "10 00 00 00 01 89"},
      {__LINE__, add, "99999999", "99999999", "20 00 00 00 00 89"},
      {__LINE__, add, "99999999", "99999996", "20 00 00 00 00 89"},
      {__LINE__, add, "99999999", "99999995", "19 99 99 99 00 89"},
      // The ninth digit of a nine-digit sum decides, not the aligned-off one.
      {__LINE__, add, "99999999", "1.6", "10 00 00 00 00 89"},
      {__LINE__, add, "99999999", "6.4", "10 00 00 01 00 89"},
      {__LINE__, multiply, "0.10000001", "0.9999999", "10 00 00 00 00 80"},
      {__LINE__, multiply, "-0.10000001", "0.9999999", "10 00 00 00 01 80"},
      {__LINE__, multiply, "9.9999999E+126", "1", "99 99 99 99 00 FF"},
  };
  check_rows(std::begin(rows), std::end(rows));
}

// In 0.5E+127 / 6 the exponent starts at 255, just within the limit, and drops to 254 because the
// first quotient digit is 0. In 1.0E-128 / 2 the same step goes from 1 to 0 and the result is
// zero.
TEST(DecimalArithmetic, DivideRoundsTheNinthQuotientDigit) {
  const ArithmeticRow rows[] = {
      {__LINE__, divide, "0.5E+127", "6", "83 33 33 33 00 FE"},
      {__LINE__, divide, "9.9999999E+126", "1", "99 99 99 99 00 FF"},
      {__LINE__, divide, "0.99999999", "0.99999999", "10 00 00 00 00 81"},
      {__LINE__, divide, "1.0E-128", "0.1", "10 00 00 00 00 02"},
      {__LINE__, divide, "1", "-8", "12 50 00 00 01 80"},
      {__LINE__, divide, "-1", "-0.99999999", "10 00 00 00 00 81"},
      {__LINE__, divide, "99999999", "10000000", "99 99 99 99 00 81"},
      {__LINE__, divide, "10000000", "99999999", "10 00 00 00 00 80"},
      {__LINE__, divide, "0.1E-126", "2", "50 00 00 00 00 01"},
      // First digit 0 at the smallest exponent: zero, not a fault.
      {__LINE__, divide, "1.0E-128", "2", "00 00 00 00 00 00"},
      {__LINE__, divide, "1.0E-128", "1.0E+126", "00 00 00 00 00 00"},
  };
  check_rows(std::begin(rows), std::end(rows));
}

// The stored exponents are 65 and 64, which less the bias 128 leave 1, and the 15-digit product
// takes that to 0. With 66 in place of 65 it stays at 1, and the carry then raises it to 2.
TEST(DecimalArithmetic, ProductUnderflowIsJudgedBeforeTheRoundingCarry) {
  // The 15-digit product 999999999999990 lowers e to 0 and gives zero, although
  // its rounding would have carried up to 1.0E-128.
  const ArithmeticRow rows[] = {
      {__LINE__, multiply, "0.10000001E-63", "0.9999999E-64", "00 00 00 00 00 00"},
      // One place higher, the same digits carry up to 1.0E-127.
      {__LINE__, multiply, "0.10000001E-62", "0.9999999E-64", "10 00 00 00 00 02"},
  };
  check_rows(std::begin(rows), std::end(rows));
}

// The order of the tests inside the operations shows here. 0 / 0 faults because the divisor is
// looked at before the dividend. 0.5E+127 / 0.6 overflows because the exponent is 256 before the
// zero first digit is known, although the exact quotient 0.8333...E+127 would fit.
TEST(DecimalFaults, OperationsRaiseTheirFaults) {
  struct Row {
    int line;
    // A std::function taking nothing lets operations with different parameters and return types
    // share one table.
    std::function<void()> operation;
    int fault;
  } rows[] = {
      {__LINE__, [] { (void)divide(dec("5"), dec("0")); }, 6},
      {__LINE__, [] { (void)divide(dec("0"), dec("0")); }, 6},
      {__LINE__, [] { (void)add(dec("9.9999999E+126"), dec("9.9999999E+126")); }, 5},
      {__LINE__, [] { (void)subtract(dec("-9.9999999E+126"), dec("9.9999999E+126")); }, 5},
      {__LINE__, [] { (void)add(dec("9.9999999E+126"), dec("0.5E+119")); }, 5},
      {__LINE__, [] { (void)multiply(dec("1.0E+64"), dec("1.0E+63")); }, 5},
      {__LINE__, [] { (void)multiply(dec("9.9999999E+126"), dec("1.0000001")); }, 5},
      {__LINE__, [] { (void)divide(dec("0.5E+127"), dec("0.6")); }, 5},
      {__LINE__, [] { (void)divide(dec("1.0E+126"), dec("1.0E-2")); }, 5},
      {__LINE__, [] { (void)to_integer(dec("100000000")); }, 1},
      {__LINE__, [] { (void)to_integer(dec("-100000000")); }, 1},
      {__LINE__, [] { (void)to_integer(dec("9.9999999E+126")); }, 1},
      {__LINE__, [] { (void)add_integer(dec("99999999"), dec("1")); }, 1},
      {__LINE__, [] { (void)to_index(dec("0.5")); }, 2},
      {__LINE__, [] { (void)to_index(dec("-1")); }, 2},
      {__LINE__, [] { (void)to_index(dec("-0.5")); }, 2},
      {__LINE__, [] { (void)to_index(dec("100000")); }, 2},
      {__LINE__, [] { (void)to_index(dec("65536")); }, 2},
      {__LINE__, [] { (void)to_index(dec("99999.9")); }, 2},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << "line " << row.line);
    // A row whose operation returns gives 0 here, which no row expects, so a missing fault fails
    // as surely as a wrong one.
    EXPECT_EQ(fault_of(row.operation), row.fault);
  }
}

// whole_subscript against its definition by the operations: a whole number
// (to_integer leaves it) from 1 to 65535, given as to_index gives it.
TEST(DecimalWholeSubscript, IsTheWholeNumbersToIndexKeeps) {
  constexpr Decimal kOne = Decimal::from_int(1);
  constexpr Decimal kPast = Decimal::from_int(65536);
  // The range tests come first so that to_integer and to_index see only values from 1 to below
  // 65536 and cannot fault. The return type is spelled out because 0 and to_index have different
  // types.
  const auto expected = [&](const Decimal& a) -> std::uint32_t {
    if (compare(a, kOne) < 0 || compare(a, kPast) >= 0 || !(to_integer(a) == a)) return 0;
    return to_index(a);
  };
  const auto check = [&](const Decimal& a) {
    SCOPED_TRACE(testing::Message() << "value " << show(a.bytes()));
    EXPECT_EQ(whole_subscript(a), expected(a));
  };
  // Going on to 100000 covers the whole numbers of five digits that no longer fit in 16 bits, and
  // the first one of six digits.
  for (std::int32_t n = 0; n <= 100000; ++n) {
    const Decimal x = Decimal::from_int(n);
    check(x);
    check(Decimal::from_int(-n));
    check(divide(x, Decimal::from_int(10)));  // a tenth off the whole numbers
    // From 1000 on the addend lies past the sum's last place: its digit 1 is the rounding digit
    // and is dropped, so the sum is n again and counts as whole.
    check(add(x, dec("0.00001")));            // the eighth digit of 999.99999
  }
  // 65535.001 has a whole part that fits, but 65535 * 1000 differs from its mantissa 65535001, so
  // the answer is 0. For 0.99999999 and 1E-127 the unsigned digit count wraps and fails the range
  // test.
  for (const char* text : {"0.99999999", "1.0000001", "65535.0", "65535.001", "65536", "1E5", "1E8",
                           "1E-127", "9.9999999E126", "-9.9999999E126"})
    check(dec(text));
}

// These stop one step short of cases that fault. 1.0E+63 squared has exponent 192 + 192 - 128 - 1
// = 255, while 1.0E+64 x 1.0E+63 would reach 256. Adding 0.4E+119 leaves rounding digit 4, where
// 0.5E+119 would carry past the largest value.
TEST(DecimalFaults, LargestValuesThatStillFit) {
  const ArithmeticRow rows[] = {
      {__LINE__, multiply, "1.0E+63", "1.0E+63", "10 00 00 00 00 FF"},
      {__LINE__, add, "9.9999999E+126", "0.4E+119", "99 99 99 99 00 FF"},
      {__LINE__, divide, "0.5E+127", "5", "10 00 00 00 00 FF"},
      {__LINE__, divide, "9.9999999E+126", "10", "99 99 99 99 00 FE"},
  };
  check_rows(std::begin(rows), std::end(rows));
}

TEST(DecimalCompare, OrdersValues) {
  struct Row {
    int line;
    // Operands are Decimals and not text, so that a value made by from_int can be compared with
    // one that was parsed.
    Decimal a;
    Decimal b;
    int order;  // -1, 0, 1
  } rows[] = {
      {__LINE__, dec("-2"), dec("-1"), -1},
      {__LINE__, dec("-1"), dec("0"), -1},
      {__LINE__, dec("0"), dec("0.1"), -1},
      {__LINE__, dec("0.1"), dec("1"), -1},
      {__LINE__, Decimal::from_int(1), dec("1.0"), 0},
      {__LINE__, dec("-2.5"), dec("-2.5"), 0},
      {__LINE__, dec("0"), dec("0"), 0},
      {__LINE__, dec("-9.9999999E+126"), dec("-1.0E-128"), -1},
      {__LINE__, dec("-1.0E-128"), dec("1.0E-128"), -1},
      {__LINE__, dec("12345678"), dec("12345679"), -1},
      {__LINE__, dec("99999999"), dec("100000000"), -1},
      {__LINE__, dec("-99999999"), dec("-100000000"), 1},
  };
  const auto sign = [](int v) { return (v > 0) - (v < 0); };
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << "line " << row.line);
    EXPECT_EQ(sign(compare(row.a, row.b)), row.order);
    // The swapped call must give the opposite sign, so a comparison that favours one side, also
    // among equal values, is caught.
    EXPECT_EQ(sign(compare(row.b, row.a)), -row.order);
  }
}

// Only the sign changes, digits and exponent being passed on as they are, so zero stays the single
// zero.
TEST(DecimalAbs, MakesTheSignPlus) {
  EXPECT_EQ(show(abs_value(dec("-2.5")).bytes()), "25 00 00 00 00 81");
  EXPECT_EQ(show(abs_value(dec("2.5")).bytes()), "25 00 00 00 00 81");
  EXPECT_EQ(show(abs_value(dec("0")).bytes()), "00 00 00 00 00 00");
}

// For 12345.678 the exponent says five digits before the point: 12345678 / 1000 * 1000 is 12345000
// and the exponent stays. The first digit is always kept, so no shift is needed. Below 1 the
// answer is the plain zero, also for -0.7.
TEST(DecimalToInteger, TruncatesTowardZero) {
  struct Row {
    int line;
    const char* value;
    const char* result;  // bytes
  } rows[] = {
      {__LINE__, "99999999", "99 99 99 99 00 88"},  {__LINE__, "-99999999", "99 99 99 99 01 88"},
      {__LINE__, "0.7", "00 00 00 00 00 00"},       {__LINE__, "-0.7", "00 00 00 00 00 00"},
      {__LINE__, "-2.5", "20 00 00 00 01 81"},      {__LINE__, "12345.678", "12 34 50 00 00 85"},
      {__LINE__, "9999999.9", "99 99 99 90 00 87"}, {__LINE__, "1.0E-128", "00 00 00 00 00 00"},
      {__LINE__, "0", "00 00 00 00 00 00"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << "line " << row.line << ": " << row.value);
    EXPECT_EQ(show(to_integer(dec(row.value)).bytes()), row.result);
  }
}

// The sum is made and rounded by add first and truncated afterwards. 99999999 is the largest whole
// sum it can return; one more has nine digits and faults.
TEST(DecimalToInteger, IntegerAdditionKeepsWholeSums) {
  EXPECT_EQ(show(add_integer(dec("50"), dec("1")).bytes()), "51 00 00 00 00 82");
  EXPECT_EQ(show(add_integer(dec("99999998"), dec("1")).bytes()), "99 99 99 99 00 88");
  EXPECT_EQ(show(add_integer(dec("-3"), dec("3")).bytes()), "00 00 00 00 00 00");
}

// Fractions are dropped here, where whole_subscript would answer 0. Values from 1 to below 100
// take the short way: 2.9 has leading digits 29 and gives 2, while 51 keeps both. 65535.9 takes
// the general way and still fits, since the limit is tested after truncation.
TEST(DecimalToIndex, GivesTheWholePart) {
  struct Row {
    int line;
    const char* value;
    unsigned result;
  } rows[] = {
      {__LINE__, "0", 0},         {__LINE__, "1", 1},         {__LINE__, "51", 51},
      {__LINE__, "2.9", 2},       {__LINE__, "1.0000001", 1}, {__LINE__, "65535.9", 65535},
      {__LINE__, "10000", 10000},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << "line " << row.line << ": " << row.value);
    EXPECT_EQ(to_index(dec(row.value)), row.result);
  }
}

}  // namespace
}  // namespace simeq
