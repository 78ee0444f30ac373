// The scalar kernels of line 23: the exact one, multiply_subtract itself for
// the rows the fast paths leave, and the scalar fast path, which follows the
// steps of multiply_subtract (decimal/multiply_subtract.h) in their order and
// under their names, on the lanes inside the bounds of fast_path.h.
#include <bit>
#include <cstdint>

#include "decimal/decimal.h"
#include "solver/fast_path.h"
#include "solver/update_kernels.h"

namespace simeq::elimination {

ColumnFaults update_exactly(std::int32_t* mantissa, std::int32_t* exponent, const StepFactors& f,
                            std::uint64_t rows, const Decimal& p) {
  ColumnFaults faults;
  for (; rows != 0; rows &= rows - 1) {
    const int i = std::countr_zero(rows);
    const std::int32_t m = mantissa[i];
    const decimal_detail::FusedParts r = decimal_detail::multiply_subtract_parts(
        m < 0, static_cast<std::uint32_t>(m < 0 ? -m : m), exponent[i], f.value(i), p);
    if (r.fault == FusedFault::None) {
      const std::int32_t minus = -static_cast<std::int32_t>(r.negative);
      mantissa[i] = (static_cast<std::int32_t>(r.mantissa) ^ minus) - minus;
      exponent[i] = r.exponent;
    } else {
      faults.rows |= std::uint64_t{1} << i;
      if (r.fault == FusedFault::Subtract) faults.subtract |= std::uint64_t{1} << i;
    }
  }
  return faults;
}

namespace {

using namespace fast_path;

std::uint64_t update_column_scalar(const StepFactors& f, const PivotRow& row, int c,
                                   std::int32_t* __restrict mantissa,
                                   std::int32_t* __restrict exponent) {
  // Selections by masks (pick) where the digits decide and either way is as
  // likely: a branch there would be mispredicted half the time. The other
  // choices go mostly one way on real data and stay conditions, which
  // measured faster than masks.
  using decimal_detail::pick;
  const std::uint32_t pm = row.mantissa[c];
  const std::uint32_t pm10 = pm * 10u;
  const std::uint32_t fifteen_below = row.fifteen_below[c];
  const int pe = row.exponent[c];
  const std::uint32_t pn = row.negative[c];
  const std::uint32_t* __restrict fm_of = f.mantissa;
  const std::int32_t* __restrict fe_of = f.exponent;
  const std::uint32_t* __restrict fn_of = f.negative;

  std::uint64_t done = 0;
  for (int i = 0; i < f.rows; ++i) {
    const std::uint32_t fm = fm_of[i];
    const std::int32_t a = mantissa[i];
    const std::int32_t a_exponent = exponent[i];
    const bool a_negative = a < 0;
    const auto a_mantissa = static_cast<std::uint32_t>(a_negative ? -a : a);

    // Product. Departs: fifteen digits known from m(f) alone (PivotRow's
    // bound), and a product that carries is left to the exact path (kCarry).
    // A row that line 21 skips has a factor exponent that puts its product
    // far below the range.
    const bool fifteen = fm < fifteen_below;
    const std::uint64_t exact = std::uint64_t{fm} * (fifteen ? pm10 : pm);
    const auto t = static_cast<std::uint32_t>((exact + kHalfUnit) / kUnit);
    const int te = fe_of[i] + pe - static_cast<int>(fifteen);
    const bool y_negative = fn_of[i] == pn;

    // Order, as the recipe has it.
    const decimal_detail::Ordered o =
        decimal_detail::order(a_mantissa, a_exponent, a_negative, t, te, y_negative);
    const std::uint32_t ml = o.ml;
    const std::uint32_t ms = o.ms;
    const int el = o.el;
    const auto d = static_cast<std::uint32_t>(el - o.es);

    // Alignment. Departs: a multiplication from a table (kTwiceW) in place of
    // the divisions, giving twice W with `up` as its last bit.
    const TwiceW& by = kTwiceW[d < 9 ? d : 9];
    const auto twice = static_cast<std::uint32_t>((ms * std::uint64_t{by.multiplier}) >> by.shift);
    const std::uint32_t w = twice >> 1;
    const std::uint32_t up = twice & 1u;

    // Sum, normalisation and rounding. Departs: one comparison for both ends,
    // since a sum that reaches 10^8 with its rounding (a ninth digit, or the
    // carry of 99999999 + 1) is (sum + 5) div 10 one place up.
    const std::uint32_t sum = ml + w;
    const bool nine = sum + up >= Decimal::kMantissaEnd;
    const std::uint32_t sum_t = nine ? (sum + 5) / 10 : sum + up;
    const int sum_e = el + static_cast<int>(nine);

    // Difference and normalisation. Departs: at most one leading digit lost
    // (kShortestDifference), the rest is left to the exact path.
    const auto signed_difference = static_cast<std::int32_t>(ml - w - up);
    const bool turned = signed_difference < 0;
    const auto difference =
        static_cast<std::uint32_t>(turned ? -signed_difference : signed_difference);
    const bool short_by_one = difference < Decimal::kMantissaMin;
    const std::uint32_t difference_t = short_by_one ? difference * 10 : difference;
    const int difference_e = el - static_cast<int>(short_by_one);

    // Departs: both ways taken, the result chosen by the signs with a mask.
    const bool same = a_negative == y_negative;
    const std::uint32_t tm = pick(same, sum_t, difference_t);
    const auto em = static_cast<std::int32_t>(
        pick(same, static_cast<std::uint32_t>(sum_e), static_cast<std::uint32_t>(difference_e)));
    const bool fast = (o.es >= kLowestExponent) & (el <= kHighestExponent) & (t < kCarry) &
                      (same | (difference >= kShortestDifference));

    const bool negative = o.l_negative != (turned & !same);
    const std::int32_t result =
        negative ? -static_cast<std::int32_t>(tm) : static_cast<std::int32_t>(tm);
    mantissa[i] = fast ? result : a;
    exponent[i] = fast ? em : a_exponent;
    done |= static_cast<std::uint64_t>(fast) << i;
  }
  return done;
}

}  // namespace

void update_step_scalar(const StepFactors& f, const PivotRow& row, WorkingMatrix& w,
                        std::uint64_t* done) {
  for (int c = 0; c < row.count; ++c)
    done[c] = update_column_scalar(f, row, c, w.mantissa[row.column[c]], w.exponent[row.column[c]]);
}

}  // namespace simeq::elimination
