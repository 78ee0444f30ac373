// Key tests: the built programs on a pseudo-terminal, driven by raw keys as a
// user types them. Keys typed ahead in one go are taken one per key check, so
// the number of keys in front of a Ctrl-C or Ctrl-S picks the check that finds
// it, without depending on timing. After every run the terminal's settings
// are what they were before it.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <csignal>
#include <string>

#include "pty_session.h"
#include "testing/row_fields.h"

namespace simeq::testing {
namespace {

using namespace std::chrono_literals;

constexpr std::string_view kEquations = "TYPE IN THE NUMBER OF EQUATIONS ";
constexpr std::string_view kVectors = "WHAT IS THE NUMBER OF SOLUTION VECTORS ";
constexpr std::string_view kPivot = "MINIMUM ALLOWABLE MAGNITUDE FOR PIVOT POINT? ";
constexpr std::string_view kRow = "TYPE IN MATRIX OF COEFFICIENTS ";

std::string report(std::string_view fault, std::string_view line,
                   std::string_view unit = "MAIN  ") {
  return "\r\n\r\nRuntime error: " + std::string(fault) + "\r\n\r\nPgm was executing line " +
         std::string(line) + " in routine " + std::string(unit) + "\r\n\r\n";
}

// The records of the format text (' ',7F13.7) for the values 1 to `count`.
std::vector<std::string> echo_records(int count) {
  std::vector<std::string> records;
  for (int first = 1; first <= count; first += 7) {
    std::string record = " ";
    for (int k = first; k < first + 7 && k <= count; ++k) record += test_support::f13_7_whole(k);
    records.push_back(record + "\r\n");
  }
  return records;
}

// A row of the values 1 to `count`, as typed.
std::string row_of(int count) {
  std::string row;
  for (int k = 1; k <= count; ++k) row += (k > 1 ? "," : "") + std::to_string(k);
  return row;
}

// Keys that every key check drops.
std::string fillers(int count) {
  return std::string(static_cast<std::size_t>(count), 'x');
}

class TerminalRun : public ::testing::Test {
 protected:
  void start(const char* program) { session_.emplace(std::vector<std::string>{program}); }
  PtySession& pty() { return *session_; }

  // Types `keys` once `prompt` is on the screen.
  void answer(std::string_view prompt, std::string_view keys) {
    ASSERT_TRUE(pty().expect(prompt)) << "screen: " << pty().screen();
    pty().type(keys);
  }

  // The program ends by itself with `status`, the screen ends with `tail`,
  // and the terminal has its own settings back.
  void ends_with(int status, const std::string& tail) {
    const auto waited = pty().wait_exit();
    ASSERT_TRUE(waited.has_value()) << "still running; screen: " << pty().screen();
    EXPECT_TRUE(WIFEXITED(*waited) && WEXITSTATUS(*waited) == status) << *waited;
    EXPECT_EQ(pty().screen_after_expected(), tail);
    terminal_restored();
  }

  void dies_by(int sig) {
    const auto waited = pty().wait_exit();
    ASSERT_TRUE(waited.has_value());
    EXPECT_TRUE(WIFSIGNALED(*waited) && WTERMSIG(*waited) == sig) << *waited;
    terminal_restored();
  }

  void terminal_restored() {
    EXPECT_TRUE(same_settings(pty().settings(), pty().settings_before()))
        << describe_difference(pty().settings(), pty().settings_before());
  }

  void in_raw_mode() {
    const termios t = pty().settings();
    EXPECT_EQ(t.c_lflag & (ICANON | ECHO | ISIG | IEXTEN), 0u);
    EXPECT_EQ(t.c_iflag & (IXON | ICRNL | INLCR | IGNCR), 0u);
    EXPECT_EQ(t.c_oflag & OPOST, 0u);
  }

