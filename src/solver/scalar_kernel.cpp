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

// kTwiceW by d mod 256, with no S left from d = 9 on: inside the fast path
// d is at most 252, and a row outside it is not stored, whatever d.
struct TwiceWTable {
  TwiceW by[256];
};
constexpr TwiceWTable twice_w_table() {
  TwiceWTable t{};
  for (int d = 0; d < 256; ++d) t.by[d] = kTwiceW[d < 9 ? d : 9];
  return t;
}
constexpr TwiceWTable kTwiceWTable = twice_w_table();

std::uint64_t update_column_scalar(const StepFactors& f, const PivotRow& row, int c,
                                   WorkingMatrix& w) {
  // The common case runs straight through. One branch leaves it, for a row
  // outside the fast path or a result that needs normalising, both rare on
  // real data; the choices that follow the digits are selections.
  const std::uint64_t by_unit = row.by_unit[c];
  const std::uint32_t fifteen_below = row.fifteen_below[c];
  const int pe = row.exponent[c];
  const std::uint32_t p_plus = ~row.negative[c];
  // One column of w, addressed from w itself: one register for both halves.
  const int jc = row.column[c];

  const int rows = f.rows;
  std::uint64_t left = 0;
  for (int i = 0; i < rows; ++i) {
    const std::uint32_t fm = f.mantissa[i];
    const std::int32_t a = w.mantissa[jc][i];
    const std::int32_t a_exponent = w.exponent[jc][i];
    // All ones for a minus a.
    const auto a_minus = static_cast<std::uint32_t>(a >> 31);
    const std::uint32_t a_mantissa = (static_cast<std::uint32_t>(a) ^ a_minus) - a_minus;

    // Product. Departs: fifteen digits known from m(f) alone (PivotRow's
    // bound), the rounding by a multiplication (by_unit), and a product that
    // carries is left to the exact path (kCarry). A row that line 21 skips
    // has a factor exponent that puts its product far below the range.
    const auto fifteen = static_cast<std::uint32_t>(fm < fifteen_below);
    const Wide exact = Wide{fm * (1 + 9 * fifteen)} * by_unit;
    const auto t = static_cast<std::uint32_t>(exact >> 64) +
                   static_cast<std::uint32_t>(static_cast<std::uint64_t>(exact) >> 63);
    const int te = f.exponent[i] + pe - static_cast<int>(fifteen);
    // All ones where y = -(f x p) is minus.
    const std::uint32_t y_minus = f.negative[i] ^ p_plus;

    // Order, as the recipe has it; L's sign as a mask.
    const decimal_detail::Ordered o =
        decimal_detail::order(a_mantissa, a_exponent, a_minus != 0, t, te, y_minus != 0);
    const std::uint32_t y_is_l = 0u - static_cast<std::uint32_t>(te > a_exponent);
    const std::uint32_t differ = a_minus ^ y_minus;
    std::uint32_t l_minus = a_minus ^ (differ & y_is_l);

    // Alignment. Departs: a multiplication from a table (kTwiceW) in place of
    // the divisions, giving twice W with `up` as its last bit.
    const TwiceW& by = kTwiceWTable.by[static_cast<std::uint8_t>(o.el - o.es)];
    const auto twice =
        static_cast<std::uint32_t>((o.ms * std::uint64_t{by.multiplier}) >> by.shift);

    // Sum or difference. Departs: one addition of W + up, negated for a
    // difference: the sum's rounding adds up as the difference's S does.
    const std::uint32_t w_up = (twice + 1) >> 1;
    std::uint32_t v = o.ml + ((w_up ^ differ) - differ);
    int e = o.el;

    // Departs: the exact path takes exponents near the ends (fast_path.h).
    // Each bound, and each end of a result that needs no normalisation, is
    // a difference that goes below zero outside it: one test of their signs
    // finds any.
    const std::int32_t outside = (o.es - kLowestExponent) | (kHighestExponent - o.el) |
                                 static_cast<std::int32_t>(kCarry - 1 - t);
    const auto unnormal =
        static_cast<std::int32_t>((v - Decimal::kMantissaMin) | (Decimal::kMantissaEnd - 1 - v));
    if ((outside | unnormal) < 0) [[unlikely]] {
      if (outside < 0) {
        left |= std::uint64_t{1} << i;
        continue;
      }
      if (differ == 0) {
        // Normalisation: a ninth digit pushes the last one out, and that
        // digit is the one the rounding looks at. Departs: (sum + 5) div 10
        // rounds and carries at once.
        v = (v - (twice & 1u) + 5) / 10;
        ++e;
      } else {
        // Only where d = 0 can S be the larger; the result then has S's
        // sign.
        const auto signed_difference = static_cast<std::int32_t>(v);
        if (signed_difference < 0) {
          v = static_cast<std::uint32_t>(-signed_difference);
          l_minus = ~l_minus;
        }
        // Normalisation. Departs: at most one leading digit lost
        // (kShortestDifference), the rest is left to the exact path.
        if (v < kShortestDifference) {
          left |= std::uint64_t{1} << i;
          continue;
        }
        if (v < Decimal::kMantissaMin) {
          v *= 10;
          --e;
        }
      }
    }
    w.mantissa[jc][i] = static_cast<std::int32_t>((v ^ l_minus) - l_minus);
    w.exponent[jc][i] = e;
  }
  return ~left & ((std::uint64_t{2} << (rows - 1)) - 1);
}

}  // namespace

void update_step_scalar(const StepFactors& f, const PivotRow& row, WorkingMatrix& w,
                        std::uint64_t* done) {
  for (int c = 0; c < row.count; ++c) done[c] = update_column_scalar(f, row, c, w);
}

}  // namespace simeq::elimination
