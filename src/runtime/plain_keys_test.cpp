#include "runtime/plain_keys.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <string>

namespace simeq {
namespace {

// Every byte value at every place of runs longer than two vectors, and runs
// cut short by their length: the scan a vector or a word at a time stops
// where the byte rule stops.
TEST(PlainKeysTest, RunStopsAtTheFirstByteThatIsNotPlain) {
  for (std::size_t length : {0u, 1u, 7u, 8u, 9u, 15u, 16u, 17u, 19u, 24u, 31u, 32u, 41u}) {
    for (std::size_t at = 0; at < length; ++at) {
      for (int b = 0; b < 256; ++b) {
        std::string bytes(length, '5');
        bytes[at] = static_cast<char>(b);
        bytes += '\x7f';  // past the length: never looked at
        const std::size_t want = is_plain_key(static_cast<unsigned char>(b)) ? length : at;
        ASSERT_EQ(plain_run(reinterpret_cast<const unsigned char*>(bytes.data()), length), want)
            << "byte " << b << " at " << at << " of " << length;
      }
    }
  }
}

}  // namespace
}  // namespace simeq
