// The number scanner through one input statement with a single INTEGER or
// REAL target: the value stored (as bytes), the echo, and the fault.
#include "input/scan_number.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "input/read_list.h"
#include "runtime/run_context.h"
#include "runtime/run_fault.h"
#include "testing/decimal_text.h"
#include "testing/memory_console.h"
#include "testing/small_random.h"
#include "testing/typing.h"

namespace simeq {
namespace {

using test_support::dec;
using test_support::echo_of;
using test_support::MemoryConsole;
using test_support::type_lines;

constexpr std::string_view kPrompt = "VALUE? ";
constexpr auto kIllegal = RunFault::IllegalCharacter;
constexpr auto kInputError = RunFault::InputError;

// prefix, n copies of c, suffix. Built by appending: GCC 12 warns falsely
// (-Wrestrict inside the library) on "x" + std::string(n, c) + "y".
std::string repeated(std::string_view prefix, std::size_t n, char c, std::string_view suffix) {
  std::string s(prefix);
  s.append(n, c);
  s.append(suffix);
  return s;
}

struct Case {
  int line;
  std::string typed;  // \r is Enter
  Decimal value{};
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
      EXPECT_EQ(target.bytes(), c->value.bytes());
    }
    EXPECT_EQ(con.output(), std::string(kPrompt) + echo_of(c->typed));
    EXPECT_EQ(con.keys_left(), 0u);
  }
}

TEST(ScanNumberTest, NumberOfEquationsAsInteger) {
  const Case cases[] = {
      {__LINE__, "3\r", dec("3")},
      {__LINE__, " +3  \r", dec("3")},
      {__LINE__, "003\r", dec("3")},
      {__LINE__, "1 2\r", dec("12")},
      {__LINE__, "-0\r", dec("0")},
      {__LINE__, "12345678\r", dec("12345678")},
      {__LINE__, "-12345678\r", dec("-12345678")},
      {__LINE__, "000000000012345678\r", dec("12345678")},
      {__LINE__, "123456789\r", {}, kInputError},
      {__LINE__, "3.7\r", {}, kIllegal},
      {__LINE__, "3.\r", {}, kIllegal},
      {__LINE__, ".\r", {}, kIllegal},
      {__LINE__, "3E1\r", {}, kIllegal},
      {__LINE__, "E5\r", {}, kIllegal},
      {__LINE__, "3 X\r", {}, kIllegal},
      {__LINE__, "3/\r", {}, kIllegal},
      {__LINE__, "3\t\r", {}, kIllegal},
      {__LINE__, "3,X\r", dec("3")},
      {__LINE__, ",\r", dec("0")},
      {__LINE__, "-\r", dec("0")},
      {__LINE__, "\r4\r", dec("4")},
      {__LINE__, "\r   \r\r7\r", dec("7")},
      // Ctrl-C on a line is a character like any other.
      {__LINE__, "3\x03\r", {}, kIllegal},
      {__LINE__, "3,\x03\r", dec("3")},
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
      {__LINE__, "1E-6\r", dec("1.0E-6")},
      {__LINE__, "1D-6\r", dec("1.0E-6")},
      {__LINE__, "1E -5\r", dec("1.0E-5")},
      {__LINE__, "1E- 5\r", dec("1.0E-5")},
      {__LINE__, "1E 1 2\r", dec("1.0E12")},
      {__LINE__, "1e-6\r", {}, kIllegal},
      {__LINE__, ".5E+2\r", dec("50")},
      {__LINE__, "12.5E-1\r", dec("1.25")},
      {__LINE__, ".5\r", dec("0.5")},
      {__LINE__, ". 5\r", dec("0.05")},
      {__LINE__, "0. 5\r", dec("0.05")},
      {__LINE__, "1 .5\r", dec("1.5")},
      {__LINE__, "1.2 5\r", dec("1.25")},
      {__LINE__, "1.234567891\r", dec("1.2345678")},
      {__LINE__, "1.2345678999\r", dec("1.2345678")},  // dropped, not rounded
      {__LINE__, "123456789\r", dec("123456780")},
      {__LINE__, "100.00\r", dec("100")},
      {__LINE__, "0.0012\r", dec("0.0012")},
      {__LINE__, "-.5\r", dec("-0.5")},
      {__LINE__, "- 5\r", dec("-5")},
      {__LINE__, "--5\r", dec("-5")},
      {__LINE__, "+-5\r", dec("-5")},
      {__LINE__, "-+5\r", dec("-5")},
      {__LINE__, "0-5\r", dec("-5")},
      {__LINE__, ".-5\r", dec("-0.5")},
      {__LINE__, "-0.0\r", dec("0")},
      {__LINE__, "5-\r", {}, kIllegal},
      {__LINE__, "5+\r", {}, kIllegal},
      {__LINE__, "1..2\r", {}, kIllegal},
      {__LINE__, "1E\r", {}, kIllegal},
      {__LINE__, "1E+\r", {}, kIllegal},
      {__LINE__, "1E--5\r", {}, kIllegal},
      {__LINE__, "1E,\r", {}, kIllegal},
      {__LINE__, "1E5X\r", {}, kIllegal},
      {__LINE__, "1E5.\r", {}, kIllegal},
      {__LINE__, "1E5,X\r", dec("100000")},
      {__LINE__, "E5\r", dec("0")},
      {__LINE__, ".\r", dec("0")},
      {__LINE__, "9.9999999E126\r", dec("9.9999999E126")},
      {__LINE__, "1E126\r", dec("1.0E126")},
      {__LINE__, "1E127\r", {}, kInputError},
      {__LINE__, "1E128\r", {}, kInputError},
      {__LINE__, "1E-127\r", dec("1.0E-127")},
      {__LINE__, ".1E-127\r", dec("1.0E-128")},
      {__LINE__, ".01E-127\r", {}, kInputError},
      // The typed exponent is limited by itself, whatever its sign and the
      // digits: 10E-128 would be in range but its exponent is not.
      {__LINE__, "10E-128\r", {}, kInputError},
      {__LINE__, "0E200\r", {}, kInputError},
      {__LINE__, "1E127X\r", {}, kInputError},  // E before the end character
      {__LINE__, "1E200X\r", {}, kInputError},
      // Counts far beyond eight digits, up to a full line.
      {__LINE__, repeated("1", 126, '0', "\r"), dec("1.0E126")},
      {__LINE__, repeated("", 127, '9', "\r"), dec("9.9999999E126")},
      {__LINE__, repeated("", 128, '9', "\r"), {}, kInputError},
      {__LINE__, repeated("", 249, '9', "\r"), {}, kInputError},
      {__LINE__, repeated(".", 248, '0', "\r"), dec("0")},
      {__LINE__, repeated(".", 127, '0', "1\r"), dec("1.0E-128")},
      {__LINE__, repeated(".", 128, '0', "1\r"), {}, kInputError},
      {__LINE__, repeated(".", 126, '0', "1E-1\r"), dec("1.0E-128")},
  };
  check_cases(ValueKind::Real, std::begin(cases), std::end(cases));
}

