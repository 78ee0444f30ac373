// Line 18 and its result as the kernels take it: the pivot row divided by
// the pivot through a reciprocal, and the entries listed for line 23.
#include <cstdint>

#include "decimal/decimal.h"
#include "solver/update_kernels.h"

namespace simeq::elimination {

namespace {

__extension__ typedef unsigned __int128 Wide;
// floor(n / m(pivot)) = (n x R) >> 85 with R = floor(2^85 / m(pivot)) + 1,
// for every n below 2^57 (m(a) x 10^9 is): R x m(pivot) exceeds 2^85 by at
// most m(pivot) < 2^27, so the error n x that / 2^85 stays below 1 / m(pivot).
constexpr unsigned kReciprocalShift = 85;
static_assert(std::uint64_t{Decimal::kMantissaEnd} * 1000000000u < std::uint64_t{1} << 57);

}  // namespace

PivotDivision::PivotDivision(const Decimal& pivot) : pivot_(pivot) {
  if (!pivot.is_zero())
    reciprocal_ = static_cast<std::uint64_t>((Wide{1} << kReciprocalShift) / pivot.mantissa()) + 1;
}

Decimal PivotDivision::quotient(const Decimal& a) const {
  const int e = a.exponent() - pivot_.exponent() + Decimal::kExponentBias + 1;
  if (pivot_.is_zero() || a.is_zero() || e > Decimal::kExponentMax || e <= 1)
    return divide(a, pivot_);
  // divide's steps, with one departure: the quotient by the reciprocal, in
  // place of a hardware division per element.
  const decimal_detail::Dividend n =
      decimal_detail::nine_digit_dividend(a.mantissa(), pivot_.mantissa());
  const auto q = static_cast<std::uint64_t>((Wide{n.digits} * reciprocal_) >> kReciprocalShift);
  return Decimal::from_parts(a.negative() != pivot_.negative(), decimal_detail::round_quotient(q),
                             static_cast<std::uint8_t>(e - static_cast<int>(n.first_zero)));
}

void PivotRow::add(int j, const Decimal& p) {
  const int c = count++;
  column[c] = j;
  mantissa[c] = p.mantissa();
  exponent[c] = p.exponent() - Decimal::kExponentBias;
  negative[c] = p.negative() ? ~0u : 0u;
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
