// Whole input statements: a row of the matrix through a group, the key
// checks between the entries of the list, the prompt and the line that a
// statement reads, and the stream console's line ends.
#include "input/read_list.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "input/input_line.h"
#include "runtime/run_context.h"
#include "runtime/run_fault.h"
#include "runtime/stream_console.h"
#include "testing/decimal_text.h"
#include "testing/memory_console.h"
#include "testing/test_pipe.h"
#include "testing/typing.h"

namespace simeq {
namespace {

using test_support::dec;
using test_support::echo_of;
using test_support::MemoryConsole;
using test_support::open_test_pipe;
using test_support::read_test_bytes;
using test_support::type_lines;
using test_support::write_test_bytes;

constexpr std::string_view kPrompt = "ROW? ";
const Decimal kUntouched = Decimal::from_int(-77);

std::optional<RunFault> run(RunContext& ctx, IoList list) {
  try {
    read_list(ctx, list);
  } catch (const FaultRaised& f) {
    return f.fault;
  }
  return std::nullopt;
}

// Row I = 2 of a 2 x 4 matrix, read as the solver reads one: a prompt, then
// a group J = 1 .. NM around A(I, J).
struct RowStatement {
  std::array<Decimal, 8> a;
  Decimal I = Decimal::from_int(2);
  Decimal J;
  Decimal one = Decimal::from_int(1);
  Decimal NM = Decimal::from_int(4);
  IoItem element[1];
  IoItem list[2];

  RowStatement() {
    a.fill(kUntouched);
    element[0] =
        IoItem::make_value(Target::element(ArrayView{a.data(), 2, 4}, I, J), ValueKind::Real);
    list[0] = IoItem::make_text(kPrompt);
    list[1] = IoItem::make_group(IoGroup{&J, &one, &NM, &one, element});
  }
  const Decimal& at(int j) const { return a[static_cast<std::size_t>(1 + (j - 1) * 2)]; }
  bool first_row_untouched() const {
    for (std::size_t k = 0; k < a.size(); k += 2)
      if (a[k] != kUntouched) return false;
    return true;
  }
};

// The same scripted keys on a console whose keys never wait, as a pipe's
// never do: the walk then hands the row to the statement a stretch at a time.
class PipedConsole final : public Console {
 public:
  explicit PipedConsole(MemoryConsole& keys) : Console(false), keys_(keys) {}
  void write_byte(unsigned char c) override { keys_.write_byte(c); }
  void write_text(std::string_view text) override { keys_.write_text(text); }
  std::optional<unsigned char> read_key_now() override { return std::nullopt; }
  unsigned char read_key() override { return keys_.read_key(); }
  std::size_t read_plain_keys(char* keys, std::size_t room) override {
    return keys_.read_plain_keys(keys, room);
  }

