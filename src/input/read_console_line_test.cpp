// The line editor: what each key does to the line and to the screen.
#include "input/read_console_line.h"

#include <gtest/gtest.h>
#include <unistd.h>

#ifdef _WIN32
#include <process.h>
#endif

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "runtime/run_fault.h"
#include "runtime/stream_console.h"
#include "testing/memory_console.h"
#include "testing/small_random.h"
#include "testing/typing.h"

namespace simeq {
namespace {

using test_support::MemoryConsole;
using test_support::type_lines;

// Each test types a string of keys into a fresh memory console, runs read_console_line on it once
// and compares what that leaves behind. edit_with makes one such run and packs the outcome into an
// Edited. edit makes two, one with runs of plain keys and one key by key, expects them to agree
// field by field and hands the first to the test, so each case covers both ways through the
// editor.
struct Edited {
  std::string held;  // the 250 positions, trailing blanks cut off
  std::size_t length = 0;
  std::string screen;
  std::optional<RunFault> fault;
  std::size_t keys_left = 0;
};

Edited edit_with(const std::string& keys, bool key_by_key) {
  MemoryConsole con;
  if (key_by_key) con.key_by_key();
  type_lines(con, keys);
  InputLine line;
  Edited e;
  // The console and the line live outside the try, so what was held and shown up to a fault can
  // still be compared after it.
  try {
    read_console_line(con, line);
  } catch (const FaultRaised& f) {
    e.fault = f.fault;
  }
  e.held.assign(line.positions.data(), InputLine::kPositions);
  // On a line of blanks alone find_last_not_of gives npos, and npos + 1 wraps to 0, so everything
  // is erased. Typed trailing blanks go too; only length tells them apart.
  e.held.erase(e.held.find_last_not_of(' ') + 1);
  e.length = line.length;
  e.screen = con.output();
  e.keys_left = con.keys_left();
  return e;
}

// The editor takes runs of plain keys at once where the console offers them;
// key by key, every line must come out the same.
Edited edit(const std::string& keys) {
  const Edited e = edit_with(keys, false);
  const Edited one_by_one = edit_with(keys, true);
  EXPECT_EQ(e.held, one_by_one.held);
  EXPECT_EQ(e.length, one_by_one.length);
  EXPECT_EQ(e.screen, one_by_one.screen);
  EXPECT_EQ(e.fault, one_by_one.fault);
  EXPECT_EQ(e.keys_left, one_by_one.keys_left);
  return e;
}

TEST(ReadConsoleLineTest, EditingKeys) {
  // A hex escape swallows every hex digit behind it, so "\x1b" is cut off from a following 7. The
  // case with the zero byte gives its length, 3, because a bare literal would end at that byte.
  const struct {
    int line;
    std::string keys;
    std::string held;
    std::string screen;
  } cases[] = {
      {__LINE__, "12\b3\r", "13", "12\b \b3\r\n"},
      {__LINE__, "12\x7f\r", "1", "12\b \b\r\n"},  // Delete does what Backspace does
      {__LINE__, "\b\x7f\b5\r", "5", "5\r\n"},     // nothing to remove: no echo
      {__LINE__, "1\b\b2\r", "2", "1\b \b2\r\n"},
      {__LINE__,
       "99\x1b"
       "7\r",
       "7", "99!\r\n7\r\n"},
      {__LINE__,
       "123\x1b"
       "\r",
       "", "123!\r\n\r\n"},                    // Escape blanks the whole line
      {__LINE__, "1\n2\r", "12", "1\n2\r\n"},  // a line feed is shown, not held
      {__LINE__,
       std::string("\0"
                   "5\r",
                   3),
       "5", "5\r\n"},
      {__LINE__, "\xb1\r", "1", "1\r\n"},  // 177 keeps its low seven bits: '1'
      {__LINE__,
       "4\x8d"
       "x",
       "4", "4\r\n"},                           // 141 is Enter; the x stays unread
      {__LINE__, "5\x88\r", "", "5\b \b\r\n"},  // 136 is Backspace
      {__LINE__, "3\x03\x13\t\r", "3\x03\x13\t", "3\x03\x13\t\r\n"},
      {__LINE__, "ab c \r", "ab c", "ab c \r\n"},
      {__LINE__, "\r", "", "\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    const Edited e = edit(c.keys);
    EXPECT_FALSE(e.fault.has_value());
    EXPECT_EQ(e.held, c.held);
    EXPECT_EQ(e.screen, c.screen);
  }
  // The table does not compare keys_left, so the case with a key behind Enter runs again for it.
  EXPECT_EQ(edit("4\x8dx").keys_left, 1u);
}

TEST(ReadConsoleLineTest, TypedBlanksCountAsCharacters) {
  const Edited e = edit("1  \r");
  EXPECT_EQ(e.length, 3u);
  EXPECT_EQ(e.held, "1");
}

TEST(ReadConsoleLineTest, CtrlZEndsInputAndShowsNothing) {
  for (const std::string keys : {"\x1a", "12\x1a"}) {
    SCOPED_TRACE(keys);
    const Edited e = edit(keys + "\r");
    EXPECT_EQ(e.fault, RunFault::InputOutputError);
    // The fault comes before any echo of Ctrl-Z: "12" and Ctrl-Z show just "12".
    EXPECT_EQ(e.screen, keys.substr(0, keys.size() - 1));
    EXPECT_EQ(e.keys_left, 1u);
  }
}

TEST(ReadConsoleLineTest, TwoHundredFortyNineCharactersFit) {
  const Edited e = edit(std::string(249, '7') + "\r");
  EXPECT_FALSE(e.fault.has_value());
  EXPECT_EQ(e.length, 249u);
  EXPECT_EQ(e.held, std::string(249, '7')) << "the last position stays a blank";
}

TEST(ReadConsoleLineTest, TwoHundredFiftiethCharacterFailsAfterItsEcho) {
  // The last 7 is stored and echoed before the length, now 250, is tested.
  const Edited e = edit(std::string(250, '7') + "\r");
  EXPECT_EQ(e.fault, RunFault::LineTooLong);
  EXPECT_EQ(e.screen, std::string(250, '7'));
  EXPECT_EQ(e.keys_left, 1u) << "the Enter is never read";
}

TEST(ReadConsoleLineTest, RemovedCharacterGivesItsRoomBack) {
  // 249 - 1 + 1 = 249 still fits; the second key after the Backspace below makes 250.
  const Edited fits = edit(std::string(249, '7') + "\b8\r");
  EXPECT_FALSE(fits.fault.has_value());
  EXPECT_EQ(fits.held, std::string(248, '7') + "8");

  const Edited fails = edit(std::string(249, '7') + "\b89\r");
  EXPECT_EQ(fails.fault, RunFault::LineTooLong);
}

TEST(ReadConsoleLineTest, EscapeGivesTheWholeRoomBack) {
  // 200 + 249 keys would overflow unless Escape set the length back to 0.
  const Edited e = edit(std::string(200, '1') + "\x1b" + std::string(249, '2') + "\r");
  EXPECT_FALSE(e.fault.has_value());
  EXPECT_EQ(e.held, std::string(249, '2'));
}

TEST(ReadConsoleLineTest, LineFeedsTakeNoRoom) {
  // If a line feed were stored, the first would already be the 250th character.
  const Edited e = edit(std::string(249, '7') + "\n\n\r");
  EXPECT_FALSE(e.fault.has_value());
  EXPECT_EQ(e.length, 249u);
}

// The stream console as a device without whole lines: the editor takes its
// keys a run and a key at a time.
class StreamKeyByKey final : public StreamConsole {
 public:
  using StreamConsole::StreamConsole;
  std::size_t take_plain_line(char*, std::size_t room) override { return room; }
};

struct StreamLines {
  std::vector<std::string> lines;  // each line's 250 positions
  std::vector<std::size_t> lengths;
  std::optional<RunFault> fault;  // the fault that ended the reading
  std::string screen;
};

// A file for a test's input or screen, gone once closed. The Windows C
// library's tmpfile names its files by a count of its own, which test
// processes run side by side may both take: there the name is this
// process's own.
std::FILE* scratch_file() {
#ifdef _WIN32
  static int made = 0;
  const std::filesystem::path name =
      std::filesystem::temp_directory_path() /
      ("simeq-test-" + std::to_string(::_getpid()) + "-" + std::to_string(made++));
  return std::fopen(name.string().c_str(), "w+bD");
#else
  return std::tmpfile();
#endif
}

// Every line of `input` read from a file, as a piped run reads it, until a
// fault, each into the positions the line before left; the screen written
// to a file.
template <class Stream>
StreamLines read_stream_lines(const std::string& input) {
  StreamLines r;
  std::FILE* const in = scratch_file();
  std::FILE* const out = scratch_file();
  EXPECT_TRUE(in != nullptr && out != nullptr);
  if (in == nullptr || out == nullptr) return r;
  EXPECT_EQ(std::fwrite(input.data(), 1, input.size(), in), input.size());
  std::fflush(in);
  std::rewind(in);
  {
    Stream con(::fileno(in), ::fileno(out));
    InputLine line;
    try {
      for (;;) {
        read_console_line(con, line);
        r.lines.emplace_back(line.positions.data(), InputLine::kPositions);
        r.lengths.push_back(line.length);
      }
    } catch (const FaultRaised& f) {
      r.fault = f.fault;
    }
  }
  std::rewind(out);
  char buf[4096];
  for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, out)) > 0;) r.screen.append(buf, n);
  std::fclose(in);
  std::fclose(out);
  return r;
}

