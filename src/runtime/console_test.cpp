// The console operations' line-end rules, the pending key, and the abort check.
#include "runtime/console.h"

#include <gtest/gtest.h>

#include "runtime/console_abort.h"
#include "runtime/run_fault.h"
#include "testing/memory_console.h"

namespace simeq {
namespace {

using test_support::MemoryConsole;

// The carriage return inside "A\rB" passes through alone, while the one that ends "C\r" gains a
// line feed. The empty text has no last character to test and must add nothing.
TEST(ConsoleTest, PutTextAddsLineFeedOnlyAfterFinalCarriageReturn) {
  MemoryConsole con;
  console_put_text(con, "A\rB");
  console_put_text(con, "C\r");
  console_put_text(con, "");
  EXPECT_EQ(con.output(), "A\rBC\r\n");
}

// Byte by byte, the echoed CR gives CR LF, the put CR stays alone, the echoed LF gains nothing,
// and 3 goes out unchanged: five bytes in all.
TEST(ConsoleTest, EchoOfCarriageReturnAddsLineFeedButPutDoesNot) {
  MemoryConsole con;
  console_echo(con, '\r');
  console_put(con, '\r');
  console_echo(con, '\n');
  console_put(con, 3);
  EXPECT_EQ(con.output(), std::string("\r\n\r\n\x03", 5));
}

TEST(ConsoleTest, RuboutIsBackspaceBlankBackspace) {
  MemoryConsole con;
  console_echo_typed(con, 3);  // a memory console shows control characters as they are
  console_echo_rubout(con, 3);
  EXPECT_EQ(con.output(), "\x03\b \b");
}

// The waiting check may take the key off the input to find out that it is there, so the next read
// must still deliver 'a' ahead of 'b'.
TEST(ConsoleTest, KeyTakenByWaitingCheckIsReadNext) {
  MemoryConsole con("ab");
  ASSERT_TRUE(console_key_waiting(con));
  EXPECT_EQ(console_get_key(con), 'a');
  EXPECT_EQ(console_get_key(con), 'b');
  EXPECT_EQ(console_get_key(con), key::kCtrlZ) << "past the script every key is Ctrl-Z";
}

// 'x' is held back until one character has been written, so the first check finds nothing and also
// clears the 'p' set by hand. Writing '.' releases 'x'.
TEST(ConsoleTest, WaitingCheckThatFindsNothingForgetsPendingKey) {
  MemoryConsole con;
  con.type_key('x', /*after_output=*/1);
  con.pending = 'p';
  EXPECT_FALSE(console_key_waiting(con));
  EXPECT_FALSE(con.pending.has_value());
  console_put(con, '.');
  EXPECT_TRUE(console_key_waiting(con));
  EXPECT_EQ(console_get_key(con), 'x');
}

struct PollCase {
  int line;
  std::string keys;
  bool aborts;
  std::size_t keys_left;  // after one check
};

// In the last case the pause reads just one key: the second Ctrl-S ends it, is not Ctrl-C and is
// dropped, which leaves the \x03 for a later check.
TEST(PollConsoleAbortTest, TakesOneKeyPerCheck) {
  const PollCase cases[] = {
      {__LINE__, "", false, 0},
      {__LINE__, "\x03", true, 0},
      {__LINE__, "x\x03", false, 1},         // the x is dropped, Ctrl-C waits
      {__LINE__, "\x13\x03", true, 0},       // Ctrl-S, then Ctrl-C
      {__LINE__, "\x13y\x03", false, 1},     // the key after Ctrl-S is dropped
      {__LINE__, "\x13\x13\x03", false, 1},  // a second Ctrl-S only resumes
  };
  for (const PollCase& c : cases) {
    SCOPED_TRACE(c.line);
    MemoryConsole con(c.keys);
    bool aborted = false;
    try {
      poll_console_abort(con);
    } catch (const FaultRaised& raised) {
      aborted = true;
      EXPECT_EQ(raised.fault, RunFault::ConsoleAbort);
    }
    EXPECT_EQ(aborted, c.aborts);
    EXPECT_EQ(con.keys_left(), c.keys_left);
    EXPECT_EQ(con.output(), "") << "the check writes nothing";
  }
}

// The key is due after three characters. "ab" makes two, so the first check must pass; 'c' makes
// the third and the next check throws.
TEST(PollConsoleAbortTest, KeyHeldBackUntilOutputIsNotSeenEarlier) {
  MemoryConsole con;
  con.type_key(key::kCtrlC, /*after_output=*/3);
  console_put_text(con, "ab");
  EXPECT_NO_THROW(poll_console_abort(con));
  console_put(con, 'c');
  EXPECT_THROW(poll_console_abort(con), FaultRaised);
}

}  // namespace
}  // namespace simeq
