// Line 18 and its result as the kernels take it: the pivot row divided by
// the pivot through a reciprocal, and the entries listed for line 23.
#include <cstdint>

#include "decimal/decimal.h"
#include "solver/update_kernels.h"

namespace simeq::elimination {

PivotDivision::PivotDivision(const Decimal& pivot) : pivot_(pivot) {
  // divide's first exponent, E(a) - E(pivot) + kExponentBias + 1; for a zero
  // pivot one that no dividend brings into range.
  exponent_offset_ =
      pivot.is_zero() ? -2 * Decimal::kExponentMax : Decimal::kExponentBias + 1 - pivot.exponent();
  if (pivot.is_zero()) return;
  // floor(2^85 / m) by long division in two 32-bit digits, 2^53 then 0:
  // two 64-bit divisions where the 128-bit one is a library call. The
  // remainder is below m < 2^27, so the second dividend fits in 64 bits.
  constexpr unsigned kLow = 32;
  const std::uint64_t m = pivot.mantissa();
  const std::uint64_t high = std::uint64_t{1} << (kReciprocalShift - kLow);
  const std::uint64_t low = ((high % m) << kLow) / m;
  reciprocal_ = ((high / m) << kLow) + low + 1;
}

void PivotRow::finish() {
  // ceil(10^15 / m(p)) from a division in double, much faster than one in
  // integers, and in a loop of its own, where the divisions overlap. The
  // quotient lies below 2^27, where half a unit in the last place is below
  // 2^-27, while a quotient that is not whole is more than 10^-8 from the
  // nearest whole number: the rounded quotient has the same whole part, and
  // only a whole one needs no step up.
  constexpr auto k15 = decimal_detail::kFifteenDigitEnd;
  for (int c = 0; c < count; ++c) {
    const std::uint32_t pm = mantissa[c];
    const auto below =
        static_cast<std::uint64_t>(static_cast<double>(k15) / static_cast<double>(pm));
    fifteen_below[c] = static_cast<std::uint32_t>(below + (below * pm < k15 ? 1u : 0u));
  }
}

}  // namespace simeq::elimination
