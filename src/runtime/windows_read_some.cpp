// Reading on Windows: the C runtime's read, which waits.
#include <io.h>

#include <cerrno>
#include <climits>

#include "runtime/read_some.h"

namespace simeq {

long read_some(int fd, unsigned char* buf, std::size_t size) {
  const auto count = static_cast<unsigned>(size < INT_MAX ? size : INT_MAX);
  for (;;) {
    const int n = ::_read(fd, buf, count);
    if (n >= 0 || errno != EINTR) return n;
  }
}

}  // namespace simeq
