// The terminal console on a pseudo-terminal made by the test: raw mode and the
// terminal's own settings back on every way out, keys through the terminal,
// output unchanged and buffered until a wait, and the caret form of typed
// control characters.
#include "runtime/terminal_console.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <termios.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <string>

#include "runtime/make_console.h"
#include "runtime/stream_console.h"
#include "testing/terminal_settings.h"

namespace simeq {
namespace {

constexpr int kTestEscapeWaitMs = 5;
constexpr int kDeadlineMs = 5000;

termios settings_of(int fd) {
  termios t{};
  EXPECT_EQ(::tcgetattr(fd, &t), 0);
  return t;
}

using test_support::same_settings;

// The line the cursor is on, kept from the output so that it can be shown
// again after a stop: the bytes that show it again from column 0.
TEST(ScreenLineTest, ShownAgainAsTheScreenHasIt) {
  const std::string long_line(ScreenLine::kColumns + 20, 'a');
  const struct {
    int line;
    std::string written;
    std::string redrawn;
  } cases[] = {
      {__LINE__, "", ""},
      {__LINE__, "TYPE IN THE NUMBER OF EQUATIONS ", "TYPE IN THE NUMBER OF EQUATIONS "},
      {__LINE__, "1,1,3\r\n     1.0000000\r\nQ? 2", "Q? 2"},
      {__LINE__, "Q? 12\b \b", "Q? 1"},            // a rub-out
      {__LINE__, "Q? 1^C\b\b  \b\b", "Q? 1"},      // of a caret form
      {__LINE__, "Q? 1\b\b\b\b", "Q? 1\b\b\b\b"},  // the cursor inside
      {__LINE__, "Q? 12\rX", "X? 12\b\b\b\b"},     // written over
      {__LINE__, "Q? 99!\r\n", ""},                // nothing left on it
      {__LINE__, "Q? 1\n", std::string(4, ' ')},   // down, same column
      {__LINE__, "Q? 1\n2", "    2"},
      {__LINE__, "A\tB", "A       B"},  // Tab to column 8
      {__LINE__,
       std::string("A\x07\x1b\x7f\x01"
                   "B"),
       "AB"},                      // no column
      {__LINE__, "\b\bAB", "AB"},  // not left of column 0
      {__LINE__, long_line, long_line.substr(0, ScreenLine::kColumns)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    ScreenLine line;
    for (char ch : c.written) line.put(static_cast<unsigned char>(ch));
    EXPECT_EQ(line.redrawn(), c.redrawn);
    EXPECT_EQ(line.empty(), c.redrawn.empty());
  }
}

// A pseudo-terminal: the program's side is `slave`, the test types into and
// reads the screen from `master`. Its settings start a little unusual, so that
// a restore to some default would show.
class PtyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(::openpty(&master_, &slave_, nullptr, nullptr, nullptr), 0);
    termios t = settings_of(slave_);
    t.c_iflag |= IXANY;
    t.c_cc[VERASE] = key::kBackspace;
    ASSERT_EQ(::tcsetattr(slave_, TCSANOW, &t), 0);
    before_ = settings_of(slave_);
  }
  void TearDown() override {
    if (master_ >= 0) ::close(master_);
    ::close(slave_);
  }

  void type(const std::string& keys) {
    ASSERT_EQ(::write(master_, keys.data(), keys.size()), static_cast<ssize_t>(keys.size()));
  }

  // What the screen received: `count` bytes, or what came before the deadline.
  std::string shown(std::size_t count) {
    std::string got;
    while (got.size() < count) {
      pollfd p{master_, POLLIN, 0};
      if (::poll(&p, 1, kDeadlineMs) <= 0) break;
      char buf[256];
      const ssize_t n = ::read(master_, buf, std::min(sizeof buf, count - got.size()));
      if (n <= 0) break;
      got.append(buf, static_cast<std::size_t>(n));
    }
    return got;
  }

  bool screen_has_bytes(int wait_ms) {
    pollfd p{master_, POLLIN, 0};
    return ::poll(&p, 1, wait_ms) > 0;
  }

