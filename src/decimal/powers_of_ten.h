// The powers of ten that the digit arithmetic of Decimal works with, for
// every part of the program that turns digits into mantissas and back.
#pragma once

#include <cstdint>

namespace simeq {

// 10^0 .. 10^9: a mantissa's eight digits and one more, for a carry.
inline constexpr std::uint32_t kPow10[10] = {1u,      10u,      100u,      1000u,      10000u,
                                             100000u, 1000000u, 10000000u, 100000000u, 1000000000u};

}  // namespace simeq
