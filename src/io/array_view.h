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

  // Element (i, j), which follows (i - 1, j) in storage. A subscript outside
  // the array raises CONVERT FLOAT TO INTEGER, so nothing outside is touched.
  Decimal& element(std::uint16_t i, std::uint16_t j) const {
    if (i < 1 || i > rows || j < 1 || j > columns) raise_fault(RunFault::ConvertFloatToInteger);
    return data[(i - 1) + static_cast<std::size_t>(j - 1) * rows];
  }
};

}  // namespace simeq
