/*
 * Passes fds to POSIX pipe() and returns its result unchanged.
 */
#include "testing/test_pipe.h"

#include <unistd.h>

namespace simeq::test_support {

int open_test_pipe(int fds[2]) {
  return ::pipe(fds);
}

}  // namespace simeq::test_support