  // A console in raw mode; the switch to bracketed paste has reached the
  // screen and is read from it.
  std::unique_ptr<TerminalConsole> open_console() {
    auto con = TerminalConsole::open(slave_, slave_, kTestEscapeWaitMs);
    if (con) {
      EXPECT_EQ(shown(std::strlen(kPasteOn)), kPasteOn);
    }
    return con;
  }

  int master_ = -1;
  int slave_ = -1;
  termios before_{};
};

TEST_F(PtyTest, RawModeForTheRunAndTheOwnSettingsAfter) {
  {
    auto con = open_console();
    ASSERT_NE(con, nullptr);
    const termios raw = settings_of(slave_);
    const struct {
      const char* name;
      tcflag_t field;
      tcflag_t bit;
    } cleared[] = {
        {"ICANON", raw.c_lflag, ICANON}, {"ECHO", raw.c_lflag, ECHO},
        {"ISIG", raw.c_lflag, ISIG},     {"IEXTEN", raw.c_lflag, IEXTEN},
        {"IXON", raw.c_iflag, IXON},     {"ICRNL", raw.c_iflag, ICRNL},
        {"INLCR", raw.c_iflag, INLCR},   {"IGNCR", raw.c_iflag, IGNCR},
        {"BRKINT", raw.c_iflag, BRKINT}, {"ISTRIP", raw.c_iflag, ISTRIP},
        {"OPOST", raw.c_oflag, OPOST},
    };
    for (const auto& c : cleared) EXPECT_EQ(c.field & c.bit, 0u) << c.name;
    EXPECT_EQ(raw.c_cc[VMIN], 1);
    EXPECT_EQ(raw.c_cc[VTIME], 0);
    EXPECT_NE(raw.c_iflag & IXANY, 0u) << "what raw mode does not need is kept";
    EXPECT_EQ(raw.c_cc[VERASE], key::kBackspace);
    EXPECT_EQ(raw.c_cflag, before_.c_cflag);
  }
  EXPECT_TRUE(same_settings(settings_of(slave_), before_));
  EXPECT_EQ(shown(std::strlen(kPasteOff)), kPasteOff) << "bracketed paste off with the settings";
}

TEST_F(PtyTest, KeysArriveRawAndDecoded) {
  auto con = open_console();
  ASSERT_NE(con, nullptr);
  // Typed after raw mode began: Enter stays 13, the control keys are keys.
  type("1\r\n\x03\x13\x11\x1a\x1c\x16\x7f\x08\x1b[A\x1bOP\x1b[3~");
  const unsigned char expected[] = {'1', '\r', '\n', 3, 19,       17,       26,
                                    28,  22,   127,  8, key::kUp, key::kF1, key::kDelete};
  for (unsigned char k : expected) EXPECT_EQ(con->read_key(), k);
  type("\x1b");
  EXPECT_EQ(con->read_key(), key::kEscape) << "a lone Escape, once its wait is over";
}

TEST_F(PtyTest, LookingForAKeyNeverWaitsAndKeepsItPending) {
  auto con = open_console();
  ASSERT_NE(con, nullptr);
  EXPECT_FALSE(console_key_waiting(*con));
  type("ab");
  bool waiting = false;
  for (int i = 0; i < kDeadlineMs && !waiting; ++i) {
    waiting = console_key_waiting(*con);
    if (!waiting) ::usleep(1000);
  }
  ASSERT_TRUE(waiting);
  EXPECT_EQ(console_get_key(*con), 'a');
  EXPECT_EQ(console_get_key(*con), 'b');
}

TEST_F(PtyTest, PastedKeysAreLeftForTheLineEditor) {
  auto con = open_console();
  ASSERT_NE(con, nullptr);
  // A pasted Ctrl-C, a pasted line, then a Ctrl-C typed by hand.
  const std::string keys = "\x1b[200~\x03x\r\n\x1b[201~\x03";
  type(keys);
  int arrived = 0;
  for (int i = 0; i < kDeadlineMs && arrived < static_cast<int>(keys.size()); ++i) {
    if (::ioctl(slave_, FIONREAD, &arrived) != 0 || arrived < static_cast<int>(keys.size())) {
      ::usleep(1000);
    }
  }
  ASSERT_EQ(arrived, static_cast<int>(keys.size())) << "all there before the checks";
  for (int i = 0; i < 20; ++i) {
    ASSERT_FALSE(console_key_waiting(*con)) << "a key check takes no pasted key";
    ::usleep(1000);
  }
  for (unsigned char k : {key::kCtrlC, static_cast<unsigned char>('x'), key::kEnter}) {
    EXPECT_EQ(console_get_key(*con), k);
  }
  bool waiting = false;
  for (int i = 0; i < kDeadlineMs && !waiting; ++i) {
    waiting = console_key_waiting(*con);
    if (!waiting) ::usleep(1000);
  }
  ASSERT_TRUE(waiting) << "the typed key behind the paste is found";
  EXPECT_EQ(console_get_key(*con), key::kCtrlC);
}

TEST_F(PtyTest, HangUpIsEndOfInputForEver) {
  auto con = open_console();
  ASSERT_NE(con, nullptr);
  ::close(master_);
  master_ = -1;
  for (int i = 0; i < 3; ++i) EXPECT_EQ(con->read_key(), key::kCtrlZ);
  EXPECT_EQ(con->read_key_now(), key::kCtrlZ);
}

TEST_F(PtyTest, OutputGoesOutUnchangedBeforeEveryWait) {
  auto con = open_console();
  ASSERT_NE(con, nullptr);
  const std::string bytes = "A\nB\r\n\x1b\xff";
  for (char c : bytes) console_put(*con, static_cast<unsigned char>(c));
  EXPECT_FALSE(screen_has_bytes(20)) << "collected until the program waits";
  type("k");
  EXPECT_EQ(con->read_key(), 'k');
  EXPECT_EQ(shown(bytes.size()), bytes) << "no LF turned into CR LF";
  console_put(*con, 'z');
  con.reset();
  EXPECT_EQ(shown(1), "z") << "written out at the end";
}

TEST_F(PtyTest, TypedControlCharactersShowInCaretForm) {
  const struct {
    int line;
    unsigned char typed;
    std::string shown;
    std::string rubout;
  } cases[] = {
      {__LINE__, 3, "^C", "\b\b  \b\b"},  {__LINE__, 1, "^A", "\b\b  \b\b"},
      {__LINE__, 19, "^S", "\b\b  \b\b"}, {__LINE__, 31, "^_", "\b\b  \b\b"},
      {__LINE__, '\t', "\t", "\b \b"},    {__LINE__, 'x', "x", "\b \b"},
      {__LINE__, ' ', " ", "\b \b"},
  };
  auto con = open_console();
  ASSERT_NE(con, nullptr);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    console_echo_typed(*con, c.typed);
    console_echo_rubout(*con, c.typed);
    con->flush();
    EXPECT_EQ(shown(c.shown.size() + c.rubout.size()), c.shown + c.rubout);
  }
}

