// The fast path of line 23, shared by the scalar and the vector kernel: the
// bounds inside which a lane follows multiply_subtract's steps
// (decimal/multiply_subtract.h) with nothing left to test, and the table that
// aligns S without a division. A lane outside the bounds is left to the
// exact path.
#pragma once

#include <cstdint>

#include "decimal/decimal.h"

namespace simeq::elimination::fast_path {

// Both exponents, E(L) and E(S), from kLowestExponent to kHighestExponent: a
// is not zero, the product did not underflow, and a result one digit shorter
// or longer than L still has an exponent from 1 to kExponentMax.
inline constexpr int kLowestExponent = 1 + 1;
inline constexpr int kHighestExponent = Decimal::kExponentMax - 1;
// A difference of at least this has lost at most one leading digit.
inline constexpr std::uint32_t kShortestDifference = Decimal::kMantissaMin / 10;
// The product's rounding: t = (m(f) x m(p) + kHalfUnit) div kUnit, the
// product scaled by ten where it has fifteen digits.
inline constexpr std::uint64_t kUnit = decimal_detail::kProductUnit;
inline constexpr std::uint64_t kHalfUnit = decimal_detail::kProductHalfUnit;
// A rounded product that reaches this has carried into a ninth digit.
inline constexpr std::uint32_t kCarry = Decimal::kMantissaEnd;

// The product's rounding by a multiplication in place of the division by
// kUnit: with B = floor(m(p) x 2^64 / kUnit) + 1 (by_unit),
// t = (m x B + 2^63) >> 64 for m = m(f), or 10 m(f) where the product has
// fifteen digits. m x B exceeds m x m(p) x 2^64 / kUnit by at most m < 2^30,
// not a 2^34th part of 2^64 and so less than 2^64 / kUnit, while
// (m x m(p) + kHalfUnit) / kUnit lies at least 1 / kUnit below the next whole
// number: the shift gives its whole part.
__extension__ typedef unsigned __int128 Wide;
static_assert(std::uint64_t{Decimal::kMantissaEnd} * 10 < std::uint64_t{1} << 30 &&
              (std::uint64_t{1} << 30) * kUnit < std::uint64_t{1} << 63);
// B from m(p) without a division of 128 bits: 2^64 = kUnitsIn2To64 x kUnit +
// kRestOf2To64, so B = m(p) x kUnitsIn2To64 + (m(p) x kRestOf2To64) div kUnit + 1.
inline constexpr std::uint64_t kUnitsIn2To64 = ~std::uint64_t{0} / kUnit;
inline constexpr std::uint64_t kRestOf2To64 = ~std::uint64_t{0} % kUnit + 1;
static_assert(kRestOf2To64 < kUnit);
constexpr std::uint64_t by_unit(std::uint32_t pm) {
  return pm * kUnitsIn2To64 + pm * kRestOf2To64 / kUnit + 1;
}

// The alignment by a table in place of a division: twice W and `up` at once,
// as twice m(S) div 10^d = (m(S) x multiplier) >> shift, whose last bit is
// whether the first digit dropped is 5 or more and whose other bits are W.
struct TwiceW {
  std::uint32_t multiplier;
  unsigned shift;
};

// For d = 1 to 8 twice m(S) div 10^d is m(S) div D with D = 5 x 10^(d - 1):
// M = ceil(2^k / D) with the largest k that keeps M within 32 bits (so that a
// vector takes the high half of a 32 x 32-bit product), and k at least 32.
// With e = M x D - 2^k, (n x M) >> k = n div D for every n with n x e < 2^k:
// every mantissa where e x 10^8 < 2^k, as checked below.
// d = 0 doubles; from d = 9 on nothing of S is left.
constexpr TwiceW twice_w(int d) {
  if (d == 0) return TwiceW{2, 0};
  if (d >= 9) return TwiceW{0, 0};
  const std::uint64_t divisor = 5 * std::uint64_t{kPow10[d - 1]};
  const auto ceil_div = [divisor](unsigned k) {
    return ((std::uint64_t{1} << k) + divisor - 1) / divisor;
  };
  unsigned k = 32;
  while (ceil_div(k + 1) >> 32 == 0) ++k;
  return TwiceW{static_cast<std::uint32_t>(ceil_div(k)), k};
}

inline constexpr TwiceW kTwiceW[10] = {twice_w(0), twice_w(1), twice_w(2), twice_w(3), twice_w(4),
                                       twice_w(5), twice_w(6), twice_w(7), twice_w(8), twice_w(9)};

constexpr bool twice_w_exact(int d) {
  const std::uint64_t divisor = 5 * std::uint64_t{kPow10[d - 1]};
  const TwiceW t = kTwiceW[d];
  const std::uint64_t excess = t.multiplier * divisor - (std::uint64_t{1} << t.shift);
  return t.shift >= 32 && t.shift < 64 &&
         excess * Decimal::kMantissaEnd < (std::uint64_t{1} << t.shift);
}
static_assert(twice_w_exact(1) && twice_w_exact(2) && twice_w_exact(3) && twice_w_exact(4) &&
              twice_w_exact(5) && twice_w_exact(6) && twice_w_exact(7) && twice_w_exact(8));

}  // namespace simeq::elimination::fast_path