void expect_lines_as_key_by_key(const std::string& input) {
  const StreamLines whole = read_stream_lines<StreamConsole>(input);
  const StreamLines key_by_key = read_stream_lines<StreamKeyByKey>(input);
  EXPECT_EQ(whole.lines, key_by_key.lines);
  EXPECT_EQ(whole.lengths, key_by_key.lengths);
  EXPECT_EQ(whole.fault, key_by_key.fault);
  EXPECT_EQ(whole.screen, key_by_key.screen);
}

// Lines the stream console has whole are taken whole; they, and every line
// it cannot give so, must come out as the keys one by one make them: each
// line end, a CR LF pair split by the line before, a line too long, keys
// that edit, and the end of input with or without a last line end.
TEST(ReadConsoleLineTest, WholeLinesFromAStreamAsKeyByKey) {
  const std::string cases[] = {
      "1,2,3\n4\r5\r\n6\n\r7",
      "\r\n\r\n\n\n\r\r,\r\n",
      std::string("12\b3\x1b"
                  "45\x01\x7f\t\0x\x83y\r\n-0.5\n",
                  21),
      std::string(249, '7') + "\r\n" + std::string(248, '8') + "\n",
      std::string(249, '7') + "\n" + std::string(250, '8') + "\n9\n",
      std::string(249, '7') + "\b\b12\n",
      "",
      "5",
      // Every short length, each line over a longer one and a shorter one.
      [] {
        std::string lines;
        for (int n = 0; n <= 17; ++n)
          lines += std::string(40, '9') + "\n" + std::string(static_cast<std::size_t>(n), 'a') +
                   "\n" + std::string(static_cast<std::size_t>(n) / 2, '-') + "\n";
        return lines;
      }(),
  };
  for (const std::string& input : cases) {
    SCOPED_TRACE(input);
    expect_lines_as_key_by_key(input);
  }
}

// Random lines, enough of them that the input is read in many parts and the
// screen written out in many, so that lines are cut by the end of what is
// read in and meet an output buffer with no room left for their echo.
TEST(ReadConsoleLineTest, RandomLinesFromAStreamAsKeyByKey) {
  test_support::SmallRandom next(7);
  constexpr std::string_view kPlain = "0123456789,.-E ";
  const std::string kOther("\b\x1b\x01\x03\x13\x7f\t\x83\0", 9);
  constexpr std::string_view kEnds[] = {"\r", "\n", "\r\n", "\n\r"};
  for (int trial = 0; trial < 4; ++trial) {
    SCOPED_TRACE(trial);
    std::string input;
    while (input.size() < 700000) {
      for (std::uint32_t n = next(100); n > 0; --n)
        input.push_back(next(60) == 0 ? kOther[next(static_cast<std::uint32_t>(kOther.size()))]
                                      : kPlain[next(static_cast<std::uint32_t>(kPlain.size()))]);
      input += kEnds[next(4)];
    }
    if (trial % 2 == 1) input.resize(input.size() - 1);
    expect_lines_as_key_by_key(input);
  }
}

}  // namespace
}  // namespace simeq