TEST_F(PtyTest, ConsoleIsPickedByWhatInputIs) {
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  {
    auto piped = make_console(fds[0], fds[1]);
    EXPECT_NE(dynamic_cast<StreamConsole*>(piped.get()), nullptr);
    auto terminal = make_console(slave_, slave_);
    EXPECT_NE(dynamic_cast<TerminalConsole*>(terminal.get()), nullptr);
    // A terminal that cannot take raw mode (here: another one holds it) is
    // read as a stream.
    int other_master = -1;
    int other_slave = -1;
    ASSERT_EQ(::openpty(&other_master, &other_slave, nullptr, nullptr, nullptr), 0);
    const termios other_before = settings_of(other_slave);
    auto refused = make_console(other_slave, other_slave);
    EXPECT_NE(dynamic_cast<StreamConsole*>(refused.get()), nullptr);
    EXPECT_TRUE(same_settings(settings_of(other_slave), other_before));
    refused.reset();
    ::close(other_master);
    ::close(other_slave);
  }
  ::close(fds[0]);
  ::close(fds[1]);
}

// Every way out that skips the destructor still gives the terminal back.
struct WayOut {
  int line;
  void (*leave)(Console&);
  int signal;       // the child dies by this signal,
  int exit_status;  // or else ends with this status
  const char* message;
};

