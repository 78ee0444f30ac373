// The augmented matrix A: 50 rows by 51 columns of Decimal, stored by columns
// (element (i, j) follows (i-1, j)), subscripts counted from 1. Every subscript
// passes through to_index; one that lands outside the matrix raises CONVERT
// FLOAT TO INTEGER, so no access can leave the storage.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "decimal/decimal.h"
#include "input/io_list.h"
#include "runtime/run_context.h"
#include "runtime/run_fault.h"
#include "solver/call_site.h"

namespace simeq {

class Matrix {
 public:
  static constexpr std::uint16_t kRows = 50;
  static constexpr std::uint16_t kColumns = 51;

  // A(i, j). The row subscript is converted under `row_site`, the column
  // subscript under the site that follows it.
  Decimal& element(RunContext& ctx, CallSite row_site, const Decimal& i, const Decimal& j) {
    const auto column_site = static_cast<CallSite>(static_cast<std::uint16_t>(row_site) + 1);
    // The solver's subscripts are plus values from 1 to 99.99999 (exponents
    // 129 and 130), for which to_index cannot fault: only the range test
    // below can, under the column site, so the row site needs no record.
    // Every other value takes the full conversions.
    if (small_plus(i) && small_plus(j)) {
      at(ctx, column_site);
      return cell(whole_part(i), whole_part(j));
    }
    return element_in_full(ctx, row_site, column_site, i, j);
  }

  // For the input and output lists, which resolve their elements themselves.
  ArrayView view() { return ArrayView{cells_.data(), kRows, kColumns}; }

 private:
  static bool small_plus(const Decimal& x) {
    return !x.negative() && static_cast<unsigned>(x.exponent() - 129) < 2;
  }
  // to_index of a small_plus value: its first one or two digits.
  static std::uint16_t whole_part(const Decimal& x) {
    const std::uint32_t two = x.mantissa() / 1000000u;  // d1 d2
    return static_cast<std::uint16_t>(x.exponent() == 129 ? two / 10 : two);
  }

  Decimal& cell(std::uint16_t row, std::uint16_t column) {
    if (row < 1 || row > kRows || column < 1 || column > kColumns)
      raise_fault(RunFault::ConvertFloatToInteger);
    return cells_[(row - 1) + static_cast<std::size_t>(column - 1) * kRows];
  }

  [[gnu::noinline]] Decimal& element_in_full(RunContext& ctx, CallSite row_site,
                                             CallSite column_site, const Decimal& i,
                                             const Decimal& j) {
    at(ctx, row_site);
    const std::uint16_t row = to_index(i);
    at(ctx, column_site);
    const std::uint16_t column = to_index(j);
    return cell(row, column);
  }

  std::array<Decimal, kRows * kColumns> cells_{};
};

}  // namespace simeq
