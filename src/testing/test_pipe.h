// A pipe for tests of the real consoles, the same on every platform: bytes
// pass through it unchanged, and its ends are file descriptors.
#pragma once

#include <string>
#include <string_view>

namespace simeq::test_support {

// Opens a pipe into fds[0] (read end) and fds[1] (write end). 0, or -1.
int open_test_pipe(int fds[2]);
// Writes all of `bytes` to `fd`; whether it could.
bool write_test_bytes(int fd, std::string_view bytes);
// Reads from `fd` until `count` bytes have come or the input ends.
std::string read_test_bytes(int fd, std::size_t count);

}  // namespace simeq::test_support
