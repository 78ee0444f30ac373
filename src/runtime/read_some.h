// Reading a stream's next bytes. Each platform has its own, in a file of its
// own.
#pragma once

#include <cstddef>

namespace simeq {

// Reads at least one byte and at most `size` into `buf`, waiting for them, also
// when another program left the descriptor non-blocking. The number of bytes,
// 0 at the end of input, or -1 on an error.
long read_some(int fd, unsigned char* buf, std::size_t size);

}  // namespace simeq
