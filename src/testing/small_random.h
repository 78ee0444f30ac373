// Draws for the random tests: a linear congruential generator written out,
// so that a test draws the same cases with every standard library.
#pragma once

#include <cstdint>

namespace simeq::test_support {

class SmallRandom {
 public:
  explicit SmallRandom(std::uint32_t seed) : state_(seed) {}

  // A number from 0 to n - 1.
  std::uint32_t operator()(std::uint32_t n) {
    state_ = state_ * 1664525u + 1013904223u;
    return (state_ >> 8) % n;
  }

 private:
  std::uint32_t state_;
};

}  // namespace simeq::test_support
