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

// The squares of the mantissas that need no normalisation: 10^7 to 10^8 - 1.
constexpr std::uint64_t kSquareMin = std::uint64_t{Decimal::kMantissaMin} * Decimal::kMantissaMin;
constexpr std::uint64_t kSquareEnd = std::uint64_t{Decimal::kMantissaEnd} * Decimal::kMantissaEnd;

std::uint64_t update_column_scalar(const StepFactors& f, const PivotRow& row, int c,
                                   WorkingMatrix& w) {
  // The common case runs straight through. One branch leaves it, for a row
  // outside the fast path or a result that needs normalising, both rare on
  // real data; the choices that follow the digits are selections.
  const std::uint64_t by_unit = fast_path::by_unit(row.mantissa[c]);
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

    // Product. Departs: fifteen digits known from m(f) alone (PivotRow's
    // bound), the rounding by a multiplication (by_unit), and a product that
    // carries is left to the exact path (kCarry). A row that line 21 skips
    // has a factor exponent that puts its product far below the range.
    const auto fifteen = static_cast<std::uint32_t>(fm < fifteen_below);
    const Wide exact = Wide{fm * (1 + 9 * fifteen)} * by_unit;
    const auto t = static_cast<std::uint32_t>(exact >> 64) +
                   static_cast<std::uint32_t>(static_cast<std::uint64_t>(exact) >> 63);
    const int te = f.exponent[i] + pe - static_cast<int>(fifteen);
    // y = -(f x p) with its sign, as a is held.
    const std::uint32_t y_minus = f.negative[i] ^ p_plus;
    const auto y = static_cast<std::int32_t>((t ^ y_minus) - y_minus);

    // Order. Departs: the mantissas with their signs, as the working form
    // holds them.
    const bool y_is_l = te > a_exponent;
    const std::int32_t l = y_is_l ? y : a;
    const std::int32_t s = y_is_l ? a : y;
    const int el = y_is_l ? te : a_exponent;
    const int es = y_is_l ? a_exponent : te;

    // Alignment. Departs: a multiplication from a table (kTwiceW) in place of
    // the divisions, giving twice W with `up` as its last bit.
    const auto s_minus = static_cast<std::uint32_t>(s >> 31);
    const std::uint32_t ms = (static_cast<std::uint32_t>(s) ^ s_minus) - s_minus;
    const TwiceW& by = kTwiceWTable.by[static_cast<std::uint8_t>(el - es)];
    const auto twice = static_cast<std::uint32_t>((ms * std::uint64_t{by.multiplier}) >> by.shift);

    // Sum or difference. Departs: L plus W + up with S's sign, one signed
    // addition for both: the sum's rounding adds up as the difference's S
    // does, and a difference that turns round has S's sign by itself.
    const std::uint32_t w_up = (twice + 1) >> 1;
    std::int32_t r = l + static_cast<std::int32_t>((w_up ^ s_minus) - s_minus);
    int e = el;

    // Departs: the exact path takes exponents near the ends (fast_path.h).
    // Each bound is a difference that goes below zero outside it, and a
    // result that needs no normalisation has a square from 10^14 to below
    // 10^16: one test of their signs and one of the square finds any other.
    const std::int32_t outside = (es - kLowestExponent) | (kHighestExponent - el) |
                                 static_cast<std::int32_t>(kCarry - 1 - t);
    const auto square = static_cast<std::uint64_t>(std::int64_t{r} * r);
    if ((outside < 0) | (square - kSquareMin >= kSquareEnd - kSquareMin)) [[unlikely]] {
      if (outside < 0) {
        left |= std::uint64_t{1} << i;
        continue;
      }
      const auto r_minus = static_cast<std::uint32_t>(r >> 31);
      std::uint32_t v = (static_cast<std::uint32_t>(r) ^ r_minus) - r_minus;
      if (v >= Decimal::kMantissaEnd) {
        // Normalisation: a ninth digit pushes the last one out, and that
        // digit is the one the rounding looks at. Departs: the sum m(L) + W,
        // v less up, as (sum + 5) div 10, which rounds and carries at once.
        v = (v - (twice & 1u) + 5) / 10;
        ++e;
      } else {
        // Normalisation. Departs: at most one leading digit lost
        // (kShortestDifference), the rest is left to the exact path.
        if (v < kShortestDifference) {
          left |= std::uint64_t{1} << i;
          continue;
        }
        v *= 10;
        --e;
      }
      r = static_cast<std::int32_t>((v ^ r_minus) - r_minus);
    }
    w.mantissa[jc][i] = r;
    w.exponent[jc][i] = e;
  }
  return ~left & ((std::uint64_t{2} << (rows - 1)) - 1);
}

}  // namespace

std::uint64_t update_step_scalar(const StepFactors& f, const PivotRow& row, WorkingMatrix& w,
                                 std::uint64_t* done) {
  std::uint64_t every = ~std::uint64_t{0};
  for (int c = 0; c < row.count; ++c) {
    every &= done[c] = update_column_scalar(f, row, c, w);
    // Row K gets p itself: line 18's quotient.
    const int jc = row.column[c];
    w.mantissa[jc][f.column] =
        static_cast<std::int32_t>((row.mantissa[c] ^ row.negative[c]) - row.negative[c]);
    w.exponent[jc][f.column] = row.exponent[c] + Decimal::kExponentBias;
  }
  return every;
}

}  // namespace simeq::elimination
