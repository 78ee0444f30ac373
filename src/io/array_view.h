// ArrayView: a two-dimensional array of Decimal stored by columns, subscripts
// from 1, as input and output lists and the solver's matrix address it.
#pragma once

#include <cstddef>
#include <cstdint>

#include "decimal/decimal.h"
#include "runtime/run_fault.h"

namespace simeq {

struct ArrayView {
  Decimal* data = nullptr;
  std::uint16_t rows = 0;
  std::uint16_t columns = 0;

  Decimal& element(std::uint16_t i, std::uint16_t j) const {
    return data[offset(rows, columns, i, j)];
  }

  // Where element (i, j) of an array of that shape lies: it follows (i - 1, j).
  // A subscript outside the array raises CONVERT FLOAT TO INTEGER, so nothing
  // outside is ever touched. For storage of a fixed shape (the solver's
  // matrix), which indexes its own cells with it.
  static std::size_t offset(std::uint16_t rows, std::uint16_t columns, std::uint16_t i,
                            std::uint16_t j) {
    if (i < 1 || i > rows || j < 1 || j > columns) raise_fault(RunFault::ConvertFloatToInteger);
    return (i - 1) + static_cast<std::size_t>(j - 1) * rows;
  }
};

}  // namespace simeq
