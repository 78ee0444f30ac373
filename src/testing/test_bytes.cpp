// Bytes into and out of a test pipe through the program's own loops, so that
// tests read the same on every platform.
#include "runtime/output_buffer.h"
#include "runtime/read_some.h"
#include "testing/test_pipe.h"

namespace simeq::test_support {

bool write_test_bytes(int fd, std::string_view bytes) {
  return write_all(fd, bytes.data(), bytes.size()) == 0;
}

std::string read_test_bytes(int fd, std::size_t count) {
  std::string got(count, '\0');
  std::size_t have = 0;
  while (have < count) {
    const long n = read_some(fd, reinterpret_cast<unsigned char*>(got.data()) + have, count - have);
    if (n <= 0) break;
    have += static_cast<std::size_t>(n);
  }
  got.resize(have);
  return got;
}

}  // namespace simeq::test_support