void write_to_closed_pipe(Console& con) {
  console_put(con, 'x');
  con.flush();
}

// Deep enough to overflow any stack; the limit only keeps the compiler from
// calling it endless.
volatile int overflow_limit = 1 << 30;
[[gnu::noinline]] int overflow_stack(int depth) {
  volatile char frame[512];
  frame[0] = static_cast<char>(depth);
  if (depth >= overflow_limit) return frame[0];
  return overflow_stack(depth + 1) + frame[0];
}

TEST_F(PtyTest, EveryWayOutRestoresTheTerminal) {
  const WayOut ways[] = {
    {__LINE__, [](Console&) { std::raise(SIGTERM); }, SIGTERM, 0, ""},
    {__LINE__, [](Console&) { std::raise(SIGHUP); }, SIGHUP, 0, ""},
    {__LINE__, [](Console&) { std::raise(SIGQUIT); }, SIGQUIT, 0, ""},
    {__LINE__, [](Console&) { std::raise(SIGINT); }, SIGINT, 0, ""},  // kill -INT from outside
    {__LINE__, [](Console&) { std::abort(); }, SIGABRT, 0, ""},
    {__LINE__, [](Console&) { std::raise(SIGILL); }, SIGILL, 0, ""},
    {__LINE__, [](Console&) { std::raise(SIGUSR1); }, SIGUSR1, 0, ""},
    {__LINE__, [](Console&) { std::raise(SIGXFSZ); }, SIGXFSZ, 0, ""},
    {__LINE__, [](Console&) { std::raise(SIGRTMIN); }, SIGRTMIN, 0, ""},
#if !defined(__SANITIZE_ADDRESS__)  // the sanitizer keeps these for itself
    {__LINE__, [](Console&) { std::raise(SIGSEGV); }, SIGSEGV, 0, ""},
    {__LINE__, [](Console&) { std::raise(SIGBUS); }, SIGBUS, 0, ""},
    {__LINE__, [](Console&) { std::raise(SIGFPE); }, SIGFPE, 0, ""},
    {__LINE__, [](Console&) { std::exit(overflow_stack(0)); }, SIGSEGV, 0, ""},
#endif
    {__LINE__, [](Console&) { std::exit(3); }, 0, 3, ""},
    {__LINE__, write_to_closed_pipe, 0, 255, "cannot write standard output"},
  };
  // Forked, not re-run: the child must use this very terminal.
  GTEST_FLAG_SET(death_test_style, "fast");
  for (const WayOut& way : ways) {
    SCOPED_TRACE(way.line);
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    ::close(fds[0]);
    const auto run = [&] {
      std::signal(SIGPIPE, SIG_IGN);
      const rlimit no_core{0, 0};
      ::setrlimit(RLIMIT_CORE, &no_core);
      auto con = TerminalConsole::open(slave_, fds[1], kTestEscapeWaitMs);
      if (!con || (settings_of(slave_).c_lflag & ICANON) != 0) std::_Exit(98);
      way.leave(*con);
      std::_Exit(97);
    };
    if (way.signal != 0) {
      EXPECT_EXIT(run(), ::testing::KilledBySignal(way.signal), way.message);
    } else {
      EXPECT_EXIT(run(), ::testing::ExitedWithCode(way.exit_status), way.message);
    }
    ::close(fds[1]);
    EXPECT_TRUE(same_settings(settings_of(slave_), before_));
    EXPECT_EQ(shown(std::strlen(kPasteOn) + std::strlen(kPasteOff)),
              std::string(kPasteOn) + kPasteOff);
  }
}

}  // namespace
}  // namespace simeq