 private:
  MemoryConsole& keys_;
};

TEST(ReadListTest, RowOfFourValues) {
  const auto one = dec("1"), two = dec("2"), three = dec("3"), four = dec("4");
  const struct {
    int line;
    std::string typed;
    std::array<Decimal, 4> values;
    std::optional<RunFault> fault{};
    int stored = 4;
  } cases[] = {
      {__LINE__, "1,2,3,4\r", {one, two, three, four}},
      {__LINE__, "1, 2, 3, 4\r", {one, two, three, four}},
      {__LINE__, "1 ,2 ,3 ,4\r", {one, two, three, four}},
      {__LINE__, "1,,3,4\r", {one, dec("0"), three, four}},
      {__LINE__, "1,2,3,4,5,6\r", {one, two, three, four}},
      {__LINE__, "1,2,3,4,5,X\r", {one, two, three, four}},  // never looked at
      {__LINE__, "-1.5,2E1,.25,-0\r", {dec("-1.5"), dec("20"), dec("0.25"), dec("0")}},
      {__LINE__, "1 2 3 4\r5\r6\r7\r", {dec("1234"), dec("5"), dec("6"), dec("7")}},
      {__LINE__, "1,2\r3 4\r5\r", {one, two, dec("34"), dec("5")}},
      {__LINE__, "1,2,\r3,4\r", {one, two, three, four}},
      {__LINE__, "1,2,3\r\r4\r", {one, two, three, four}},
      {__LINE__, "1,2,3\r \r4,9\r", {one, two, three, four}},
      {__LINE__, ",,,0\r", {dec("0"), dec("0"), dec("0"), dec("0")}},
      // Nothing of the fourth value on the line: it is awaited on the next.
      {__LINE__, ",,,\r\x1a", {dec("0"), dec("0"), dec("0")}, RunFault::InputOutputError, 3},
      {__LINE__, "1,2,X,4\r", {one, two}, RunFault::IllegalCharacter, 2},
      {__LINE__, "1\r2,3E999\r", {one, two}, RunFault::InputError, 2},
      {__LINE__, "1,2\r\x1a", {one, two}, RunFault::InputOutputError, 2},
  };
  for (const auto& c : cases) {
    for (const bool piped : {false, true}) {
      SCOPED_TRACE(c.line);
      SCOPED_TRACE(piped ? "piped" : "keys can wait");
      MemoryConsole con;
      type_lines(con, c.typed);
      PipedConsole pipe(con);
      RunContext ctx(piped ? static_cast<Console&>(pipe) : con);
      RowStatement row;
      EXPECT_EQ(run(ctx, row.list), c.fault);
      for (int j = 1; j <= 4; ++j) {
        SCOPED_TRACE(j);
        if (j <= c.stored) {
          EXPECT_EQ(row.at(j).bytes(), c.values[static_cast<std::size_t>(j - 1)].bytes());
        } else {
          EXPECT_EQ(row.at(j), kUntouched);
        }
      }
      EXPECT_TRUE(row.first_row_untouched());
      const std::string typed =
          c.typed.back() == '\x1a' ? c.typed.substr(0, c.typed.size() - 1) : c.typed;
      EXPECT_EQ(con.output(), std::string(kPrompt) + echo_of(typed)) << "one prompt only";
      EXPECT_EQ(con.keys_left(), 0u);
    }
  }
}

// Keys pressed once the row has been typed are met by the checks that follow
// the first value: before each test of J, before each element, and at the
// end of the list. Each check takes one key.
TEST(ReadListTest, KeysAfterTheLineAreTakenOnePerCheck) {
  const std::string line = "1,2,3,4\r";
  const std::size_t after_line = kPrompt.size() + echo_of(line).size();
  const struct {
    int line;
    std::string keys;  // pressed after the line
    std::optional<RunFault> fault;
    int stored;
    std::size_t keys_left;
  } cases[] = {
      {__LINE__, "\x03", RunFault::ConsoleAbort, 1, 0},
      {__LINE__, "a\x03", RunFault::ConsoleAbort, 1, 0},
      {__LINE__, "ab\x03", RunFault::ConsoleAbort, 2, 0},
      {__LINE__, "abcdefg\x03", RunFault::ConsoleAbort, 4, 0},  // the check at the end
      {__LINE__, "abcdefgh\x03", std::nullopt, 4, 1},           // no check is left
      // A pause and the key that ends it are one check.
      {__LINE__, std::string("\x13") + "ab\x03", RunFault::ConsoleAbort, 2, 0},
      {__LINE__, "\x13\x03", RunFault::ConsoleAbort, 1, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    MemoryConsole con;
    type_lines(con, line);
    for (char k : c.keys) con.type_key(static_cast<unsigned char>(k), after_line);
    RunContext ctx(con);
    RowStatement row;
    EXPECT_EQ(run(ctx, row.list), c.fault);
    for (int j = 1; j <= 4; ++j) {
      SCOPED_TRACE(j);
      EXPECT_EQ(row.at(j) != kUntouched, j <= c.stored);
    }
    EXPECT_EQ(con.keys_left(), c.keys_left);
    EXPECT_EQ(con.output(), std::string(kPrompt) + echo_of(line));
  }
}

struct CountStatement {
  Decimal N = kUntouched;
  IoItem list[2] = {IoItem::make_text("N? "),
                    IoItem::make_value(Target::of(N), ValueKind::Integer)};
};

// Two checks come before the line is read (before the prompt, before the
// value): typed-ahead keys beyond those two reach the line editor.
TEST(ReadListTest, KeysTypedAheadAreTakenByTheChecksBeforeTheLine) {
  MemoryConsole con;
  for (char k : std::string("789")) con.type_key(static_cast<unsigned char>(k));
  type_lines(con, "\r");
  RunContext ctx(con);
  CountStatement s;
  EXPECT_EQ(run(ctx, s.list), std::nullopt);
  EXPECT_EQ(s.N.bytes(), dec("9").bytes());
  EXPECT_EQ(con.output(), "N? 9\r\n");
}

TEST(ReadListTest, CtrlCBeforeTheStatementAbortsBeforeThePrompt) {
  MemoryConsole con;
  con.type_key(key::kCtrlC);
  type_lines(con, "5\r");
  RunContext ctx(con);
  CountStatement s;
  EXPECT_EQ(run(ctx, s.list), RunFault::ConsoleAbort);
  EXPECT_EQ(con.output(), "");
  EXPECT_EQ(s.N, kUntouched);
  EXPECT_EQ(con.keys_left(), 2u);
}

TEST(ReadListTest, CtrlSBeforeThePromptHoldsUntilTheNextKey) {
  const struct {
    int line;
    unsigned char next;  // the key that releases the pause
    std::optional<RunFault> fault;
    std::string screen;
  } cases[] = {
      {__LINE__, 'x', std::nullopt, "N? 5\r\n"},  // the releasing key is dropped
      {__LINE__, key::kCtrlC, RunFault::ConsoleAbort, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    MemoryConsole con;
    con.type_key(key::kCtrlS);
    con.type_key(c.next, test_support::kWhileEditing);  // a waiting read takes it
    type_lines(con, "5\r");
    RunContext ctx(con);
    CountStatement s;
    EXPECT_EQ(run(ctx, s.list), c.fault);
    EXPECT_EQ(con.output(), c.screen);
  }
}

TEST(ReadListTest, ListWithoutValuesReadsNoLine) {
  MemoryConsole con;
  type_lines(con, "5\r");
  RunContext ctx(con);
  const IoItem list[] = {IoItem::make_text("A"), IoItem::make_text("B\r")};
  EXPECT_EQ(run(ctx, list), std::nullopt);
  EXPECT_EQ(con.output(), "AB\r\n");
  EXPECT_EQ(con.keys_left(), 2u);
}

TEST(ReadListTest, EachStatementStartsOnANewLine) {
  MemoryConsole con;
  type_lines(con, "3,4\r5\r");
  RunContext ctx(con);
  CountStatement first, second;
  EXPECT_EQ(run(ctx, first.list), std::nullopt);
  EXPECT_EQ(run(ctx, second.list), std::nullopt);
  EXPECT_EQ(first.N.bytes(), dec("3").bytes());
  EXPECT_EQ(second.N.bytes(), dec("5").bytes());
  EXPECT_EQ(con.output(), "N? 3,4\r\nN? 5\r\n");
}

// The line is kept from statement to statement: what one statement typed,
// whether it ended well, by a fault on its line or by a line too long, must
// read as blanks to the next, on this console or another.
TEST(ReadListTest, NextStatementFindsNothingOfTheLastLine) {
  const struct {
    int line;
    std::string first;  // typed for a row
    std::optional<RunFault> fault;
  } cases[] = {
      {__LINE__, "123456789,-2.5,3,4,77777777\r", std::nullopt},
      {__LINE__, "1,2,X,4444444444444444\r", RunFault::IllegalCharacter},
      {__LINE__, std::string(InputLine::kPositions, '9'), RunFault::LineTooLong},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    {
      MemoryConsole con;
      type_lines(con, c.first);
      RunContext ctx(con);
      RowStatement row;
      EXPECT_EQ(run(ctx, row.list), c.fault);
    }
    for (const bool piped : {false, true}) {
      MemoryConsole con;
      type_lines(con, "5\r");
      PipedConsole pipe(con);
      RunContext ctx(piped ? static_cast<Console&>(pipe) : con);
      CountStatement s;
      EXPECT_EQ(run(ctx, s.list), std::nullopt);
      EXPECT_EQ(s.N.bytes(), dec("5").bytes());
    }
  }
}

TEST(ReadListTest, GroupStepsItsControlPastTheLimit) {
  MemoryConsole con;
  type_lines(con, "1,2,3,4\r");
  RunContext ctx(con);
  RowStatement row;
  EXPECT_EQ(run(ctx, row.list), std::nullopt);
  EXPECT_EQ(row.J.bytes(), dec("5").bytes());
}

// A pipe's line ends (LF, CR, CR LF) are each one Enter, and a last line
// without its end still counts; after it comes the end of input.
TEST(ReadListTest, StreamConsoleLineEnds) {
  int in[2], out[2];
  ASSERT_EQ(open_test_pipe(in), 0);
  ASSERT_EQ(open_test_pipe(out), 0);
  const std::string input = "1,2\n3 4\r5\r\n6";
  ASSERT_TRUE(write_test_bytes(in[1], input));
  ::close(in[1]);

  std::vector<std::optional<RunFault>> faults;
  RowStatement row;
  CountStatement count, past_end;
  {
    StreamConsole con(in[0], out[1]);
    RunContext ctx(con);
    faults.push_back(run(ctx, row.list));
    faults.push_back(run(ctx, count.list));
    faults.push_back(run(ctx, past_end.list));
    con.flush();
  }
  ::close(out[1]);
  const std::string screen = read_test_bytes(out[0], 256);
  ::close(in[0]);
  ::close(out[0]);

  EXPECT_EQ(faults, (std::vector<std::optional<RunFault>>{std::nullopt, std::nullopt,
                                                          RunFault::InputOutputError}));
  EXPECT_EQ(row.at(1).bytes(), dec("1").bytes());
  EXPECT_EQ(row.at(2).bytes(), dec("2").bytes());
  EXPECT_EQ(row.at(3).bytes(), dec("34").bytes());
  EXPECT_EQ(row.at(4).bytes(), dec("5").bytes());
  EXPECT_EQ(count.N.bytes(), dec("6").bytes());
  EXPECT_EQ(screen, std::string(kPrompt) + "1,2\r\n3 4\r\n5\r\nN? 6\r\nN? ");
}

// A prompt and one value, as N, M and EPS are asked: on a pipe the statement
// is the prompt and the scan alone, with the prompt placed straight in the
// stream console's buffer. Lists just short of that shape take the walk.
// Each typing, read by the same statement three times over on the stream
// console and on a console asked for keys, must leave the same screen, the
// same values and the same fault.
TEST(ReadListTest, OneValueOnAStreamConsoleReadsAsOnAConsoleAskedForKeys) {
  enum class Shape { OneValue, ValueAlone, TwoTexts, Element };
  const struct {
    int line;
    std::string prompt;
    ValueKind kind;
    std::string typed;  // each CR an Enter; the input ends behind it
    Shape shape = Shape::OneValue;
  } cases[] = {
      {__LINE__, "TYPE IN THE NUMBER OF EQUATIONS ", ValueKind::Integer, "5\r1\r0\r"},
      {__LINE__, "MINIMUM ALLOWABLE MAGNITUDE FOR PIVOT POINT? ", ValueKind::Real,
       "0\r1E-5\r-.5\r"},
      {__LINE__, "N? ", ValueKind::Integer, "5,6\r7 8\r\r \r9\r"},
      {__LINE__, "", ValueKind::Integer, "1\r2\r3\r"},
      {__LINE__, "ASK\r", ValueKind::Real, "1\r2\r3\r"},
      {__LINE__, "0123456789ABCDE", ValueKind::Integer, "1\r2\r3\r"},
      {__LINE__, "0123456789ABCDEF", ValueKind::Integer, "1\r2\r3\r"},
      {__LINE__, std::string(64, 'P'), ValueKind::Integer, "1\r2\r3\r"},
      {__LINE__, std::string(65, 'P'), ValueKind::Real, "1\r2\r3\r"},
      {__LINE__, "N? ", ValueKind::Integer, "1.5\r"},
      {__LINE__, "N? ", ValueKind::Integer, "123456789\r"},
      {__LINE__, "N? ", ValueKind::Real, "1,X\r2\rQ\r"},
      {__LINE__, "N? ", ValueKind::Real, "1\r"},
      {__LINE__, "N? ", ValueKind::Integer, std::string(260, '1') + "\r"},
      {__LINE__, "N? ", ValueKind::Integer, "5\r1\r0\r", Shape::ValueAlone},
      {__LINE__, "N? ", ValueKind::Integer, "5\r1\r0\r", Shape::TwoTexts},
      {__LINE__, "N? ", ValueKind::Real, "5\r1\r0\r", Shape::Element},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    struct Outcome {
      std::string screen;
      std::vector<std::optional<RunFault>> faults;
      std::vector<Decimal> values;
    };
    const auto read_three = [&](Console& con, Outcome& out) {
      RunContext ctx(con);
      std::array<Decimal, 2> cell{};
      const Decimal one = Decimal::from_int(1);
      const Decimal two = Decimal::from_int(2);
      Decimal& value = c.shape == Shape::Element ? cell[1] : cell[0];
      const Target target = c.shape == Shape::Element
                                ? Target::element(ArrayView{cell.data(), 1, 2}, one, two)
                                : Target::of(value);
      std::vector<IoItem> list;
      if (c.shape != Shape::ValueAlone) list.push_back(IoItem::make_text(c.prompt));
      if (c.shape == Shape::TwoTexts) list.push_back(IoItem::make_text(c.prompt));
      list.push_back(IoItem::make_value(target, c.kind));
      for (int k = 0; k < 3; ++k) {
        value = kUntouched;
        out.faults.push_back(run(ctx, list));
        out.values.push_back(value);
        if (out.faults.back()) break;
      }
    };
    Outcome asked;
    {
      MemoryConsole con;
      type_lines(con, c.typed);
      read_three(con, asked);
      asked.screen = con.output();
    }
    int in[2], out[2];
    ASSERT_EQ(open_test_pipe(in), 0);
    ASSERT_EQ(open_test_pipe(out), 0);
    ASSERT_TRUE(write_test_bytes(in[1], c.typed));
    ::close(in[1]);
    Outcome piped;
    {
      StreamConsole con(in[0], out[1]);
      read_three(con, piped);
      con.flush();
    }
    ::close(out[1]);
    piped.screen = read_test_bytes(out[0], 4096);
    ::close(in[0]);
    ::close(out[0]);
    EXPECT_EQ(piped.screen, asked.screen);
    EXPECT_EQ(piped.faults, asked.faults);
    ASSERT_EQ(piped.values.size(), asked.values.size());
    for (std::size_t k = 0; k < piped.values.size(); ++k)
      EXPECT_EQ(piped.values[k].bytes(), asked.values[k].bytes()) << k;
  }
}

}  // namespace
}  // namespace simeq
