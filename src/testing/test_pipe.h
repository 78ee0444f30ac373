// A pipe for tests of the real consoles, the same on every platform: bytes
// pass through it unchanged, and its ends are file descriptors.
#pragma once

namespace simeq::test_support {

// Opens a pipe into fds[0] (read end) and fds[1] (write end). 0, or -1.
int open_test_pipe(int fds[2]);

}  // namespace simeq::test_support
