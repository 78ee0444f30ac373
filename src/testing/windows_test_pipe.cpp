#include <fcntl.h>
#include <io.h>

#include "testing/test_pipe.h"

namespace simeq::test_support {

int open_test_pipe(int fds[2]) {
  // Binary, or the C runtime would turn CR LF into LF on the way.
  constexpr unsigned kSize = 65536;
  return ::_pipe(fds, kSize, _O_BINARY);
}

}  // namespace simeq::test_support
