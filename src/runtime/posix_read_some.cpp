// Reading on a POSIX system.
#include <poll.h>
#include <unistd.h>

#include <cerrno>

#include "runtime/read_some.h"

namespace simeq {

long read_some(int fd, unsigned char* buf, std::size_t size) {
  for (;;) {
    const ssize_t n = ::read(fd, buf, size);
    if (n >= 0) return static_cast<long>(n);
    if (errno == EINTR) continue;
    // Left non-blocking by another program: wait; it is not the end.
    if (errno != EAGAIN && errno != EWOULDBLOCK) return -1;
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, -1) < 0 && errno != EINTR) return -1;
  }
}

}  // namespace simeq
