// The stream console: line ends, end of input, and bytes written unchanged.
#include "runtime/stream_console.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "runtime/make_console.h"
#include "testing/test_pipe.h"

namespace simeq {
namespace {

using test_support::open_test_pipe;

// A pipe holding `input`, closed for writing, so reads see end of input.
class PipeInput {
 public:
  explicit PipeInput(const std::string& input) {
    EXPECT_EQ(open_test_pipe(fds_), 0);
    EXPECT_TRUE(test_support::write_test_bytes(fds_[1], input));
    ::close(fds_[1]);
  }
  ~PipeInput() { ::close(fds_[0]); }
  int fd() const { return fds_[0]; }

 private:
  int fds_[2] = {-1, -1};
};

std::string keys_of(const std::string& input, std::size_t count) {
  PipeInput in(input);
  StreamConsole con(in.fd(), STDOUT_FILENO);
  std::string keys;
  for (std::size_t i = 0; i < count; ++i) keys.push_back(static_cast<char>(con.read_key()));
  return keys;
}

TEST(StreamConsoleTest, LineEndsAndEndOfInput) {
  const struct {
    int line;
    std::string input;
    std::string keys;  // \r is Enter, \x1a is Ctrl-Z
  } cases[] = {
      {__LINE__, "1\n2\n", "1\r2\r\x1a\x1a"},
      {__LINE__, "1\r2\r", "1\r2\r\x1a\x1a"},
      {__LINE__, "1\r\n2\r\n", "1\r2\r\x1a\x1a"},
      {__LINE__, "1\n\r2", "1\r\r2\r\x1a"},    // LF CR is two line ends
      {__LINE__, "1\r\r\n", "1\r\r\x1a\x1a"},  // CR, then CR LF
      {__LINE__, "12", "12\r\x1a\x1a\x1a"},    // last line without its end
      {__LINE__, "", "\x1a\x1a"},
      {__LINE__, std::string("\0\x83\t", 3), std::string("\0\x83\t\r", 4)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(keys_of(c.input, c.keys.size()), c.keys);
  }
}

// Plain bytes taken a run at a time come out as read_key would give them,
// and leave the line ends around them to read_key.
TEST(StreamConsoleTest, PlainKeysInRunsAsReadKeyGivesThem) {
  const std::string input = "12,x\r\n\r\n~ \x7f\x01" + std::string(300, '5') + "\n";
  const std::string one_by_one = keys_of(input, 320);
  for (std::size_t room : {1u, 3u, 250u}) {
    SCOPED_TRACE(room);
    PipeInput in(input);
    StreamConsole con(in.fd(), STDOUT_FILENO);
    std::string keys;
    while (keys.size() < one_by_one.size()) {
      std::string run(room, '?');
      const std::size_t n = con.read_plain_keys(run.data(), room);
      ASSERT_LE(n, room);
      for (std::size_t i = 0; i < n; ++i) {
        EXPECT_GE(run[i], 32);
        EXPECT_LE(run[i], 126);
      }
      keys.append(run, 0, n);
      if (n == 0) keys.push_back(static_cast<char>(con.read_key()));
    }
    EXPECT_EQ(keys, one_by_one);
  }
}

TEST(StreamConsoleTest, NeverReportsAWaitingKey) {
  PipeInput in("\x03");
  StreamConsole con(in.fd(), STDOUT_FILENO);
  EXPECT_FALSE(con.read_key_now().has_value());
  EXPECT_EQ(con.read_key(), 3) << "the key is still there for the line editor";
}

TEST(StreamConsoleTest, WritesBytesUnchangedWhenFlushed) {
  int fds[2];
  ASSERT_EQ(open_test_pipe(fds), 0);
  {
    StreamConsole con(STDIN_FILENO, fds[1]);
    const std::string bytes("\r\n\x03\x1b\xff\0x", 7);
    for (char c : bytes) con.write_byte(static_cast<unsigned char>(c));
    con.flush();
    EXPECT_EQ(test_support::read_test_bytes(fds[0], bytes.size()), bytes);
  }
  ::close(fds[0]);
  ::close(fds[1]);
}

TEST(StreamConsoleDeathTest, ClosedOutputEndsRunWith255) {
  EXPECT_EXIT(
      {
        int fds[2];
        if (open_test_pipe(fds) != 0) std::_Exit(1);
        ::close(fds[0]);
        prepare_standard_streams();
        StreamConsole con(STDIN_FILENO, fds[1]);
        con.write_byte('x');
        con.flush();
        std::_Exit(0);
      },
      ::testing::ExitedWithCode(255), "cannot write standard output");
}

}  // namespace
}  // namespace simeq
