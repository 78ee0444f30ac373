// The number scanner through one input statement with a single INTEGER or
// REAL target: the value stored (as bytes), the echo, and the fault.
#include "input/scan_number.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "input/read_list.h"
#include "input/typing_test_support.h"
#include "runtime/memory_console.h"
#include "runtime/run_context.h"
#include "runtime/run_fault.h"

namespace simeq {
namespace {

using typing::echo_of;
using typing::kZero;
using typing::minus;
using typing::plus;
using typing::type_lines;

constexpr std::string_view kPrompt = "VALUE? ";
constexpr auto kIllegal = RunFault::IllegalCharacter;
constexpr auto kInputError = RunFault::InputError;

struct Case {
  int line;
  std::string typed;  // \r is Enter
  Decimal::Bytes value{};
  std::optional<RunFault> fault{};
};

void check_cases(ValueKind kind, const Case* begin, const Case* end) {
  const Decimal untouched = Decimal::from_int(-77);
  for (const Case* c = begin; c != end; ++c) {
    SCOPED_TRACE(c->line);
    MemoryConsole con;
    type_lines(con, c->typed);
    RunContext ctx(con);
    Decimal target = untouched;
    const IoItem list[] = {IoItem::make_text(kPrompt),
                           IoItem::make_value(Target::of(target), kind)};
    std::optional<RunFault> fault;
    try {
      read_list(ctx, list);
    } catch (const FaultRaised& f) {
      fault = f.fault;
    }
    EXPECT_EQ(fault, c->fault);
    if (c->fault) {
      EXPECT_EQ(target, untouched);
    } else {
      EXPECT_EQ(target.bytes(), c->value);
    }
    EXPECT_EQ(con.output(), std::string(kPrompt) + echo_of(c->typed));
    EXPECT_EQ(con.keys_left(), 0u);
  }
}

TEST(ScanNumberTest, NumberOfEquationsAsInteger) {
  const Case cases[] = {
      {__LINE__, "3\r", plus(0x30000000, 0x81)},
      {__LINE__, " +3  \r", plus(0x30000000, 0x81)},
      {__LINE__, "003\r", plus(0x30000000, 0x81)},
      {__LINE__, "1 2\r", plus(0x12000000, 0x82)},
      {__LINE__, "-0\r", kZero},
      {__LINE__, "12345678\r", plus(0x12345678, 0x88)},
      {__LINE__, "-12345678\r", minus(0x12345678, 0x88)},
      {__LINE__, "000000000012345678\r", plus(0x12345678, 0x88)},
      {__LINE__, "123456789\r", {}, kInputError},
      {__LINE__, "3.7\r", {}, kIllegal},
      {__LINE__, "3.\r", {}, kIllegal},
      {__LINE__, ".\r", {}, kIllegal},
      {__LINE__, "3E1\r", {}, kIllegal},
      {__LINE__, "E5\r", {}, kIllegal},
      {__LINE__, "3 X\r", {}, kIllegal},
      {__LINE__, "3/\r", {}, kIllegal},
      {__LINE__, "3\t\r", {}, kIllegal},
      {__LINE__, "3,X\r", plus(0x30000000, 0x81)},
      {__LINE__, ",\r", kZero},
      {__LINE__, "-\r", kZero},
      {__LINE__, "\r4\r", plus(0x40000000, 0x81)},
      {__LINE__, "\r   \r\r7\r", plus(0x70000000, 0x81)},
      // Ctrl-C on a line is a character like any other.
      {__LINE__, "3\x03\r", {}, kIllegal},
      {__LINE__, "3,\x03\r", plus(0x30000000, 0x81)},
      // Order of the tests: the end character before the INTEGER tests, the
      // point before the magnitude, a scanning fault before all of them.
      {__LINE__, "123456789X\r", {}, kIllegal},
      {__LINE__, "123456789.5\r", {}, kIllegal},
      {__LINE__, "1E200\r", {}, kInputError},
      {__LINE__, "999999999E-1\r", {}, kIllegal},
  };
  check_cases(ValueKind::Integer, std::begin(cases), std::end(cases));
}

TEST(ScanNumberTest, PivotLimitAsReal) {
  const Case cases[] = {
      {__LINE__, "1E-6\r", plus(0x10000000, 0x7B)},
      {__LINE__, "1D-6\r", plus(0x10000000, 0x7B)},
      {__LINE__, "1E -5\r", plus(0x10000000, 0x7C)},
      {__LINE__, "1E- 5\r", plus(0x10000000, 0x7C)},
      {__LINE__, "1E 1 2\r", plus(0x10000000, 0x8D)},
      {__LINE__, "1e-6\r", {}, kIllegal},
      {__LINE__, ".5E+2\r", plus(0x50000000, 0x82)},
      {__LINE__, "12.5E-1\r", plus(0x12500000, 0x81)},
      {__LINE__, ".5\r", plus(0x50000000, 0x80)},
      {__LINE__, ". 5\r", plus(0x50000000, 0x7F)},
      {__LINE__, "0. 5\r", plus(0x50000000, 0x7F)},
      {__LINE__, "1 .5\r", plus(0x15000000, 0x81)},
      {__LINE__, "1.2 5\r", plus(0x12500000, 0x81)},
      {__LINE__, "1.234567891\r", plus(0x12345678, 0x81)},
      {__LINE__, "1.2345678999\r", plus(0x12345678, 0x81)},  // dropped, not rounded
      {__LINE__, "123456789\r", plus(0x12345678, 0x89)},
      {__LINE__, "100.00\r", plus(0x10000000, 0x83)},
      {__LINE__, "0.0012\r", plus(0x12000000, 0x7E)},
      {__LINE__, "-.5\r", minus(0x50000000, 0x80)},
      {__LINE__, "- 5\r", minus(0x50000000, 0x81)},
      {__LINE__, "--5\r", minus(0x50000000, 0x81)},
      {__LINE__, "+-5\r", minus(0x50000000, 0x81)},
      {__LINE__, "-+5\r", minus(0x50000000, 0x81)},
      {__LINE__, "0-5\r", minus(0x50000000, 0x81)},
      {__LINE__, ".-5\r", minus(0x50000000, 0x80)},
      {__LINE__, "-0.0\r", kZero},
      {__LINE__, "5-\r", {}, kIllegal},
      {__LINE__, "5+\r", {}, kIllegal},
      {__LINE__, "1..2\r", {}, kIllegal},
      {__LINE__, "1E\r", {}, kIllegal},
      {__LINE__, "1E+\r", {}, kIllegal},
      {__LINE__, "1E--5\r", {}, kIllegal},
      {__LINE__, "1E,\r", {}, kIllegal},
      {__LINE__, "1E5X\r", {}, kIllegal},
      {__LINE__, "1E5.\r", {}, kIllegal},
      {__LINE__, "1E5,X\r", plus(0x10000000, 0x86)},
      {__LINE__, "E5\r", kZero},
      {__LINE__, ".\r", kZero},
      {__LINE__, "9.9999999E126\r", plus(0x99999999, 0xFF)},
      {__LINE__, "1E126\r", plus(0x10000000, 0xFF)},
      {__LINE__, "1E127\r", {}, kInputError},
      {__LINE__, "1E128\r", {}, kInputError},
      {__LINE__, "1E-127\r", plus(0x10000000, 0x02)},
      {__LINE__, ".1E-127\r", plus(0x10000000, 0x01)},
      {__LINE__, ".01E-127\r", {}, kInputError},
      // The typed exponent is limited by itself, whatever its sign and the
      // digits: 10E-128 would be in range but its exponent is not.
      {__LINE__, "10E-128\r", {}, kInputError},
      {__LINE__, "0E200\r", {}, kInputError},
      {__LINE__, "1E127X\r", {}, kInputError},  // E before the end character
      {__LINE__, "1E200X\r", {}, kInputError},
      // Counts far beyond eight digits, up to a full line.
      {__LINE__, "1" + std::string(126, '0') + "\r", plus(0x10000000, 0xFF)},
      {__LINE__, std::string(127, '9') + "\r", plus(0x99999999, 0xFF)},
      {__LINE__, std::string(128, '9') + "\r", {}, kInputError},
      {__LINE__, std::string(249, '9') + "\r", {}, kInputError},
      {__LINE__, "." + std::string(248, '0') + "\r", kZero},
      {__LINE__, "." + std::string(127, '0') + "1\r", plus(0x10000000, 0x01)},
      {__LINE__, "." + std::string(128, '0') + "1\r", {}, kInputError},
      {__LINE__, "." + std::string(126, '0') + "1E-1\r", plus(0x10000000, 0x01)},
  };
  check_cases(ValueKind::Real, std::begin(cases), std::end(cases));
}

}  // namespace
}  // namespace simeq
