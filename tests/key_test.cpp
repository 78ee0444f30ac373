// Key tests: the built programs on a pseudo-terminal, driven by raw keys as a
// user types them. Keys typed ahead in one go are taken one per key check, so
// the number of keys in front of a Ctrl-C or Ctrl-S picks the check that finds
// it, without depending on timing. After every run the terminal's settings
// are what they were before it. Also here: stops and continues under a
// job-control shell, every signal that ends the program, pasted text, and
// descriptors that another program left non-blocking.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <csignal>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <string>
#include <thread>

#include "pty_session.h"
#include "testing/row_fields.h"

namespace simeq::testing {
namespace {

using namespace std::chrono_literals;

constexpr std::string_view kEquations = "TYPE IN THE NUMBER OF EQUATIONS ";
constexpr std::string_view kVectors = "WHAT IS THE NUMBER OF SOLUTION VECTORS ";
constexpr std::string_view kPivot = "MINIMUM ALLOWABLE MAGNITUDE FOR PIVOT POINT? ";
constexpr std::string_view kRow = "TYPE IN MATRIX OF COEFFICIENTS ";

// The terminal's bracketed paste, switched on in raw mode and off with it.
constexpr std::string_view kPasteOn = "\x1b[?2004h";
constexpr std::string_view kPasteOff = "\x1b[?2004l";
// What the terminal puts around pasted text.
constexpr std::string_view kPasteStart = "\x1b[200~";
constexpr std::string_view kPasteEnd = "\x1b[201~";

// Strings are joined by appending: GCC 12 warns falsely (-Wrestrict) inside
// the standard library on chains of operator+.
std::string cat(std::initializer_list<std::string_view> parts) {
  std::string joined;
  for (std::string_view part : parts) joined.append(part);
  return joined;
}

std::string report(std::string_view fault, std::string_view line,
                   std::string_view unit = "MAIN  ") {
  return cat({"\r\n\r\nRuntime error: ", fault, "\r\n\r\nPgm was executing line ", line,
              " in routine ", unit, "\r\n\r\n"});
}

// The records of the format text (' ',7F13.7) for the values 1 to `count`.
std::vector<std::string> echo_records(int count) {
  std::vector<std::string> records;
  for (int first = 1; first <= count; first += 7) {
    std::string record = " ";
    for (int k = first; k < first + 7 && k <= count; ++k) record += test_support::f13_7_whole(k);
    record += "\r\n";
    records.push_back(record);
  }
  return records;
}

// A row of the values 1 to `count`, as typed.
std::string row_of(int count) {
  std::string row;
  for (int k = 1; k <= count; ++k) {
    if (k > 1) row += ',';
    row += std::to_string(k);
  }
  return row;
}

// Keys that every key check drops.
std::string fillers(int count) {
  return std::string(static_cast<std::size_t>(count), 'x');
}

// The largest problem, as its transcript types it, and the screen of those
// keys piped into simeq (blocking descriptors).
const std::string& fifty_equations() {
  static const std::string keys = [] {
    std::ifstream in(TRANSCRIPTS "/fifty_equations.keys", std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }();
  return keys;
}

const PipedRun& fifty_equations_piped() {
  static const PipedRun run = run_piped({SIMEQ_BINARY}, fifty_equations());
  return run;
}

class TerminalRun : public ::testing::Test {
 protected:
  void start(const char* program, const PtyOptions& options = {}) {
    session_.reset();
    session_.emplace(std::vector<std::string>{program}, options);
  }
  PtySession& pty() { return *session_; }

  // Types `keys` once `prompt` is on the screen.
  void answer(std::string_view prompt, std::string_view keys) {
    ASSERT_TRUE(pty().expect(prompt)) << "screen: " << pty().screen();
    pty().type(keys);
  }

  // The program ends by itself with `status`, the screen ends with `tail`
  // and the switch that turns bracketed paste off, and the terminal has its
  // own settings back.
  void ends_with(int status, const std::string& tail) {
    const auto waited = pty().wait_exit();
    ASSERT_TRUE(waited.has_value()) << "still running; screen: " << pty().screen();
    EXPECT_TRUE(WIFEXITED(*waited) && WEXITSTATUS(*waited) == status) << *waited;
    EXPECT_EQ(pty().screen_after_expected(), cat({tail, kPasteOff}));
    terminal_restored();
  }

  // The program ends by `sig`; the screen ends with `tail` and the switch
  // that turns bracketed paste off, and the terminal has its own settings.
  void dies_by(int sig, std::string_view tail = "") {
    const auto waited = pty().wait_exit();
    ASSERT_TRUE(waited.has_value());
    EXPECT_TRUE(WIFSIGNALED(*waited) && WTERMSIG(*waited) == sig) << *waited;
    EXPECT_TRUE(pty().screen().ends_with(cat({tail, kPasteOff}))) << pty().screen();
    terminal_restored();
  }

  void terminal_restored() {
    EXPECT_TRUE(same_settings(pty().settings(), pty().settings_before()))
        << describe_difference(pty().settings(), pty().settings_before());
  }

  static bool raw(const termios& t) {
    return (t.c_lflag & (ICANON | ECHO | ISIG | IEXTEN)) == 0 &&
           (t.c_iflag & (IXON | ICRNL | INLCR | IGNCR)) == 0 && (t.c_oflag & OPOST) == 0;
  }

  void in_raw_mode() { EXPECT_TRUE(raw(pty().settings())); }

  // Raw mode is put back by the program itself after a continue, and
  // bracketed paste with it, after the settings.
  void raw_mode_comes_back() {
    ASSERT_TRUE(pty().expect(kPasteOn)) << pty().screen();
    in_raw_mode();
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
  // signals or flow control; cursor and function keys become one code; the
  // Delete key is the rub-out key 127.
  pty().type("a\r\x03\x13\x11\x1c\x16\x1b[A\x1bOP\x1b[3~\x1b[1;5D\x7f\x08");
  const std::string keys =
      "key 97\r\nkey 13\r\nkey 3\r\nkey 19\r\nkey 17\r\nkey 28\r\nkey 22\r\n"
      "key 72\r\nkey 59\r\nkey 127\r\nkey 75\r\nkey 127\r\nkey 8\r\n";
  ASSERT_TRUE(pty().expect(keys)) << pty().screen();
  EXPECT_EQ(pty().screen(), cat({kPasteOn, "terminal\r\n", keys}))
      << "nothing echoed by the terminal";
  // An Escape with nothing behind it is the Escape key; what comes after its
  // wait is keys of its own.
  pty().type("\x1b");
  ASSERT_TRUE(pty().expect("key 27\r\n"));
  pty().type("[A\x1a");
  ASSERT_TRUE(pty().expect("key 91\r\nkey 65\r\nkey 26\r\n"));
  ends_with(255, report("INPUT/OUTPUT ERROR", "????", "PROBE "));
}

TEST_F(KeyProbeTest, EverySignalThatEndsTheProgramRestoresTheTerminal) {
  // SIGXFSZ is not here: it is ignored, so that a write past the file size
  // limit fails and ends the run with its report line.
  std::vector<int> signals = {SIGHUP,  SIGINT,    SIGQUIT,   SIGTERM, SIGUSR1, SIGUSR2,
                              SIGALRM, SIGVTALRM, SIGPROF,   SIGXCPU, SIGSYS,  SIGTRAP,
                              SIGPWR,  SIGPOLL,   SIGSTKFLT, SIGABRT, SIGILL};
#if !defined(__SANITIZE_ADDRESS__)  // the sanitizer keeps these for itself
  signals.insert(signals.end(), {SIGSEGV, SIGBUS, SIGFPE});
#endif
  for (int sig = SIGRTMIN; sig <= SIGRTMAX; ++sig) signals.push_back(sig);
  for (int sig : signals) {
    SCOPED_TRACE(sig);
    start(KEY_PROBE);
    ASSERT_TRUE(pty().expect("terminal\r\n"));
    pty().send_signal(sig);
    dies_by(sig, "terminal\r\n");  // at the start of a line already: no line end
  }
  start(KEY_PROBE);
  answer("terminal\r\n", "!");  // abort(): a crash
  dies_by(SIGABRT, "terminal\r\n");
}

// The probe leads its own session, so its process group is orphaned: a stop
// signal is discarded and the program goes on in raw mode.
TEST_F(KeyProbeTest, StopInAnOrphanedGroupGoesStraightOn) {
  ASSERT_TRUE(pty().expect("terminal\r\n"));
  pty().send_signal(SIGTSTP);
  ASSERT_TRUE(pty().expect(cat({kPasteOff, kPasteOn}))) << pty().screen();
  in_raw_mode();
  pty().type("a\x1b[3~");
  ASSERT_TRUE(pty().expect("key 97\r\nkey 127\r\n"));
  pty().type("\x1a");
  ASSERT_TRUE(pty().expect("key 26\r\n"));
  ends_with(255, report("INPUT/OUTPUT ERROR", "????", "PROBE "));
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

  // The rows of the small problem, the first one from `rest_of_first_row`
  // on, and the report of its solution.
  void solve_small_problem(std::string_view rest_of_first_row = "1,1,3") {
    pty().type(cat({rest_of_first_row, "\r"}));
    ASSERT_TRUE(
        pty().expect(cat({rest_of_first_row, "\r\n     1.0000000    1.0000000    3.0000000\r\n"})))
        << pty().screen();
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
  }
};

TEST_F(SolverKeyTest, TypingAProblemWithEditingKeys) {
  ASSERT_TRUE(pty().expect(kEquations));
  in_raw_mode();
  pty().type(
      "3\x7f"
      "2\r");  // DEL (127)
  ASSERT_TRUE(pty().expect("3\b \b2\r\n"));
  answer(kVectors, "5\b1\r");  // Backspace (8)
  ASSERT_TRUE(pty().expect("5\b \b1\r\n"));
  answer(kPivot, "99\x1b");  // a lone Escape: the line starts again
  ASSERT_TRUE(pty().expect("99!\r\n"));
  pty().type("0\r");
  ASSERT_TRUE(pty().expect("0\r\n"));
  answer(kRow, "");
  solve_small_problem();
  ends_with(255, report("INPUT/OUTPUT ERROR", "0003"));
}

TEST_F(SolverKeyTest, DeleteKeyRubsOutAsBackspaceDoes) {
  const struct {
    int line;
    std::string_view key;
  } cases[] = {
      {__LINE__, "\x1b[3~"},    // xterm, VT220, the Linux console, rxvt, tmux
      {__LINE__, "\x1b[3;5~"},  // with Ctrl
      {__LINE__, "\x1b[3$"},    // rxvt with Shift
      {__LINE__, "\x1bOn"},     // the keypad's Delete in application mode
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    start(SIMEQ_BINARY);
    answer(kEquations, cat({"31", c.key, c.key, "2", c.key}));
    ASSERT_TRUE(pty().expect("31\b \b\b \b2\b \b")) << pty().screen();
    pty().type(c.key);  // on an empty line: nothing
    pty().type("2\r");
    ASSERT_TRUE(pty().expect("2\r\n"));
    EXPECT_EQ(pty().screen_after_expected().find('\b'), std::string::npos);
    answer(kVectors, "\x1a");
    ends_with(255, report("INPUT/OUTPUT ERROR", "0004"));
  }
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
  answer(kRow, cat({row_of(51), "\r", fillers(kChecksAfterRowEnter + 34), "\x03"}));
  ASSERT_TRUE(pty().expect(cat({row_of(51), "\r\n"})));
  const std::string tail = cat({report("CONSOLE ABORT", "0009"), kPasteOff});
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
  answer(kRow, cat({"1,1,3\r", fillers(2 * 3), "\x03"}));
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
  const std::string resumed = cat({"1,1,3\r\n     1.0000000    1.0000000    3.0000000\r\n", kRow});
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

// A paste ends a pause, as a typed key does, but no key of it is taken: the
// whole paste reaches the line, and a pasted Ctrl-C is a character there.
TEST_F(SolverKeyTest, PasteDuringAPauseEndsItAndReachesTheLine) {
  const std::string first_echo = "     1.0000000    1.0000000    3.0000000\r\n";
  const auto pause_then_paste = [&](std::string_view pasted) {
    small_problem();
    answer(kRow, "1,1,3\r\x13");
    ASSERT_TRUE(pty().expect("1,1,3\r\n"));
    EXPECT_FALSE(pty().shows_more_within(100ms)) << "held: " << pty().screen_after_expected();
    pty().type(cat({kPasteStart, pasted, kPasteEnd}));
  };
  pause_then_paste("1,-1,1\r");
  ASSERT_TRUE(pty().expect(
      cat({first_echo, kRow, "1,-1,1\r\n     1.0000000   -1.0000000    1.0000000\r\n"})))
      << pty().screen();
  ASSERT_TRUE(pty().expect("0DETER  = -0.200000E+001\r\n"));
  answer(kEquations, "\x1a");
  ends_with(255, report("INPUT/OUTPUT ERROR", "0003"));

  start(SIMEQ_BINARY);
  pause_then_paste("\x03\r");
  ASSERT_TRUE(pty().expect(cat({first_echo, kRow, "^C\r\n"}))) << pty().screen();
  ends_with(255, report("ILLEGAL CHARACTER", "0008"));
}

// The cursor is left at the start of a fresh line, so that what the shell
// says of the end ("Terminated") is not glued to the question.
TEST_F(SolverKeyTest, SignalsToAWaitingProgramRestoreTheTerminal) {
  const struct {
    int line;
    int sig;
    std::string_view typed;
    std::string_view echo;
  } cases[] = {
      {__LINE__, SIGTERM, "", ""},
      {__LINE__, SIGHUP, "12", "12"},
      {__LINE__, SIGUSR1, "1\x7f", "1\b \b"},
      {__LINE__, SIGRTMIN, "2\x01", "2^A"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    start(SIMEQ_BINARY);
    answer(kEquations, c.typed);
    ASSERT_TRUE(pty().expect(c.echo));
    in_raw_mode();
    pty().send_signal(c.sig);
    dies_by(c.sig, cat({kEquations, c.echo, "\r\n"}));
  }
}

// A run that ends while the terminal still sends a paste (by a signal, or by
// a fault that a pasted line raises) reads the rest of it and drops it, so
// that none of it reaches the shell as commands; keys typed behind the paste
// stay for the shell, and so does everything when the paste never ends.
TEST_F(SolverKeyTest, RestOfAPasteCutShortNeverReachesTheShell) {
  const struct {
    int line;
    int sig;                        // 0: the paste raises a fault
    std::string_view pasted_first;  // before the end
    std::string_view shown_last;    // the screen by then
    std::vector<std::string> rest;
    std::string_view typed_after;
    std::string tail;  // of the screen, before the switch to paste off
  } cases[] = {
      {__LINE__,
       SIGTERM,
       "2\r1\r",
       "1\r\n",
       {"0\r1,1", ",3\r1,-1", ",1\r", std::string(kPasteEnd)},
       "ab",
       cat({"1\r\n", kPivot, "\r\n"})},
      {__LINE__,
       SIGHUP,
       "2\r1\r0\r1,",
       "1,",
       {"1,3\r", "1,-1,1\r", std::string(kPasteEnd.substr(0, 3)), std::string(kPasteEnd.substr(3))},
       "ls\r",
       cat({kRow, "1,\r\n"})},
      {__LINE__,
       0,
       "2\rX\r",
       "X\r\n",
       {"1\r0\r", "1,1,3\r", cat({"1,-1,1\r", kPasteEnd})},
       "ab",
       cat({"X\r\n", report("ILLEGAL CHARACTER", "0004")})},
      {__LINE__, SIGTERM, "2\r1", "1", {}, "", cat({kVectors, "1\r\n"})},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    start(SIMEQ_BINARY);
    answer(kEquations, cat({kPasteStart, c.pasted_first}));
    ASSERT_TRUE(pty().expect(c.shown_last)) << pty().screen();
    if (c.sig != 0) {
      pty().send_signal(c.sig);
    } else {
      ASSERT_TRUE(pty().expect("MAIN  \r\n\r\n")) << pty().screen();
    }
    // The rest comes in pieces, as a terminal may send a long paste; the keys
    // typed after it come with its end, so that they are queued before the
    // terminal has its own settings back (it would echo them then).
    for (std::size_t i = 0; i < c.rest.size(); ++i) {
      std::this_thread::sleep_for(20ms);
      pty().type(i + 1 < c.rest.size() ? c.rest[i] : cat({c.rest[i], c.typed_after}));
    }
    const auto waited = pty().wait_exit();
    ASSERT_TRUE(waited.has_value()) << pty().screen();
    if (c.sig != 0) {
      EXPECT_TRUE(WIFSIGNALED(*waited) && WTERMSIG(*waited) == c.sig) << *waited;
    } else {
      EXPECT_TRUE(WIFEXITED(*waited) && WEXITSTATUS(*waited) == 255) << *waited;
    }
    EXPECT_TRUE(pty().screen().ends_with(cat({c.tail, kPasteOff}))) << pty().screen();
    terminal_restored();
    EXPECT_EQ(pty().unread_input(), c.typed_after);
  }
}

// Pasted keys reach the line editor only, so the key checks between the
// values of a row take none of them: the screen is the piped one.
TEST_F(SolverKeyTest, PastedProblemGivesThePipedScreen) {
  const PipedRun& piped = fifty_equations_piped();
  ASSERT_TRUE(piped.status && WIFEXITED(*piped.status) && WEXITSTATUS(*piped.status) == 255);
  ASSERT_EQ(fifty_equations().find('^'), std::string::npos) << "keys written as they are";
  ASSERT_TRUE(pty().expect(kEquations));
  pty().type(cat({kPasteStart, fifty_equations(), kPasteEnd}));
  ASSERT_TRUE(pty().expect("A(50,51)")) << pty().screen();
  answer(kEquations, "\x1a");
  ASSERT_TRUE(pty().expect("MAIN  \r\n\r\n"));
  ends_with(255, "");
  EXPECT_TRUE(pty().screen() == cat({kPasteOn, piped.output, kPasteOff}))
      << "the piped screen, byte for byte, between the two switches";
}

// A pasted Ctrl-C is a character of its line; one typed after the paste
// still aborts at the next check.
TEST_F(SolverKeyTest, PastedCtrlCIsTextTypedCtrlCAborts) {
  answer(kEquations, cat({kPasteStart, "2\r1\r0\r1,1,3\x03\r", kPasteEnd}));
  ASSERT_TRUE(pty().expect("1,1,3^C\r\n")) << pty().screen();
  ends_with(255, report("ILLEGAL CHARACTER", "0008"));
  start(SIMEQ_BINARY);
  small_problem();
  answer(kRow, cat({kPasteStart, "1,1,3\r", kPasteEnd, "\x03"}));
  ASSERT_TRUE(pty().expect("1,1,3\r\n"));
  ends_with(255, report("CONSOLE ABORT", "0008"));
}

// ---- Descriptors left non-blocking ----------------------------------------

TEST(NonBlockingTest, PipedRunGivesTheSameBytes) {
  const PipedRun& blocking = fifty_equations_piped();
  ASSERT_GT(blocking.output.size(), 65536u) << "more than a pipe holds";
  const struct {
    int line;
    PipeOptions options;
  } cases[] = {
      {__LINE__, {.nonblocking_input = true, .chunk = 64, .pause = 500us}},    // slow writer
      {__LINE__, {.nonblocking_output = true, .chunk = 512, .pause = 500us}},  // slow reader
      {__LINE__,
       {.nonblocking_input = true, .nonblocking_output = true, .chunk = 1024, .pause = 200us}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    const PipedRun run = run_piped({SIMEQ_BINARY}, fifty_equations(), c.options);
    EXPECT_EQ(run.status, blocking.status);
    EXPECT_TRUE(run.output == blocking.output)
        << run.output.size() << " bytes, " << blocking.output.size() << " expected; ends with "
        << run.output.substr(run.output.size() - std::min<std::size_t>(200, run.output.size()));
  }
}

class NonBlockingTerminalTest : public TerminalRun {};

// Keys arrive slowly and the screen is read slowly from a terminal whose
// descriptor is non-blocking.
TEST_F(NonBlockingTerminalTest, PastedProblemGivesThePipedScreen) {
  start(SIMEQ_BINARY, {.nonblocking = true, .chunk = 256, .pause = 500us});
  ASSERT_TRUE(pty().expect(kEquations));
  pty().type(cat({kPasteStart, fifty_equations(), kPasteEnd}));
  ASSERT_TRUE(pty().expect("A(50,51)")) << pty().screen();
  answer(kEquations, "\x1a");
  ends_with(255, report("INPUT/OUTPUT ERROR", "0003"));
  EXPECT_TRUE(pty().screen() == cat({kPasteOn, fifty_equations_piped().output, kPasteOff}));
}

// ---- Job control -------------------------------------------------------------

class JobControlTest : public SolverKeyTest {
 protected:
  void SetUp() override {}
};

// Stopped at a prompt or half-way through a line, the program gives the
// terminal its own settings while it is stopped (SIGSTOP aside, which no
// program can see), and after "fg" it is in raw mode again and shows the
// question and the line typed so far again on a fresh line, as the screen
// had them; the line goes on where it was.
TEST_F(JobControlTest, StoppedAndBroughtBackToTheForeground) {
  const struct {
    int line;
    int sig;
    bool shell_restores;
    std::string_view typed_before;  // of the first row, "1,1,3"
    std::string_view echo;
    std::string_view line_so_far;
  } cases[] = {
      {__LINE__, SIGTSTP, true, "", "", ""},
      {__LINE__, SIGTSTP, false, "", "", ""},
      {__LINE__, SIGTSTP, false, "1,1", "1,1", "1,1"},
      {__LINE__, SIGTTIN, false, "1,", "1,", "1,"},
      {__LINE__, SIGTTOU, false, "1,1,", "1,1,", "1,1,"},
      {__LINE__, SIGSTOP, true, "1,1", "1,1", "1,1"},
      {__LINE__, SIGTSTP, true, "1,7\x7f", "1,7\b \b", "1,"},
      {__LINE__, SIGTSTP, true,
       "9\x1b"
       "1",
       "9!\r\n1", "1"},  // the question is on the line above
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    start(SIMEQ_BINARY, {.job_control = true, .shell_restores_settings = c.shell_restores});
    small_problem();
    answer(kRow, c.typed_before);
    ASSERT_TRUE(pty().expect(c.echo));
    pty().send_signal(c.sig);
    ASSERT_EQ(pty().wait_stopped(), c.sig) << pty().screen();
    std::string stopped = cat({kRow, c.echo});
    if (c.sig != SIGSTOP) {
      ASSERT_TRUE(pty().expect(kPasteOff));
      EXPECT_TRUE(pty().screen().ends_with(cat({kRow, c.echo, kPasteOff})));
      terminal_restored();
      stopped += kPasteOff;
    }
    pty().foreground();
    const std::string_view question = c.echo.find('!') == std::string_view::npos ? kRow : "";
    const std::string again = cat({kPasteOn, "\r\n", question, c.line_so_far});
    ASSERT_TRUE(pty().expect(again)) << pty().screen();
    in_raw_mode();
    EXPECT_FALSE(pty().shows_more_within(50ms));
    EXPECT_TRUE(pty().screen().ends_with(cat({stopped, again}))) << pty().screen();
    solve_small_problem(std::string_view("1,1,3").substr(c.line_so_far.size()));
    ends_with(255, report("INPUT/OUTPUT ERROR", "0003"));
  }
}

// Raw mode comes back only when it has gone: a SIGCONT that no stop came
// before, or a stop that nobody restored the terminal behind, writes
// nothing, neither the switch to bracketed paste nor the line again.
TEST_F(JobControlTest, ContinueWithRawModeInPlaceWritesNothing) {
  const struct {
    int line;
    int sig;
  } cases[] = {
      {__LINE__, SIGCONT},
      {__LINE__, SIGSTOP},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    start(SIMEQ_BINARY, {.job_control = true, .shell_restores_settings = false});
    small_problem();
    answer(kRow, "1,1");
    ASSERT_TRUE(pty().expect("1,1"));
    pty().send_signal(c.sig);
    if (c.sig == SIGSTOP) {
      ASSERT_EQ(pty().wait_stopped(), SIGSTOP);
      pty().foreground();
    }
    EXPECT_FALSE(pty().shows_more_within(200ms)) << pty().screen_after_expected();
    in_raw_mode();
    solve_small_problem(",3");
    ends_with(255, report("INPUT/OUTPUT ERROR", "0003"));
  }
}

// Output that fills the buffer after a continue in the background waits for
// the foreground as a read does, and goes out in raw mode, byte for byte.
TEST_F(JobControlTest, FullBufferFromTheBackgroundWaitsForTheForeground) {
  start(KEY_PROBE, {.job_control = true, .shell_restores_settings = false});
  answer("terminal\r\n", "#");  // the probe stops itself, then writes
  ASSERT_EQ(pty().wait_stopped(), SIGTSTP);
  pty().background();
  ASSERT_EQ(pty().wait_stopped(), SIGTTOU);
  ASSERT_TRUE(pty().expect(kPasteOff));
  EXPECT_FALSE(pty().shows_more_within(50ms));
  EXPECT_EQ(pty().screen_after_expected(), "") << "nothing written from the background";
  pty().foreground();
  raw_mode_comes_back();
  std::string lines = "key 35\r\n";
  for (int i = 0; i < 1000; ++i) lines += "012345678901234567890123456789\r\n";
  ASSERT_TRUE(pty().expect(lines)) << pty().screen_after_expected().substr(0, 200);
  EXPECT_TRUE(pty().screen_after_expected().empty());
  pty().type("\x1a");
  ends_with(255, cat({"key 26\r\n", report("INPUT/OUTPUT ERROR", "????", "PROBE ")}));
}

// While one stop is handled the other stop signals wait, so that no second
// stop breaks off the restore; after every stop, not only the first.
TEST_F(JobControlTest, EveryStopHoldsTheOtherStopSignals) {
  start(SIMEQ_BINARY, {.job_control = true});
  small_problem();
  answer(kRow, "");
  for (int sig : {SIGTSTP, SIGTTIN, SIGTTOU, SIGTSTP, SIGTTIN, SIGTTOU}) {
    SCOPED_TRACE(sig);
    pty().send_signal(sig);
    ASSERT_EQ(pty().wait_stopped(), sig);
    const auto blocked = pty().blocked_signals();
    ASSERT_TRUE(blocked.has_value());
    for (int other : {SIGTSTP, SIGTTIN, SIGTTOU}) {
      EXPECT_EQ((*blocked >> (other - 1)) & 1, other == sig ? 0u : 1u) << "signal " << other;
    }
    pty().foreground();
    raw_mode_comes_back();
  }
  solve_small_problem();
  ends_with(255, report("INPUT/OUTPUT ERROR", "0003"));
}

// Continued in the background, the program leaves the terminal alone and is
// stopped when it wants a key; brought forward, it goes on.
TEST_F(JobControlTest, ContinuedInTheBackgroundThenBroughtForward) {
  start(SIMEQ_BINARY, {.job_control = true, .shell_restores_settings = false});
  small_problem();
  answer(kRow, "");
  pty().send_signal(SIGTSTP);
  ASSERT_EQ(pty().wait_stopped(), SIGTSTP);
  pty().background();
  ASSERT_EQ(pty().wait_stopped(), SIGTTOU) << "stopped when it set the terminal from behind";
  ASSERT_TRUE(pty().expect(kPasteOff));
  EXPECT_FALSE(pty().shows_more_within(50ms)) << "nothing written from the background";
  terminal_restored();
  pty().foreground();
  raw_mode_comes_back();
  solve_small_problem();
  ends_with(255, report("INPUT/OUTPUT ERROR", "0003"));
}

}  // namespace
}  // namespace simeq::testing
