// write_list: whole output statements, byte for byte as the console gets
// them, the abort check between list entries, and what a fault leaves behind.
#include "format/write_list.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "runtime/output_buffer.h"
#include "runtime/run_fault.h"
#include "runtime/stream_console.h"
#include "testing/decimal_text.h"
#include "testing/field_layout_reference.h"
#include "testing/memory_console.h"
#include "testing/row_fields.h"
#include "testing/test_pipe.h"

namespace simeq {
namespace {

using test_support::dec;
using test_support::f13_7_whole;
using test_support::MemoryConsole;

struct Value {
  std::string text;
  ValueKind kind = ValueKind::Real;
};

constexpr std::string_view kRowFormat = "(' ',7F13.7)";
constexpr std::string_view kPivotFormat = "('0SMALL PIVOT - MATRIX MAY BE SINGULAR')";
constexpr std::string_view kDeterFormat =
    "('0DETER  = ',E14.6/'0         A(1,1)...A(',I2,',',I2,')'/' ')";

class WriteList : public ::testing::Test {
 protected:
  // Holds the values and the list that names them.
  void set_values(const std::vector<Value>& values) {
    store_.clear();
    items_.clear();
    store_.reserve(values.size());
    for (const Value& v : values) {
      store_.push_back(dec(v.text));
      items_.push_back(IoItem::make_value(Target::of(store_.back()), v.kind));
    }
  }
  void add_text(std::string_view text) { items_.push_back(IoItem::make_text(text)); }

  // A fresh console, with nothing written and no keys.
  MemoryConsole& new_console() { return con_.emplace(); }
  const std::string& output() const { return con_->output(); }

  // Runs the statement; the fault it raised, if any.
  std::optional<RunFault> run(std::string_view format, int unit = 1) {
    RunContext ctx(*con_);
    try {
      write_list(ctx, unit, format, items_);
    } catch (const FaultRaised& f) {
      return f.fault;
    }
    return std::nullopt;
  }