// What one input statement of a row left behind: the values, and the fault.
struct RowRead {
  std::vector<Decimal> values;
  std::optional<RunFault> fault;
};

RowRead read_row(const std::string& typed, int count, ValueKind kind) {
  MemoryConsole con;
  type_lines(con, typed);
  RunContext ctx(con);
  std::vector<Decimal> cells(static_cast<std::size_t>(count), Decimal::from_int(-77));
  const ArrayView a{cells.data(), 1, static_cast<std::uint16_t>(count)};
  const Decimal one = Decimal::from_int(1);
  const Decimal limit = Decimal::from_int(count);
  Decimal j{};
  const IoItem element[] = {IoItem::make_value(Target::element(a, one, j), kind)};
  const IoItem list[] = {IoItem::make_group(IoGroup{&j, &one, &limit, &one, element})};
  RowRead r;
  try {
    read_list(ctx, list);
  } catch (const FaultRaised& f) {
    r.fault = f.fault;
  }
  r.values = cells;
  return r;
}

// Values typed plainly (a minus, digits, a point) are taken in one sweep;
// a plus in front, which changes nothing, sends them through the rules
// character by character. Both ways must store the same and fault alike.
TEST(ScanNumberTest, PlainValuesScanAsByTheCharacterRules) {
  test_support::SmallRandom next(99);
  auto digits = [&](std::uint32_t most) {
    std::string d;
    const std::uint32_t n = next(most + 1);
    const bool zeros = next(3) == 0;
    for (std::uint32_t i = 0; i < n; ++i)
      d.push_back(static_cast<char>('0' + (zeros && i < n / 2 ? 0 : next(10))));
    return d;
  };
  for (int trial = 0; trial < 3000; ++trial) {
    SCOPED_TRACE(trial);
    const int count = 1 + static_cast<int>(next(12));
    std::string plain;
    std::string plus;
    std::size_t line_length = 0;
    for (int k = 0; k < count; ++k) {
      std::string v = next(2) == 0 ? "-" : "";
      v += digits(next(8) == 0 ? 40 : 10);
      if (next(2) == 0) {
        v.push_back('.');
        v += digits(12);
      }
      const bool line_end = next(3) == 0 || line_length + v.size() > 180;
      // An empty line is passed over, while "+" alone is a value: no such row.
      if (line_end && v.empty()) v.push_back('0');
      v.push_back(line_end ? '\r' : ',');
      plain += v;
      plus.push_back('+');
      plus += v;
      line_length = line_end ? 0 : line_length + v.size();
    }
    for (ValueKind kind : {ValueKind::Real, ValueKind::Integer}) {
      const RowRead swept = read_row(plain, count, kind);
      const RowRead ruled = read_row(plus, count, kind);
      EXPECT_EQ(swept.fault, ruled.fault) << plain;
      for (int k = 0; k < count; ++k)
        EXPECT_EQ(swept.values[static_cast<std::size_t>(k)].bytes(),
                  ruled.values[static_cast<std::size_t>(k)].bytes())
            << "value " << k << " of " << plain;
    }
  }
  // Values that end at the last positions a line can hold, where the line
  // has fewer than eight positions left behind a digit run. A blank in front
  // of them, which changes nothing, sends them through the rules.
  for (const std::string last : {"-1234567.891", "0.00012345678", "98765432109", "7"}) {
    for (std::size_t end = InputLine::kMaxTyped - 9; end <= InputLine::kMaxTyped; ++end) {
      std::string row;
      int count = 1;
      while (row.size() + 3 + last.size() <= end) {
        row += "5,";
        ++count;
      }
      std::string blank = row;
      row.append(end - row.size() - last.size(), '0');  // leading zeros of the last value
      blank.push_back(' ');
      blank.append(end - blank.size() - last.size(), '0');
      row += last + "\r";
      blank += last + "\r";
      SCOPED_TRACE(row);
      const RowRead swept = read_row(row, count, ValueKind::Real);
      const RowRead ruled = read_row(blank, count, ValueKind::Real);
      EXPECT_EQ(swept.fault, ruled.fault);
      EXPECT_EQ(swept.values[static_cast<std::size_t>(count - 1)].bytes(),
                ruled.values[static_cast<std::size_t>(count - 1)].bytes());
    }
  }
}

