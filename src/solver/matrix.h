// The augmented matrix A: 50 rows by 51 columns of Decimal, stored by columns
// (element (i, j) follows (i-1, j)), subscripts counted from 1. Every subscript
// passes through to_index; one that lands outside the matrix raises CONVERT
// FLOAT TO INTEGER, so no access can leave the storage.
#pragma once

#include <array>
#include <cstdint>

#include "decimal/decimal.h"
#include "io/array_view.h"
#include "runtime/run_context.h"
#include "solver/call_site.h"

namespace simeq {

class Matrix {
 public:
  static constexpr std::uint16_t kRows = 50;
  static constexpr std::uint16_t kColumns = 51;

  // A(i, j). The row subscript is converted under `row_site`, the column
  // subscript under the site that follows it.
  Decimal& element(RunContext& ctx, CallSite row_site, const Decimal& i, const Decimal& j) {
    at(ctx, row_site);
    const std::uint16_t row = to_index(i);
    at(ctx, static_cast<CallSite>(static_cast<std::uint16_t>(row_site) + 1));
    return cells_[ArrayView::offset(kRows, kColumns, row, to_index(j))];
  }

  // For the input and output lists, which resolve their elements themselves.
  ArrayView view() { return ArrayView{cells_.data(), kRows, kColumns}; }

 private:
  std::array<Decimal, kRows * kColumns> cells_{};
};

}  // namespace simeq