  std::optional<PtySession> session_;
};

// ---- The console alone, through a test-only program -------------------------

class KeyProbeTest : public TerminalRun {
 protected:
  void SetUp() override { start(KEY_PROBE); }
};

TEST_F(KeyProbeTest, KeysArriveRawDecodedAndUnechoed) {
  ASSERT_TRUE(pty().expect("terminal\r\n"));
  in_raw_mode();
  // Enter stays 13; Ctrl-C, Ctrl-S, Ctrl-Q, Ctrl-\, Ctrl-V are keys, not
  // signals or flow control; cursor and function keys become one code.
  pty().type("a\r\x03\x13\x11\x1c\x16\x1b[A\x1bOP\x1b[3~\x1b[1;5D\x7f\x08");
  const std::string keys =
      "key 97\r\nkey 13\r\nkey 3\r\nkey 19\r\nkey 17\r\nkey 28\r\nkey 22\r\n"
      "key 72\r\nkey 59\r\nkey 83\r\nkey 75\r\nkey 127\r\nkey 8\r\n";
  ASSERT_TRUE(pty().expect(keys)) << pty().screen();
  EXPECT_EQ(pty().screen(), "terminal\r\n" + keys) << "nothing echoed by the terminal";
  // An Escape with nothing behind it is the Escape key; what comes after its
  // wait is keys of its own.
  pty().type("\x1b");
  ASSERT_TRUE(pty().expect("key 27\r\n"));
  pty().type("[A\x1a");
  ASSERT_TRUE(pty().expect("key 91\r\nkey 65\r\nkey 26\r\n"));
  ends_with(255, report("INPUT/OUTPUT ERROR", "????", "PROBE "));
}

TEST_F(KeyProbeTest, SignalsRestoreTheTerminalAndEndAsTheSignal) {
  ASSERT_TRUE(pty().expect("terminal\r\n"));
  pty().send_signal(SIGQUIT);
  dies_by(SIGQUIT);
  for (int sig : {SIGTERM, SIGHUP}) {
    SCOPED_TRACE(sig);
    start(KEY_PROBE);
    ASSERT_TRUE(pty().expect("terminal\r\n"));
    pty().send_signal(sig);
    dies_by(sig);
  }
  start(KEY_PROBE);
  answer("terminal\r\n", "!");  // abort(): a crash
  dies_by(SIGABRT);
}

// ---- The solver ------------------------------------------------------------

class SolverKeyTest : public TerminalRun {
 protected:
  void SetUp() override { start(SIMEQ_BINARY); }

