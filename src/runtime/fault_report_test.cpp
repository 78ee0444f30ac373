// The fault report byte for byte, the program frame's exit statuses, the
// program end services and the debugging option.
#include "runtime/fault_report.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "runtime/debug_option.h"
#include "testing/memory_console.h"

namespace simeq {
namespace {

using test_support::MemoryConsole;

struct ReportCase {
  int line;
  RunFault fault;
  std::optional<std::uint16_t> marked;
  bool debugging;
  // Set in every case but expected in the text only with debugging on, as four upper-case hex
  // digits and an H: 0x01A7 gives "01A7H".
  std::uint16_t site;
  std::string expected;
};

// Line numbers are padded with zeros to four digits, so 18 is expected as "0018". The unit always
// fills six characters, which is why two blanks follow MAIN before the line end.
TEST(FaultReportTest, ReportsFaultLineAndUnit) {
  const ReportCase cases[] = {
      {__LINE__, RunFault::DivideByZero, 18, false, 0,
       "\r\n\r\nRuntime error: DIVIDE BY ZERO\r\n\r\n"
       "Pgm was executing line 0018 in routine MAIN  \r\n\r\n"},
      {__LINE__, RunFault::InputOutputError, 3, false, 0,
       "\r\n\r\nRuntime error: INPUT/OUTPUT ERROR\r\n\r\n"
       "Pgm was executing line 0003 in routine MAIN  \r\n\r\n"},
      {__LINE__, RunFault::ConsoleAbort, 28, true, 0x01A7,
       "\r\n\r\nRuntime error: CONSOLE ABORT, called from 01A7H\r\n\r\n"
       "Pgm was executing line 0028 in routine MAIN  \r\n\r\n"},
      {__LINE__, RunFault::Overflow, 1234, true, 0xBEEF,
       "\r\n\r\nRuntime error: NUMBER TOO LARGE (OVERFLOW), called from BEEFH\r\n\r\n"
       "Pgm was executing line 1234 in routine MAIN  \r\n\r\n"},
      {__LINE__, RunFault::IllegalCharacter, std::nullopt, false, 0,
       "\r\n\r\nRuntime error: ILLEGAL CHARACTER\r\n\r\n"
       "Pgm was executing line ???? in routine MAIN  \r\n\r\n"},
      // The texts of our own and those a typed line can raise.
      {__LINE__, RunFault::IntegerOutOfRange, 6, false, 0,
       "\r\n\r\nRuntime error: INTEGER OUT OF RANGE\r\n\r\n"
       "Pgm was executing line 0006 in routine MAIN  \r\n\r\n"},
      {__LINE__, RunFault::LineTooLong, 8, false, 0,
       "\r\n\r\nRuntime error: LINE LENGTH > 131\r\n\r\n"
       "Pgm was executing line 0008 in routine MAIN  \r\n\r\n"},
      {__LINE__, RunFault::FileAlreadyOpen, 1, false, 0,
       "\r\n\r\nRuntime error: FILE ALREADY OPEN\r\n\r\n"
       "Pgm was executing line 0001 in routine MAIN  \r\n\r\n"},
      {__LINE__, RunFault::FileNotOpen, 1, false, 0,
       "\r\n\r\nRuntime error: FILE NOT OPEN\r\n\r\n"
       "Pgm was executing line 0001 in routine MAIN  \r\n\r\n"},
      {__LINE__, RunFault::BackspaceNotImplemented, 1, false, 0,
       "\r\n\r\nRuntime error: BACKSPACE NOT IMPLEMENTED\r\n\r\n"
       "Pgm was executing line 0001 in routine MAIN  \r\n\r\n"},
  };
  for (const ReportCase& c : cases) {
    SCOPED_TRACE(c.line);
    MemoryConsole con;
    RunContext ctx(con);
    ctx.debugging = c.debugging;
    enter_unit(ctx, "MAIN");
    if (c.marked) mark_line(ctx, *c.marked);
    ctx.call_site = c.site;
    // The fault has to be raised inside run_program, whose handler writes the report from the
    // unit, line and call site stored in ctx beforehand.
    const int status = run_program(ctx, [&](RunContext&) { raise_fault(c.fault); });
    EXPECT_EQ(status, 255);
    EXPECT_EQ(con.output(), c.expected);
  }
}

// Every fault number names a text of its own in its report.
TEST(FaultReportTest, EveryFaultNamesItsText) {
  std::set<std::string> texts;
  // The bounds are written out by hand, so a fault numbered above 27 goes untested until the upper
  // one is raised.
  for (int n = 1; n <= 27; ++n) {
    SCOPED_TRACE(n);
    MemoryConsole con;
    RunContext ctx(con);
    enter_unit(ctx, "MAIN");
    run_program(ctx, [&](RunContext&) { raise_fault(static_cast<RunFault>(n)); });
    const std::string& out = con.output();
    const std::string head = "\r\n\r\nRuntime error: ";
    // This must stop the test on a mismatch: the substr below starts at head.size() and would
    // throw if the output were shorter than that.
    ASSERT_EQ(out.substr(0, head.size()), head);
    // The fault's text runs from the end of the head to the next carriage return, the first of the
    // line ends that follow it.
    const std::string text = out.substr(head.size(), out.find('\r', head.size()) - head.size());
    EXPECT_FALSE(text.empty());
    // insert reports false for a text already in the set, which is how two faults sharing one text
    // are caught.
    EXPECT_TRUE(texts.insert(text).second) << text << " names two faults";
  }
}

TEST(FaultReportTest, LastMarkedLineWinsAndNothingAfterFaultRuns) {
  MemoryConsole con;
  RunContext ctx(con);
  bool ran_on = false;
  const int status = run_program(ctx, [&](RunContext& c) {
    enter_unit(c, "MAIN  ");
    mark_line(c, 3);
    console_put_text(c.console, "PROMPT ");
    mark_line(c, 9);
    raise_fault(RunFault::ConsoleAbort);
    ran_on = true;
  });
  EXPECT_EQ(status, 255);
  EXPECT_FALSE(ran_on);
  EXPECT_EQ(con.output(),
            "PROMPT \r\n\r\nRuntime error: CONSOLE ABORT\r\n\r\n"
            "Pgm was executing line 0009 in routine MAIN  \r\n\r\n");
}

// "SOLVER99" loses its last two characters and "AB" gains four blanks. Entering the shorter name
// second also shows that no letter of the longer one is left behind.
TEST(FaultReportTest, UnitNameIsPaddedOrCutToSixCharacters) {
  MemoryConsole con;
  RunContext ctx(con);
  enter_unit(ctx, "SOLVER99");
  EXPECT_EQ(std::string(ctx.position.unit.begin(), ctx.position.unit.end()), "SOLVER");
  enter_unit(ctx, "AB");
  EXPECT_EQ(std::string(ctx.position.unit.begin(), ctx.position.unit.end()), "AB    ");
}

// stop_program leaves by throwing ProgramEnded, which run_program catches and turns into its
// status, 0. That path writes no fault report, so the output ends with the STOP line.
TEST(ProgramEndTest, StopWritesItsLineAndEndsWithZero) {
  MemoryConsole con;
  RunContext ctx(con);
  bool ran_on = false;
  const int status = run_program(ctx, [&](RunContext& c) {
    console_put_text(c.console, "x");
    stop_program(c, "END IN - MAIN  ");
    ran_on = true;
  });
  EXPECT_EQ(status, 0);
  EXPECT_FALSE(ran_on);
  EXPECT_EQ(con.output(), "xSTOP  END IN - MAIN  \r\n");
}

// pause_program returns normally, so no run_program frame is needed. The first pause takes 'k' and
// leaves 'z'; the second is satisfied by the pending 'p', so one scripted key still remains.
TEST(ProgramEndTest, PauseWritesItsLineAndTakesOneKey) {
  MemoryConsole con("kz");
  RunContext ctx(con);
  pause_program(ctx, "WAIT");
  EXPECT_EQ(con.output(), "PAUSE WAIT\r\n");
  EXPECT_EQ(con.keys_left(), 1u);
  con.pending = 'p';  // a key already taken by the abort check counts
  pause_program(ctx, "");
  EXPECT_EQ(con.keys_left(), 1u);
}

// Only the last path component counts, so "A.?/B" is judged as "B" and is off. Within it the last
// dot decides, which turns "a.b.?" on, while "PROG." has nothing after its dot and "?" has no dot
// at all.
TEST(DebugOptionTest, ExtensionBeginningWithQuestionMarkOrStar) {
  const struct {
    int line;
    const char* argument;
    bool on;
  } cases[] = {
      {__LINE__, "x.?", true},       {__LINE__, "PROG.?", true},    {__LINE__, "PROG.?XY", true},
      {__LINE__, "PROG.*", true},    {__LINE__, "PROG.COM", false}, {__LINE__, "PROG", false},
      {__LINE__, "PROG.", false},    {__LINE__, "", false},         {__LINE__, "A.?/B", false},
      {__LINE__, "dir.x/f.?", true}, {__LINE__, "?", false},        {__LINE__, "a.b.?", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(debugging_requested(c.argument), c.on);
  }
}

}  // namespace
}  // namespace simeq
