// The write loop on Windows: every byte through a pipe that a slow reader
// empties, and the cause of a failed write in POSIX words.
#include <gtest/gtest.h>
#include <io.h>
#include <windows.h>

#include <cerrno>
#include <string>
#include <thread>

#include "runtime/output_buffer.h"
#include "testing/test_pipe.h"

namespace simeq {
namespace {

using test_support::open_test_pipe;

TEST(WindowsWriteAllTest, EveryByteUnchangedThroughAFullPipe) {
  int fds[2];
  ASSERT_EQ(open_test_pipe(fds), 0);
  // More than the pipe holds, and more than one write takes; CR and LF among them.
  std::string sent(300000, '\0');
  for (std::size_t i = 0; i < sent.size(); ++i) sent[i] = static_cast<char>(i * 7 % 251);
  std::string received;
  std::thread reader([&] {
    char buf[1000];
    int n;
    while ((n = ::_read(fds[0], buf, sizeof buf)) > 0) {
      received.append(buf, static_cast<std::size_t>(n));
      ::Sleep(0);
    }
  });
  EXPECT_EQ(write_all(fds[1], sent.data(), sent.size()), 0);
  ::_close(fds[1]);
  reader.join();
  ::_close(fds[0]);
  EXPECT_TRUE(received == sent) << received.size() << " of " << sent.size() << " bytes";
}

TEST(WindowsWriteAllTest, ReaderGoneIsABrokenPipe) {
  int fds[2];
  ASSERT_EQ(open_test_pipe(fds), 0);
  ::_close(fds[0]);
  EXPECT_EQ(write_all(fds[1], "x", 1), EPIPE);
  ::_close(fds[1]);
}

}  // namespace
}  // namespace simeq