// The short way against the whole rules on one line state: where it takes a
// value it must store the same and leave the line where they leave it, and
// where it does not, it must not have read anything. Lines of every length
// up to the longest, with the value read from near their start or their
// last positions, of characters that begin, continue, end or spoil a value.
TEST(ScanNumberTest, ShortWayLeavesTheLineAsTheRulesDo) {
  test_support::SmallRandom next(5);
  constexpr std::string_view kAlphabet = "0000123456789--..,, E+x/D\t";
  std::size_t taken = 0;
  for (int trial = 0; trial < 40000; ++trial) {
    SCOPED_TRACE(trial);
    std::string typed;
    for (std::uint32_t n = 1 + next(24); n > 0; --n)
      typed.push_back(kAlphabet[next(static_cast<std::uint32_t>(kAlphabet.size()))]);
    // Half of the lines put these characters last on a line of up to 249.
    const std::size_t lead = next(2) == 0 ? InputLine::kMaxTyped - typed.size() - next(8) : 0;
    InputState before;
    std::memset(before.line.positions.data(), '7', lead);
    std::memcpy(before.line.positions.data() + lead, typed.data(), typed.size());
    before.line.length = lead + typed.size();
    before.has_line = true;
    before.read = lead + (next(4) == 0 ? next(static_cast<std::uint32_t>(typed.size()) + 1) : 0);
    for (ValueKind kind : {ValueKind::Real, ValueKind::Integer}) {
      MemoryConsole con;  // no keys: a line the rules would read is all Ctrl-Z
      InputState shorter = before;
      Decimal value = Decimal::from_int(-77);
      if (!scan_short_value(shorter, kind, value)) {
        EXPECT_EQ(shorter.read, before.read) << typed;
        EXPECT_EQ(value, Decimal::from_int(-77)) << typed;
        continue;
      }
      ++taken;
      InputState ruled = before;
      Decimal by_rules;
      try {
        by_rules = scan_number_by_rules(con, ruled, kind);
      } catch (const FaultRaised& f) {
        ADD_FAILURE() << "the rules fault " << static_cast<int>(f.fault) << " on " << typed;
        continue;
      }
      EXPECT_EQ(value.bytes(), by_rules.bytes()) << typed;
      EXPECT_EQ(shorter.read, ruled.read) << typed;
      EXPECT_EQ(shorter.has_line, ruled.has_line) << typed;
    }
  }
  EXPECT_GT(taken, 2000u);  // the alphabet gives the short way its share
}