  std::optional<MemoryConsole> con_{std::in_place};
  std::vector<Decimal> store_;
  std::vector<IoItem> items_;
};

// A row of `count` whole numbers 1, 2, ... as F13.7 lays them out.
std::vector<Value> whole_numbers(int count) {
  std::vector<Value> values;
  for (int k = 1; k <= count; ++k) values.push_back({std::to_string(k)});
  return values;
}

struct Statement {
  int line;
  std::string_view format;
  std::vector<Value> values;
  std::string expected;
};

TEST_F(WriteList, WholeStatements) {
  const ValueKind kInt = ValueKind::Integer;
  const Statement cases[] = {
      {__LINE__,
       kRowFormat,
       {{"1"}, {"-0.5"}, {"3"}},
       "     1.0000000   -0.5000000    3.0000000\r\n"},
      {__LINE__, kPivotFormat, {}, "0SMALL PIVOT - MATRIX MAY BE SINGULAR\r\n"},
      {__LINE__,
       kDeterFormat,
       {{"24.5"}, {"3", kInt}, {"4", kInt}},
       "0DETER  =  0.245000E+002\r\n0         A(1,1)...A( 3, 4)\r\n \r\n"},
      // Reuse goes back into the group with both its passes.
      {__LINE__,
       "(I3,2(I2,I1))",
       {{"1", kInt}, {"2", kInt}, {"3", kInt}, {"4", kInt}, {"5", kInt}, {"6", kInt}, {"7", kInt}},
       "  1 23 45\r\n 67\r\n"},
      // The first element takes a value: the empty list gives an empty record.
      {__LINE__, "(F5.1,'X')", {}, "\r\n"},
      {__LINE__, "(A1)", {}, "\r\n"},
      // After the last value, the text up to the next field is still written.
      {__LINE__, "(I2,' END',2X,I2,'NOT')", {{"7", kInt}}, " 7 END  \r\n"},
      // Slashes make records, empty ones too; X places blanks.
      {__LINE__, "(I1,2/,3X,I1)", {{"1", kInt}, {"2", kInt}}, "1\r\n\r\n   2\r\n"},
      // Z: the record goes out without its line end; the next one follows on.
      {__LINE__, "('A',Z/'B')", {}, "AB\r\n"},
      {__LINE__, "(I1,Z,I2)", {{"1", kInt}, {"2", kInt}}, "1 2"},
      {__LINE__, "(I1,2Z,I2)", {{"1", kInt}, {"2", kInt}, {"3", kInt}}, "1 2 3"},
      // Literals with quotes, ampersands and control characters.
      {__LINE__, "('IT''S &&&G')", {}, "IT'S &\a\r\n"},
      // G follows the kind of the value.
      {__LINE__, "(2G12.4)", {{"5", kInt}, {"5"}}, "           5  5.000     \r\n"},
      {__LINE__, "(F5.1)", {{"1"}, {"2"}, {"3"}}, "  1.0\r\n  2.0\r\n  3.0\r\n"},
  };
  for (const Statement& c : cases) {
    SCOPED_TRACE(::testing::Message() << "line " << c.line << ": " << c.format);
    new_console();
    set_values(c.values);
    EXPECT_EQ(run(c.format), std::nullopt);
    EXPECT_EQ(output(), c.expected);
  }
}

TEST_F(WriteList, TextReadWhenBuiltWritesAsTheTextItself) {
  static constexpr auto kRow = compile_format("(' ',7F13.7)");
  static constexpr auto kDeter =
      compile_format("('0DETER  = ',E14.6/'0         A(1,1)...A(',I2,',',I2,')'/' ')");
  static constexpr auto kBad = compile_format("(F3.0/'AB',F3.0,Q)");
  struct Pair {
    int line;
    CompiledFormat compiled;
    std::string_view text;
    std::vector<Value> values;
  };
  const Pair cases[] = {
      {__LINE__, kRow, kRowFormat, whole_numbers(15)},
      {__LINE__, kDeter, kDeterFormat, {{"-0.5"}, {"51", ValueKind::Integer}, {"7"}}},
      {__LINE__, kBad, "(F3.0/'AB',F3.0,Q)", whole_numbers(2)},
  };
  for (const Pair& c : cases) {
    SCOPED_TRACE(::testing::Message() << "line " << c.line << ": " << c.text);
    set_values(c.values);
    new_console();
    const std::optional<RunFault> from_text = run(c.text);
    const std::string text_output = output();
    new_console();
    RunContext ctx(*con_);
    std::optional<RunFault> compiled;
    try {
      write_list(ctx, 1, c.compiled, items_);
    } catch (const FaultRaised& f) {
      compiled = f.fault;
    }
    EXPECT_EQ(compiled, from_text);
    EXPECT_EQ(output(), text_output);
    EXPECT_FALSE(text_output.empty());
  }
}

TEST_F(WriteList, RowFormatStartsEveryRecordWithItsBlank) {
  struct Row {
    int line;
    int count;
    std::vector<int> record_lengths;
  };
  const Row rows[] = {
      {__LINE__, 7, {92}},
      {__LINE__, 8, {92, 14}},
      {__LINE__, 51, {92, 92, 92, 92, 92, 92, 92, 27}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(::testing::Message() << "line " << r.line << ": " << r.count << " values");
    new_console();
    set_values(whole_numbers(r.count));
    ASSERT_EQ(run(kRowFormat), std::nullopt);
    std::string expected;
    int k = 1;
    for (int length : r.record_lengths) {
      expected += ' ';
      for (int f = 0; f < (length - 1) / 13; ++f) expected += f13_7_whole(k++);
      expected += "\r\n";
    }
    EXPECT_EQ(k, r.count + 1);
    EXPECT_EQ(output(), expected);
  }
}

TEST_F(WriteList, ZRecordJoinsTheNextStatementsOutput) {
  ASSERT_EQ(run("(Z'AB')"), std::nullopt);
  EXPECT_EQ(output(), "AB");
  ASSERT_EQ(run("('CD')"), std::nullopt);
  EXPECT_EQ(output(), "ABCD\r\n");
}

TEST_F(WriteList, TextItemsArePlacedWithoutADescriptor) {
  add_text("AB");
  store_.reserve(1);
  store_.push_back(dec("5"));
  items_.push_back(IoItem::make_value(Target::of(store_.back()), ValueKind::Integer));
  ASSERT_EQ(run("(I2)"), std::nullopt);
  EXPECT_EQ(output(), "AB 5\r\n");
}

TEST_F(WriteList, RecordOf249CharactersIsWrittenAnd250thFaults) {
  ASSERT_EQ(run("(249X)"), std::nullopt);
  EXPECT_EQ(output(), std::string(249, ' ') + "\r\n");
  new_console();
  EXPECT_EQ(run("('A'/200X,49X,'B')"), RunFault::LineTooLong);
  EXPECT_EQ(output(), "A\r\n");  // the ended record stays, the long one is lost
}

TEST_F(WriteList, FaultLeavesEndedRecordsAndLosesTheOneBeingBuilt) {
  set_values(whole_numbers(8));
  // Ctrl-C becomes waiting once the first record is out; the check before
  // the end of the list finds it while the second record is being built.
  con_->type_key(key::kCtrlC, 94);
  EXPECT_EQ(run(kRowFormat), RunFault::ConsoleAbort);
  std::string first = " ";
  for (int k = 1; k <= 7; ++k) first += f13_7_whole(k);
  EXPECT_EQ(output(), first + "\r\n");
}

TEST_F(WriteList, IllegalFormatMidStatementKeepsEarlierRecords) {
  set_values({{"1"}, {"2"}});
  EXPECT_EQ(run("(F3.0/'AB',F3.0,Q)"), RunFault::IllegalFormat);
  EXPECT_EQ(output(), " 1.\r\n");
}

TEST_F(WriteList, OneKeyIsTakenAtEachCheckAndCtrlSPauses) {
  set_values({{"1"}, {"2"}, {"3"}});
  // Three values and the end of the list: four checks. Ctrl-S takes the key
  // after it with it.
  con_->type(std::string("a") + static_cast<char>(key::kCtrlS) + "bcde");
  ASSERT_EQ(run("(3F4.1)"), std::nullopt);
  EXPECT_EQ(output(), " 1.0 2.0 3.0\r\n");
  EXPECT_EQ(con_->keys_left(), 1u);
}

TEST_F(WriteList, CtrlCAfterCtrlSAborts) {
  set_values({{"1"}});
  con_->type_key(key::kCtrlS);
  con_->type_key(key::kCtrlC);
  EXPECT_EQ(run("(F4.1)"), RunFault::ConsoleAbort);
  EXPECT_EQ(output(), "");
}

TEST_F(WriteList, OnlyUnitsZeroAndOneAreTheConsole) {
  set_values({{"1"}});
  EXPECT_EQ(run("(F4.1)", 0), std::nullopt);
  EXPECT_EQ(run("(F4.1)", 1), std::nullopt);
  EXPECT_EQ(output(), " 1.0\r\n 1.0\r\n");
  for (int unit : {-1, 2, 6}) {
    SCOPED_TRACE(unit);
    EXPECT_EQ(run("(F4.1)", unit), RunFault::IllegalIoUnit);
  }
  EXPECT_EQ(output(), " 1.0\r\n 1.0\r\n");
}

TEST_F(WriteList, FormatThatCannotTakeTheValuesFaultsInsteadOfLooping) {
  struct Bad {
    int line;
    std::string_view format;
    int values;
    std::string_view output;
  };
  const Bad cases[] = {
      // A whole pass without a field while a value waits.
      {__LINE__, "('AB')", 1, ""},
      {__LINE__, "()", 1, ""},
      {__LINE__, "(I1,('A'))", 3, "1A\r\n"},
      // T, A, L and K are read but have no output here.
      {__LINE__, "(T5,I1)", 1, ""},
      {__LINE__, "(A1)", 1, ""},
      {__LINE__, "(I1,L1)", 2, ""},
      {__LINE__, "(K1)", 1, ""},
      {__LINE__, "(T5)", 0, ""},
      // Malformed texts.
      {__LINE__, "I1", 1, ""},
      {__LINE__, "(I1", 2, ""},
      {__LINE__, "('ABC", 0, ""},
  };
  for (const Bad& c : cases) {
    SCOPED_TRACE(::testing::Message() << "line " << c.line << ": " << c.format);
    new_console();
    set_values(whole_numbers(c.values));
    EXPECT_EQ(run(c.format), RunFault::IllegalFormat);
    EXPECT_EQ(output(), c.output);
  }
}

TEST_F(WriteList, GroupOverARowChecksKeysAtEveryStep) {
  // A(1,J), J = 1, 3 of a 2 x 3 matrix stored by columns.
  Decimal a[6] = {dec("1"), dec("9"), dec("-0.5"), dec("9"), dec("3"), dec("9")};
  Decimal j, one = dec("1"), three = dec("3");
  const IoItem row[] = {
      IoItem::make_value(Target::element(ArrayView{a, 2, 3}, one, j), ValueKind::Real)};
  items_.push_back(IoItem::make_group(IoGroup{&j, &one, &three, &one, row}));
  // One check before the group, one before each element, one after each
  // pass, one at the end of the list: eight keys taken.
  con_->type("123456789");
  ASSERT_EQ(run(kRowFormat), std::nullopt);
  EXPECT_EQ(output(), "     1.0000000   -0.5000000    3.0000000\r\n");
  EXPECT_EQ(con_->keys_left(), 1u);
}

// Values for the row layout: zero, both signs, exponents from far below 1 to
// past every short field, and mantissas that carry when rounded at any place.
std::vector<Decimal> row_values(std::uint32_t seed, std::size_t count) {
  std::vector<Decimal> v;
  for (std::size_t k = 0; k < count; ++k) {
    seed = seed * 1664525u + 1013904223u;
    std::uint32_t mantissa = 10000000u + (seed >> 5) % 90000000u;
    switch (seed % 8) {
      case 0:
        v.push_back(Decimal{});
        continue;
      case 1:  // 9s from d(seed % 9) on: a carry wherever it is rounded
        mantissa = 99999999u - (seed >> 9) % 10u;
        break;
      case 2:  // a 5 at the rounding place of some field
        mantissa = 10000000u + 5u * static_cast<std::uint32_t>(1u << ((seed >> 11) % 4)) *
                                   (seed >> 20 & 1 ? 1u : 100u);
        break;
      default:
        break;
    }
    const int e = Decimal::kExponentBias - 12 + static_cast<int>((seed >> 13) % 30);
    v.push_back(Decimal::from_parts((seed & 0x10000) != 0, mantissa, static_cast<std::uint8_t>(e)));
  }
  return v;
}

// A row of short F fields goes the writer's way for the repeats of one
// descriptor; it must give what laying the fields out one by one gives.
TEST_F(WriteList, RowOfShortFixedFieldsIsLaidOutAsFieldByField) {
  std::uint32_t seed = 1;
  for (int w = 1; w <= 16; ++w) {
    for (int d = 0; d <= 9 && d <= w + 1; ++d) {
      SCOPED_TRACE(::testing::Message() << "F" << w << "." << d);
      const std::vector<Decimal> values = row_values(seed++, 14);
      store_ = values;
      items_.clear();
      for (Decimal& v : store_)
        items_.push_back(IoItem::make_value(Target::of(v), ValueKind::Real));
      // Two records of seven, and the same from a text that alternates the
      // field with two others, so that the repeats are cut short.
      const std::string row = "(' ',7F" + std::to_string(w) + "." + std::to_string(d) + ")";
      const std::string mixed = "(' ',2(F" + std::to_string(w) + "." + std::to_string(d) +
                                ",E14.6,F5.1,F" + std::to_string(w) + "." + std::to_string(d) +
                                "),I3)";
      for (const std::string& format : {row, mixed}) {
        SCOPED_TRACE(format);
        const EditDescriptor f{EditLetter::F, static_cast<std::uint8_t>(w),
                               static_cast<std::uint8_t>(d), false};
        const EditDescriptor others[] = {
            f, {EditLetter::E, 14, 6, false}, {EditLetter::F, 5, 1, false}, f};
        std::string want;
        OutputRecord rec;
        rec.put_char(' ');
        for (std::size_t k = 0; k < values.size(); ++k) {
          const bool first_of_record = format == row ? k % 7 == 0 : k % 9 == 0;
          if (first_of_record && k > 0) {
            want += std::string(rec.text()) + "\r\n";
            rec = OutputRecord();
            // The mixed text starts over at its group, behind the blank.
            if (format == row) rec.put_char(' ');
          }
          const std::size_t at = format == row ? 0 : k % 9;
          if (at == 8)
            test_support::lay_out_field({EditLetter::I, 3, 0, false}, values[k], ValueKind::Real,
                                        rec);
          else
            test_support::lay_out_field(format == row ? f : others[at % 4], values[k],
                                        ValueKind::Real, rec);
        }
        want += std::string(rec.text()) + "\r\n";
        new_console();
        ASSERT_EQ(run(format), std::nullopt);
        EXPECT_EQ(output(), want);
      }
    }
  }
}

// A row field that runs past the last column faults there, as it does alone:
// the records before it stay.
TEST_F(WriteList, RowFieldPastTheLastColumnFaults) {
  constexpr std::string_view kFormat = "(' ',F3.0/' ',15F16.8,F16.8)";
  set_values(whole_numbers(17));
  EXPECT_EQ(run(kFormat), RunFault::LineTooLong);
  EXPECT_EQ(output(), "  1.\r\n");
  new_console();
  set_values(whole_numbers(16));
  ASSERT_EQ(run(kFormat), std::nullopt);
  std::string second = " ";
  for (int k = 2; k <= 16; ++k) {
    const std::string digits = std::to_string(k);
    second += std::string(7 - digits.size(), ' ') + digits + ".00000000";
  }
  EXPECT_EQ(output(), "  1.\r\n" + second + "\r\n");
}

// The console of a piped run: no key ever waits, so the entries of a column
// run may reach the writer together. It keeps what it is sent.
class PipedConsole final : public Console {
 public:
  PipedConsole() : Console(false) {}
  void write_byte(unsigned char c) override { output.push_back(static_cast<char>(c)); }
  void write_text(std::string_view text) override { output.append(text); }
  std::optional<unsigned char> read_key_now() override { return std::nullopt; }
  unsigned char read_key() override { return key::kCtrlZ; }

  std::string output;
};

// What WRITE (A(I,J), J=S,L) leaves: the output, the fault and J.
struct RunOutcome {
  std::string output;
  std::optional<RunFault> fault;
  Decimal j;
};

struct ColumnRunCase {
  int line;
  std::string format;
  std::uint16_t rows;
  std::uint16_t columns;
  int i, start, limit;
};

RunOutcome write_column_run(Console& con, const ColumnRunCase& c, std::vector<Decimal>& cells) {
  const ArrayView a{cells.data(), c.rows, c.columns};
  const Decimal i = Decimal::from_int(c.i);
  const Decimal start = Decimal::from_int(c.start);
  const Decimal limit = Decimal::from_int(c.limit);
  const Decimal one = Decimal::from_int(1);
  RunOutcome out;
  const IoItem element[] = {IoItem::make_value(Target::element(a, i, out.j), ValueKind::Real)};
  const IoItem group = IoItem::make_group(IoGroup{&out.j, &start, &limit, &one, element});
  RunContext ctx(con);
  try {
    write_list(ctx, 1, c.format, std::span(&group, 1));
  } catch (const FaultRaised& f) {
    out.fault = f.fault;
  }
  return out;
}

// The case on a pipe and on a console that is asked for keys: the same bytes,
// the same fault after the same output, the same J.
::testing::AssertionResult pipe_writes_as_entries_one_by_one(const ColumnRunCase& c,
                                                             std::vector<Decimal>& cells) {
  PipedConsole piped;
  MemoryConsole asked;
  const RunOutcome fast = write_column_run(piped, c, cells);
  const RunOutcome plain = write_column_run(asked, c, cells);
  if (piped.output != asked.output())
    return ::testing::AssertionFailure() << "screen\n"
                                         << piped.output << "\nnot\n"
                                         << asked.output();
  if (fast.fault != plain.fault) return ::testing::AssertionFailure() << "another fault";
  if (fast.j != plain.j) return ::testing::AssertionFailure() << "another J";
  return ::testing::AssertionSuccess();
}

// On a pipe a column run goes to the writer a stretch at a time; it must
// leave what the entries one by one leave on a console that is asked for
// keys: the same bytes, the same fault after the same output, the same J.
TEST(WriteListColumnRun, StretchesOnAPipeWriteAsEntriesOneByOne) {
  std::vector<ColumnRunCase> cases = {
      {__LINE__, "(' ',7F13.7)", 50, 51, 3, 1, 51},
      {__LINE__, "(' ',7F13.7)", 50, 51, 50, 1, 7},
      {__LINE__, "(' ',7F13.7)", 4, 30, 2, 5, 20},
      {__LINE__, "(' ',7F13.7)", 4, 30, 1, 9, 9},
      {__LINE__, "(' ',7F13.7)", 4, 30, 1, 9, 3},  // L below S: once
      {__LINE__, "(' ',3F13.7,' |')", 4, 30, 4, 1, 30},
      {__LINE__, "(F5.1)", 2, 10, 1, 1, 10},
      {__LINE__, "(' ',2(F10.3,E14.6),4F8.2)", 3, 40, 2, 1, 40},
      {__LINE__, "(' ',7F13.7,Z)", 2, 20, 1, 1, 20},
      {__LINE__, "(' ',4F6.2/' ',3F16.8)", 2, 40, 2, 3, 40},
      // Past the last column: the entry after it faults, the record being
      // built is lost.
      {__LINE__, "(' ',7F13.7)", 3, 10, 1, 1, 12},
      {__LINE__, "(' ',7F13.7)", 3, 14, 2, 1, 15},
      // Records that overflow at a field inside a stretch.
      {__LINE__, "(' ',20F13.7)", 2, 51, 1, 1, 51},
      {__LINE__, "(' ',F3.0/' ',15F16.8,F16.8)", 1, 20, 1, 1, 20},
      {__LINE__, "(' ',15F16.8,F16.8)", 1, 20, 1, 1, 20},
      {__LINE__, "(' ',248F1.0)", 1, 300, 1, 1, 300},
      // A text with no field for the values.
      {__LINE__, "(' ')", 1, 5, 1, 1, 5},
      // Runs that one record of the text holds, taken whole, and those just
      // past what it holds, or past the array.
      {__LINE__, "(' ',7F13.7)", 50, 51, 5, 1, 6},
      {__LINE__, "(' ',7F13.7)", 50, 51, 5, 45, 51},
      {__LINE__, "(' ',7F13.7)", 50, 51, 5, 44, 51},
      {__LINE__, "(' ',7F13.7)", 5, 6, 5, 1, 7},
      {__LINE__, "(' ',7F13.7)", 5, 6, 6, 1, 6},
      {__LINE__, "(' ',7F13.7)", 5, 6, 0, 1, 6},
      {__LINE__, "(' ',7F13.7)", 5, 6, 1, 7, 7},
      {__LINE__, "(' ',0F13.7)", 2, 5, 1, 1, 1},
      {__LINE__, "(' ',0F13.7)", 2, 5, 1, 1, 2},
      {__LINE__, "('',3F5.1)", 2, 5, 1, 2, 4},
      {__LINE__, "('ROW ', 3F5.1 )", 2, 5, 1, 1, 3},
      {__LINE__, "('IT''S',3F5.1)", 2, 5, 1, 1, 3},
      {__LINE__, "(' ',3F5.1,Z)", 2, 5, 1, 1, 3},
      {__LINE__, "(3F5.1)", 2, 5, 1, 1, 3},
      {__LINE__, "(' ',3F17.1)", 2, 5, 1, 1, 3},
      {__LINE__, "(' ',3E13.5)", 2, 5, 1, 1, 3},
      {__LINE__, "(' ',248F1.0)", 1, 300, 1, 1, 248},
      {__LINE__, "('  ',248F1.0)", 1, 300, 1, 1, 248},
      {__LINE__, "(' ',16F16.8)", 1, 20, 1, 1, 15},
      {__LINE__, "(' ',16F16.8)", 1, 20, 1, 1, 16},
  };
  for (int w = 1; w <= 16; ++w)
    for (int d = 0; d <= 9 && d <= w + 1; d += 3)
      cases.push_back({__LINE__, "(' ',9F" + std::to_string(w) + "." + std::to_string(d) + ")", 3,
                       51, 2, 1, 51});
  std::uint32_t seed = 7;
  for (const ColumnRunCase& c : cases) {
    SCOPED_TRACE(::testing::Message() << "line " << c.line << ": " << c.format << " row " << c.i
                                      << ", J = " << c.start << ", " << c.limit);
    std::vector<Decimal> cells = row_values(seed++, std::size_t{c.rows} * c.columns);
    EXPECT_TRUE(pipe_writes_as_entries_one_by_one(c, cells));
  }
}

// Texts of one literal and a count of one field, and runs of up to a few
// records, drawn at random: on a pipe, where such a run is written a record
// at a time, the same as entries one by one.
TEST(WriteListColumnRun, RandomRowRecordsOnAPipeWriteAsEntriesOneByOne) {
  const std::string_view leads[] = {"' '", "''", "'ROW '", "'IT''S '", "'A&&B'"};
  std::mt19937 rng(20270104);
  const auto pick = [&](int low, int high) {
    return std::uniform_int_distribution<int>(low, high)(rng);
  };
  for (int n = 0; n < 2000; ++n) {
    const int count = pick(0, 9);
    const int w = pick(1, 17);
    const int d = pick(0, 9);
    const std::string format = "(" + std::string(leads[pick(0, 4)]) + "," + std::to_string(count) +
                               (pick(0, 3) == 0 ? "E" : "F") + std::to_string(w) + "." +
                               std::to_string(d) + ")";
    const auto rows = static_cast<std::uint16_t>(pick(1, 4));
    const auto columns = static_cast<std::uint16_t>(pick(1, 40));
    const int start = pick(0, columns + 1);
    const ColumnRunCase c{
        __LINE__, format, rows, columns, pick(0, rows + 1), start, start + pick(-1, 3 * count + 2)};
    SCOPED_TRACE(::testing::Message() << format << " row " << c.i << " of " << rows << ", J = "
                                      << c.start << ", " << c.limit << " of " << columns);
    std::vector<Decimal> cells =
        row_values(static_cast<std::uint32_t>(n), std::size_t{rows} * columns);
    ASSERT_TRUE(pipe_writes_as_entries_one_by_one(c, cells));
  }
}

// The rows of the program's format, on a pipe, against the fields laid out
// one by one by the plain layout: every magnitude, zero, both signs and
// rounding carries, in records of seven.
TEST(WriteListColumnRun, RowOnAPipeIsTheFieldsOneByOne) {
  constexpr std::uint16_t kRows = 3;
  constexpr std::uint16_t kColumns = 51;
  const EditDescriptor f{EditLetter::F, 13, 7, false};
  for (std::uint32_t seed = 1; seed <= 40; ++seed) {
    SCOPED_TRACE(::testing::Message() << "seed " << seed);
    std::vector<Decimal> cells = row_values(seed, std::size_t{kRows} * kColumns);
    const int limit = 1 + static_cast<int>(seed % kColumns);
    PipedConsole con;
    const RunOutcome got =
        write_column_run(con, {__LINE__, "(' ',7F13.7)", kRows, kColumns, 2, 1, limit}, cells);
    ASSERT_EQ(got.fault, std::nullopt);
    EXPECT_EQ(got.j, Decimal::from_int(limit + 1));
    std::string want;
    OutputRecord rec;
    for (int k = 1; k <= limit; ++k) {
      if (k % 7 == 1) rec.put_char(' ');
      test_support::lay_out_field(
          f, cells[ArrayView::offset(kRows, kColumns, 2, static_cast<std::uint16_t>(k))],
          ValueKind::Real, rec);
      if (k % 7 == 0 || k == limit) {
        want += std::string(rec.text()) + "\r\n";
        rec = OutputRecord();
      }
    }
    EXPECT_EQ(con.output, want);
  }
}

// Texts read straight through once, as the report's heading is, go out on a
// pipe from their steps alone; every such text and the texts just short of
// one (a count, a doubled apostrophe, blanks, Z, a value too many or too
// few, a text item, an element, a record too long) must leave the bytes and
// the fault that the statement leaves on a console that is asked for keys.
TEST(WriteListStraightText, OnAPipeWritesAsTheDescriptorsOneByOne) {
  struct Case {
    int line;
    std::string format;
    std::vector<ValueKind> kinds;  // of the values, by name
    bool text_item = false;        // a text item ahead of the values
    bool element = false;          // the first value an array element
  };
  const ValueKind r = ValueKind::Real;
  const ValueKind i = ValueKind::Integer;
  const std::vector<Case> cases = {
      {__LINE__, std::string(kDeterFormat), {r, i, i}},
      {__LINE__, std::string(kPivotFormat), {}},
      {__LINE__, "()", {}},
      {__LINE__, "(/)", {}},
      {__LINE__, "('A'//'B'/)", {}},
      {__LINE__, "('',I5,'')", {i}},
      {__LINE__, "(F8.3,E12.4,D12.4,G14.6,G14.6,I4)", {r, r, r, r, i, i}},
      {__LINE__, "(G14.6/G14.6/)", {r, i}},
      {__LINE__, "(I1,E3.1,F1.0)", {i, r, r}},
      {__LINE__, "('N = ',I3,' M = ',I3/'EPS = ',E14.6)", {i, i, r}},
      {__LINE__, "(249X)", {}},
      {__LINE__, "('" + std::string(249, 'A') + "')", {}},
      {__LINE__, "('" + std::string(250, 'A') + "')", {}},
      {__LINE__, "('" + std::string(240, 'A') + "',I9/' ')", {i}},
      {__LINE__, "('" + std::string(240, 'A') + "',I10/' ')", {i}},
      {__LINE__, "(' '/'" + std::string(245, 'A') + "',F13.7)", {r}},
      {__LINE__, "(3I4)", {i, i, i}},
      {__LINE__, "('IT''S',I3)", {i}},
      {__LINE__, "('A&B',I3)", {i}},
      {__LINE__, "(I3,2X,I3)", {i, i}},
      {__LINE__, "(I3,Z)", {i}},
      {__LINE__, "(I3,T5,I3)", {i, i}},
      {__LINE__, "((I3))", {i}},
      {__LINE__, "(I3,A4)", {i, i}},
      {__LINE__, "(I3,Q)", {i}},
      {__LINE__, "(I3/I3)", {i}},
      {__LINE__, "(I3/I3)", {i, i, i}},
      {__LINE__, "('A')", {i}},
      {__LINE__, "(I3,I3)", {i, i}, true},
      {__LINE__, "(F8.3,I3)", {r, i}, false, true},
  };
  std::uint32_t seed = 5;
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "line " << c.line << ": " << c.format);
    std::vector<Decimal> values = row_values(seed++, c.kinds.size() + 1);
    for (std::size_t k = 0; k < c.kinds.size(); ++k)
      if (c.kinds[k] == ValueKind::Integer)
        values[k] = Decimal::from_int(static_cast<std::int32_t>(seed * 37 % 2000) - 1000);
    const ArrayView a{values.data(), 1, static_cast<std::uint16_t>(values.size())};
    const Decimal one = Decimal::from_int(1);
    std::vector<IoItem> items;
    if (c.text_item) items.push_back(IoItem::make_text("TEXT"));
    for (std::size_t k = 0; k < c.kinds.size(); ++k)
      items.push_back(IoItem::make_value(
          c.element && k == 0 ? Target::element(a, one, one) : Target::of(values[k]), c.kinds[k]));
    PipedConsole piped;
    MemoryConsole asked;
    std::optional<RunFault> faults[2];
    int n = 0;
    for (Console* con : {static_cast<Console*>(&piped), static_cast<Console*>(&asked)}) {
      RunContext ctx(*con);
      try {
        write_list(ctx, 1, c.format, items);
      } catch (const FaultRaised& f) {
        faults[n] = f.fault;
      }
      ++n;
    }
    EXPECT_EQ(piped.output, asked.output());
    EXPECT_EQ(faults[0], faults[1]);
  }
}

// A piped run's console builds each record straight in its output buffer,
// or apart where the buffer has too little room left. Statements of every
// shape, some faulting mid-record, written until the buffer has filled and
// gone out several times over, at ever different places: the pipe must get
// the bytes a console that takes each record by write_text gets.
TEST(WriteListStreamConsole, RecordsBuiltInTheBufferAreThoseSentWhole) {
  struct Shape {
    int line;
    std::string format;
    int values;  // of the sizes a row holds; those after the first whole for I
    std::optional<RunFault> fault;
    bool column_run = false;  // (A(1,J), J=1,values), not the values by name
  };
  const Shape shapes[] = {
      {__LINE__, "(' ',7F13.7)", 6, std::nullopt, true},
      {__LINE__, "(' ',7F13.7)", 7, std::nullopt, true},
      {__LINE__, "(' ',7F13.7)", 30, std::nullopt, true},
      {__LINE__, "(' ',248F1.0)", 248, std::nullopt, true},
      {__LINE__, "(' ',7F13.7)", 7, std::nullopt},
      {__LINE__, "(' ',7F13.7)", 51, std::nullopt},
      {__LINE__, "('0DETER  = ',E14.6/'0         A(1,1)...A(',I2,',',I2,')'/' ')", 3, std::nullopt},
      {__LINE__, "(249X)", 0, std::nullopt},
      {__LINE__, "('A',Z/'B',F4.1,Z)", 1, std::nullopt},
      {__LINE__, "('A'/200X,49X,'B')", 0, RunFault::LineTooLong},
      {__LINE__, "(F3.0/'AB',F3.0,Q)", 2, RunFault::IllegalFormat},
      {__LINE__, "(' ',20F13.7)", 20, RunFault::LineTooLong},
      {__LINE__, "(/)", 0, std::nullopt},
  };
  int fds[2];
  ASSERT_EQ(test_support::open_test_pipe(fds), 0);
  std::string piped;
  // Read as it comes, to the end: more than a pipe holds goes through it.
  std::thread reader(
      [&] { piped = test_support::read_test_bytes(fds[0], 8 * OutputBuffer::kSize); });
  MemoryConsole sent_whole;
  {
    StreamConsole stream(-1, fds[1]);
    ASSERT_NE(stream.record_buffer(), nullptr);
    std::uint32_t seed = 11;
    while (sent_whole.output().size() < 3 * OutputBuffer::kSize + 1000) {
      for (const Shape& s : shapes) {
        SCOPED_TRACE(::testing::Message() << "line " << s.line << ": " << s.format);
        std::vector<Decimal> values = row_values(seed++, static_cast<std::size_t>(s.values));
        const bool whole_after_first = s.format.find('I') != std::string::npos;
        std::vector<IoItem> items;
        for (std::size_t k = 0; k < values.size(); ++k) {
          const bool integer = whole_after_first && k > 0;
          if (integer) values[k] = Decimal::from_int(static_cast<std::int32_t>(k) + 1);
          items.push_back(IoItem::make_value(Target::of(values[k]),
                                             integer ? ValueKind::Integer : ValueKind::Real));
        }
        const ArrayView row{values.data(), 1, static_cast<std::uint16_t>(values.size())};
        const Decimal one = Decimal::from_int(1);
        const Decimal last = Decimal::from_int(s.values);
        Decimal j;
        const IoItem element[] = {
            IoItem::make_value(Target::element(row, one, j), ValueKind::Real)};
        const IoItem run = IoItem::make_group(IoGroup{&j, &one, &last, &one, element});
        const IoList list = s.column_run ? IoList(&run, 1) : IoList(items);
        for (Console* con : {static_cast<Console*>(&stream), static_cast<Console*>(&sent_whole)}) {
          RunContext ctx(*con);
          std::optional<RunFault> fault;
          try {
            write_list(ctx, 1, s.format, list);
          } catch (const FaultRaised& f) {
            fault = f.fault;
          }
          EXPECT_EQ(fault, s.fault);
        }
      }
    }
  }
  ::close(fds[1]);
  reader.join();
  ::close(fds[0]);
  EXPECT_EQ(piped.size(), sent_whole.output().size());
  EXPECT_TRUE(piped == sent_whole.output());
}

}  // namespace
}  // namespace simeq
