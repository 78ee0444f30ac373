// The output buffer: bytes and texts in order across the buffer's end, output
// to a non-blocking descriptor that is full for a while, and the hook that
// runs before the exit on unwritable output.
#include "runtime/output_buffer.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

namespace simeq {
namespace {

// What a temporary file holds from its start.
std::string contents(int fd) {
  std::string got;
  char buf[4096];
  ssize_t n;
  for (off_t at = 0; (n = ::pread(fd, buf, sizeof buf, at)) > 0; at += n) {
    got.append(buf, static_cast<std::size_t>(n));
  }
  return got;
}

TEST(OutputBufferTest, BytesAndTextsGoOutInOrderWhenFlushed) {
  std::FILE* file = std::tmpfile();
  ASSERT_NE(file, nullptr);
  const int fd = ::fileno(file);
  std::string expected;
  {
    OutputBuffer out(fd);
    out.put('<');
    expected += '<';
    // Texts that straddle the end of the buffer, and one longer than it.
    for (std::size_t size : {std::size_t{100}, OutputBuffer::kSize - 200, std::size_t{300},
                             2 * OutputBuffer::kSize + 7, std::size_t{5}}) {
      std::string text(size, '\0');
      for (std::size_t i = 0; i < size; ++i) text[i] = static_cast<char>('a' + (i + size) % 26);
      out.put(text);
      expected += text;
      out.put('\r');
      expected += '\r';
    }
    out.put(std::string_view("\0\xff\n", 3));
    expected += std::string("\0\xff\n", 3);
    EXPECT_EQ(contents(fd).size() % OutputBuffer::kSize, 0u)
        << "only whole buffers before the flush";
    out.flush();
    EXPECT_EQ(contents(fd), expected);
    out.flush();
    EXPECT_EQ(contents(fd), expected) << "a second flush writes nothing";
  }
  std::fclose(file);
}

// Room lent past the collected bytes is no part of them until committed,
// and is refused, with nothing written out, where too little is left.
TEST(OutputBufferTest, RoomIsTakenOnlyAsCommittedAndOnlyWhereItFits) {
  std::FILE* file = std::tmpfile();
  ASSERT_NE(file, nullptr);
  const int fd = ::fileno(file);
  {
    OutputBuffer out(fd);
    out.put(std::string_view("ab"));
    char* room = out.room(10);
    ASSERT_NE(room, nullptr);
    std::memcpy(room, "cdefghijkl", 10);
    out.commit(3);
    out.put('!');
    const std::string first(OutputBuffer::kSize - 6 - 5, 'x');
    out.put(first);
    EXPECT_EQ(out.room(6), nullptr);
    ASSERT_NE(out.room(5), nullptr);
    std::memcpy(out.room(5), "12345", 5);
    out.commit(5);
    EXPECT_EQ(contents(fd), "") << "the buffer is full, not yet written";
    EXPECT_EQ(out.room(1), nullptr);
    out.put('>');
    out.flush();
    EXPECT_EQ(contents(fd), "abcde!" + first + "12345>");
  }
  std::fclose(file);
}

TEST(OutputBufferTest, NonBlockingOutputWaitsForASlowReader) {
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  ASSERT_EQ(::fcntl(fds[1], F_SETFL, ::fcntl(fds[1], F_GETFL) | O_NONBLOCK), 0);
  std::string sent(300000, '\0');
  for (std::size_t i = 0; i < sent.size(); ++i) sent[i] = static_cast<char>(i * 7 % 251);
  std::string received;
  std::thread reader([&] {
    char buf[1000];
    ssize_t n;
    while ((n = ::read(fds[0], buf, sizeof buf)) > 0) {
      received.append(buf, static_cast<std::size_t>(n));
      ::usleep(200);  // slower than the writer: the pipe fills up
    }
  });
  EXPECT_EQ(write_all(fds[1], sent.data(), sent.size()), 0);
  ::close(fds[1]);
  reader.join();
  ::close(fds[0]);
  EXPECT_TRUE(received == sent) << received.size() << " of " << sent.size() << " bytes";
}

TEST(OutputBufferDeathTest, UnwritableOutputUndoesThenEndsWith255) {
  EXPECT_EXIT(
      {
        int fds[2];
        if (::pipe(fds) != 0) std::_Exit(1);
        ::close(fds[0]);
        std::signal(SIGPIPE, SIG_IGN);
        OutputBuffer out(fds[1], [] { std::fputs("undone\n", stderr); });
        out.put("x");
        out.flush();
        std::_Exit(0);
      },
      ::testing::ExitedWithCode(255),
      "^undone\nsimeq: cannot write standard output: Broken pipe\n$");
}

}  // namespace
}  // namespace simeq