// Each value the short way can take, one digit count, point place and sign
// at a time, and with what may follow it: the mantissa of up to eight of its
// digits is made from two loads and a mask, so every digit count and point
// place is tried against the rules.
TEST(ScanNumberTest, ShortWayTakesEveryShapeAsTheRulesDo) {
  std::size_t taken = 0;
  for (std::size_t digits = 1; digits <= 15; ++digits) {
    for (std::size_t point = 0; point <= digits + 1; ++point) {  // digits + 1: none
      for (std::size_t zeros = 0; zeros <= digits; ++zeros) {
        for (std::string_view sign : {"", "-"}) {
          for (std::string_view end : {",", "", ",5", "/", " ", "E1"}) {
            std::string typed(sign);
            for (std::size_t k = 0; k < digits; ++k) {
              if (k == point) typed.push_back('.');
              typed.push_back(k < zeros ? '0' : static_cast<char>('1' + (k * 7 + digits) % 9));
            }
            if (point == digits) typed.push_back('.');
            typed += end;
            SCOPED_TRACE(typed);
            InputState before;
            std::memcpy(before.line.positions.data(), typed.data(), typed.size());
            before.line.length = typed.size();
            before.has_line = true;
            before.read = 0;
            for (ValueKind kind : {ValueKind::Real, ValueKind::Integer}) {
              InputState shorter = before;
              Decimal value;
              if (!scan_short_value(shorter, kind, value)) continue;
              ++taken;
              MemoryConsole con;
              InputState ruled = before;
              const Decimal by_rules = scan_number_by_rules(con, ruled, kind);
              EXPECT_EQ(value.bytes(), by_rules.bytes());
              EXPECT_EQ(shorter.read, ruled.read);
              EXPECT_EQ(shorter.has_line, ruled.has_line);
            }
          }
        }
      }
    }
  }
  EXPECT_GT(taken, 1000u);
}

// A stretch of a row against the short way one value at a time: lines of
// values joined by commas, some of which the short way refuses, read into
// every other entry. The stretch must take as many, store the same where
// they go and nothing elsewhere, and leave the line where they leave it,
// its commas found ahead across the refreshes of their mask.
TEST(ScanNumberTest, StretchTakesWhatTheShortWayTakesOneByOne) {
  test_support::SmallRandom next(11);
  constexpr std::string_view kValueAlphabet = "0000123456789-.";
  constexpr std::string_view kSpoilers = " E/";
  std::size_t taken = 0;
  for (int trial = 0; trial < 20000; ++trial) {
    SCOPED_TRACE(trial);
    std::string typed;
    while (typed.size() < InputLine::kMaxTyped - 40) {
      for (std::uint32_t n = 1 + next(14); n > 0; --n)
        typed.push_back(kValueAlphabet[next(static_cast<std::uint32_t>(kValueAlphabet.size()))]);
      if (next(30) == 0)
        typed.push_back(kSpoilers[next(static_cast<std::uint32_t>(kSpoilers.size()))]);
      if (next(12) == 0) break;
      typed.push_back(',');
    }
    InputState before;
    std::memcpy(before.line.positions.data(), typed.data(), typed.size());
    before.line.length = typed.size();
    before.has_line = true;
    before.read = next(3) == 0 ? next(static_cast<std::uint32_t>(typed.size())) : 0;
    const auto count = 1 + next(40);
    for (ValueKind kind : {ValueKind::Real, ValueKind::Integer}) {
      const Decimal untouched = Decimal::from_int(-77);
      std::vector<Decimal> one_by_one(2 * count, untouched);
      InputState single = before;
      std::uint32_t took = 0;
      while (took < count && single.read <= single.line.length &&
             scan_short_value(single, kind, one_by_one[2 * took]))
        ++took;
      std::vector<Decimal> stretch(2 * count, untouched);
      InputState together = before;
      taken += took;
      EXPECT_EQ(scan_short_values(together, kind, stretch.data(), 2, count), took) << typed;
      for (std::size_t k = 0; k < stretch.size(); ++k)
        EXPECT_EQ(stretch[k].bytes(), one_by_one[k].bytes()) << typed << " at " << k;
      EXPECT_EQ(together.read, single.read) << typed;
      EXPECT_EQ(together.has_line, single.has_line) << typed;
      EXPECT_EQ(together.value_begun, single.value_begun) << typed;
    }
  }
  EXPECT_GT(taken, 20000u);
}

}  // namespace
}  // namespace simeq