  // N = 2, M = 1, EPS = 0: the system x + y = 3, x - y = 1 follows.
  void small_problem() {
    answer(kEquations, "2\r");
    answer(kVectors, "1\r");
    answer(kPivot, "0\r");
  }
};

TEST_F(SolverKeyTest, TypingAProblemWithEditingKeys) {
  ASSERT_TRUE(pty().expect(kEquations));
  in_raw_mode();
  pty().type(
      "3\x7f"
      "2\r");  // Delete (127)
  ASSERT_TRUE(pty().expect("3\b \b2\r\n"));
  answer(kVectors, "5\b1\r");  // Backspace (8)
  ASSERT_TRUE(pty().expect("5\b \b1\r\n"));
  answer(kPivot, "99\x1b");  // a lone Escape: the line starts again
  ASSERT_TRUE(pty().expect("99!\r\n"));
  pty().type("0\r");
  ASSERT_TRUE(pty().expect("0\r\n"));
  answer(kRow, "1,1,3\r");
  ASSERT_TRUE(pty().expect("1,1,3\r\n     1.0000000    1.0000000    3.0000000\r\n"));
  answer(kRow, "1,-1,1\r");
  ASSERT_TRUE(pty().expect("1,-1,1\r\n     1.0000000   -1.0000000    1.0000000\r\n"));
  ASSERT_TRUE(
      pty().expect("0DETER  = -0.200000E+001\r\n"
                   "0         A(1,1)...A( 2, 3)\r\n"
                   " \r\n"
                   "     1.0000000    0.0          2.0000000\r\n"
                   "     0.0          1.0000000    1.0000000\r\n"))
      << pty().screen();
  answer(kEquations, "\x1a");  // Ctrl-Z ends the input; nothing is echoed
  ends_with(255, report("INPUT/OUTPUT ERROR", "0003"));
}

TEST_F(SolverKeyTest, CtrlCOnAnInputLineIsACharacterOfTheLine) {
  answer(kEquations, "3\x03\r");
  ASSERT_TRUE(pty().expect("3^C\r\n")) << "shown in caret form";
  ends_with(255, report("ILLEGAL CHARACTER", "0003"));
}

TEST_F(SolverKeyTest, ArrowKeyOnALineArrivesAsItsSecondByte) {
  answer(kEquations, "\x1b[A\r");  // Up is 72, "H"
  ASSERT_TRUE(pty().expect("H\r\n"));
  ends_with(255, report("ILLEGAL CHARACTER", "0003"));
}

TEST_F(SolverKeyTest, CtrlZAtAPromptIsTheEndOfInput) {
  answer(kEquations, "1\r");
  answer(kVectors, "\x1a");
  ends_with(255, report("INPUT/OUTPUT ERROR", "0004"));
}

// After the Enter of a row the row statement still makes one check behind
// each value and before each further one: 2 * NM checks in all.
constexpr int kChecksAfterRowEnter = 2 * 51;

TEST_F(SolverKeyTest, CtrlCDuringALongEchoLeavesOnlyFinishedRecords) {
  answer(kEquations, "50\r");
  answer(kVectors, "1\r");
  answer(kPivot, "0\r");
  // The Ctrl-C reaches the check behind about the 17th value of the echo.
  answer(kRow, row_of(51) + "\r" + fillers(kChecksAfterRowEnter + 34) + "\x03");
  ASSERT_TRUE(pty().expect(row_of(51) + "\r\n"));
  const std::string tail = report("CONSOLE ABORT", "0009");
  const auto waited = pty().wait_exit();
  ASSERT_TRUE(waited.has_value());
  const std::string shown = pty().screen_after_expected();
  ASSERT_GE(shown.size(), tail.size());
  ASSERT_EQ(shown.substr(shown.size() - tail.size()), tail) << shown;
  const std::string before_report = shown.substr(0, shown.size() - tail.size());
  const std::vector<std::string> records = echo_records(51);
  ASSERT_EQ(records.size(), 8u);
  std::string finished;
  std::size_t count = 0;
  while (count < records.size() && finished.size() < before_report.size()) {
    finished += records[count++];
  }
  EXPECT_EQ(before_report, finished) << "whole records only";
  EXPECT_GE(count, 1u) << "the abort came during the echo";
  EXPECT_LT(count, records.size());
  terminal_restored();
}

TEST_F(SolverKeyTest, CtrlCTypedAheadAfterTheRowEndsBeforeTheEcho) {
  small_problem();
  answer(kRow, "1,1,3\r\x03");
  ASSERT_TRUE(pty().expect("1,1,3\r\n"));
  ends_with(255, report("CONSOLE ABORT", "0008"));
}

TEST_F(SolverKeyTest, CtrlCTypedAheadFoundAtTheFirstCheckOfTheEcho) {
  small_problem();
  answer(kRow, "1,1,3\r" + fillers(2 * 3) + "\x03");
  ASSERT_TRUE(pty().expect("1,1,3\r\n"));
  ends_with(255, report("CONSOLE ABORT", "0009"));
}

TEST_F(SolverKeyTest, CtrlSHoldsOutputUntilTheNextKeyWhichIsDropped) {
  small_problem();
  answer(kRow, "1,1,3\r\x13");
  ASSERT_TRUE(pty().expect("1,1,3\r\n"));
  EXPECT_FALSE(pty().shows_more_within(300ms)) << "held: " << pty().screen_after_expected();
  pty().type("7");
  // The 7 is gone: the echo and the next prompt follow, and the next row is
  // read as typed.
  ASSERT_TRUE(pty().expect(kRow));
  const std::string resumed =
      "1,1,3\r\n     1.0000000    1.0000000    3.0000000\r\n" + std::string(kRow);
  EXPECT_TRUE(pty().screen().ends_with(resumed)) << pty().screen();
  pty().type("1,-1,1\r");
  ASSERT_TRUE(pty().expect("1,-1,1\r\n     1.0000000   -1.0000000    1.0000000\r\n"))
      << pty().screen();
  ASSERT_TRUE(pty().expect("0DETER  = -0.200000E+001\r\n"));
  answer(kEquations, "\x1a");
  ends_with(255, report("INPUT/OUTPUT ERROR", "0003"));
}

TEST_F(SolverKeyTest, CtrlSThenCtrlCAborts) {
  small_problem();
  answer(kRow, "1,1,3\r\x13");
  ASSERT_TRUE(pty().expect("1,1,3\r\n"));
  EXPECT_FALSE(pty().shows_more_within(100ms));
  pty().type("\x03");
  ends_with(255, report("CONSOLE ABORT", "0008"));
}

TEST_F(SolverKeyTest, SignalsToAWaitingProgramRestoreTheTerminal) {
  for (int sig : {SIGTERM, SIGHUP}) {
    SCOPED_TRACE(sig);
    start(SIMEQ_BINARY);
    ASSERT_TRUE(pty().expect(kEquations));
    in_raw_mode();
    pty().send_signal(sig);
    dies_by(sig);
  }
}

}  // namespace
}  // namespace simeq::testing
