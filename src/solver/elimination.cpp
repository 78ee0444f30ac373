// The elimination on the working form of A. Each step K divides the pivot
// row, then updates the other rows a column at a time; a fault of line 23 is
// noted where it arises and raised at the end of the step for the first
// element in the order of the loops (smallest I, then smallest J), with the
// call site of the operation that failed. Nothing of A is shown after a
// fault, so that the step ran out of order cannot be seen.
#include "solver/elimination.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>

#include "decimal/decimal.h"
#include "format/write_list.h"
#include "runtime/run_fault.h"
#include "solver/call_site.h"
#include "solver/program_texts.h"
#include "solver/update_kernels.h"

namespace simeq {

namespace {

using elimination::WorkingMatrix;

using program::kConsoleUnit;
using program::kOne;
using program::kSmallPivotFormat;

// The whole numbers 0 to 52 that the loop variables take.
constexpr auto kWhole = [] {
  std::array<Decimal, Matrix::kColumns + 2> w{};
  for (std::size_t i = 0; i < w.size(); ++i) w[i] = Decimal::from_int(static_cast<std::int32_t>(i));
  return w;
}();

// The last value a counted loop from `start` to `limit` gives its control:
// the whole part of the limit, or the start when the limit is below it.
int last_of(const Decimal& limit, int start) {
  if (compare(limit, kWhole[static_cast<std::size_t>(start)]) < 0) return start;
  return to_index(limit);
}

// The first fault of line 23 in the order of the loops; row 0 is none.
struct FirstFault {
  int row = 0;
  int column = 0;
  CallSite site = CallSite::UpdateMultiply;

  void note(const elimination::ColumnFaults& faults, int j) {
    if (faults.rows == 0) return;
    const int i = std::countr_zero(faults.rows) + 1;
    // Columns come in order, so an earlier column of the same row has won.
    if (row != 0 && i >= row) return;
    row = i;
    column = j;
    site =
        (faults.subtract >> (i - 1) & 1) != 0 ? CallSite::UpdateSubtract : CallSite::UpdateMultiply;
  }
};

void load(WorkingMatrix& w, const ArrayView& a, int rows, int columns) {
  // The padding of the last vector is zero, so that the kernels read no
  // undefined values. The whole last vector is cleared before the rows are
  // written over it: a clear of fixed size is a few stores in place, where
  // one of the padding alone is a call.
  constexpr int kVector = elimination::kVectorRows;
  const int last_vector = (rows - 1) / kVector * kVector;
  for (int j = 0; j < columns; ++j) {
    std::fill_n(w.mantissa[j] + last_vector, kVector, 0);
    std::fill_n(w.exponent[j] + last_vector, kVector, 0);
    for (int i = 0; i < rows; ++i) w.set(i, j, a.data[i + j * a.rows]);
  }
}

void store(const WorkingMatrix& w, const ArrayView& a, int rows, int columns) {
  for (int j = 0; j < columns; ++j)
    for (int i = 0; i < rows; ++i) a.data[i + j * a.rows] = w.get(i, j);
}

// store() once every step has run: columns 1 to N are then the unit matrix.
// Step K puts the 1 at line 19 and a 0 in every other row at line 24 (the
// rows it skipped held one already), and no later step writes column K.
void store_solved(const WorkingMatrix& w, const ArrayView& a, int rows, int columns) {
  for (int j = 0; j < rows; ++j)
    for (int i = 0; i < rows; ++i) a.data[i + j * a.rows] = i == j ? kOne : Decimal{};
  for (int j = rows; j < columns; ++j)
    for (int i = 0; i < rows; ++i) a.data[i + j * a.rows] = w.get(i, j);
}

}  // namespace

namespace elimination {

// The rows past the problem up to the end of the last vector, which the
// vectors read and never update, and the one past them that the odd rows'
// load reaches.
void set_padding(StepFactors& f, int rows) {
  // The whole last vector, by stores of fixed size in place of a call;
  // prepare_factors writes the rows over it.
  f.rows = rows;
  const int last_vector = (rows - 1) / kVectorRows * kVectorRows;
  std::fill_n(f.mantissa + last_vector, kVectorRows + 1, 0);
  std::fill_n(f.negative + last_vector, kVectorRows, 0);
  std::fill_n(f.exponent + last_vector, kVectorRows, kInactive);
}

std::uint64_t prepare_factors(StepFactors& f, const WorkingMatrix& w, int rows, int k) {
  // Straight from the working form, without a Decimal and its zero test.
  const std::int32_t* mantissa = w.mantissa[k - 1];
  const std::int32_t* exponent = w.exponent[k - 1];
  std::uint64_t active = 0;
  for (int i = 0; i < rows; ++i) {
    const std::int32_t m = mantissa[i];
    const std::int32_t e = exponent[i];
    const auto minus = static_cast<std::uint32_t>(m >> 31);
    f.mantissa[i] = (static_cast<std::uint32_t>(m) ^ minus) - minus;
    f.exponent[i] = e != 0 ? e : kInactive;
    f.negative[i] = minus;
    active |= static_cast<std::uint64_t>(e != 0) << i;
  }
  // The pivot row is skipped too.
  f.exponent[k - 1] = kInactive;
  f.column = k - 1;
  return active & ~(std::uint64_t{1} << (k - 1));
}

}  // namespace elimination

bool vector_kernel_available() {
  return elimination::vector_kernel() != nullptr;
}

UpdateKernel best_update_kernel() {
  return vector_kernel_available() ? UpdateKernel::Vector : UpdateKernel::Scalar;
}

bool eliminate_with(RunContext& ctx, MainVariables& v, UpdateKernel kernel) {
  return elimination::eliminate_by(
      ctx, v, kernel == UpdateKernel::Vector ? elimination::vector_kernel() : nullptr);
}

bool elimination::eliminate_by(RunContext& ctx, MainVariables& v, StepKernel fast) {
  using namespace elimination;
  if (fast == nullptr) fast = &update_step_scalar;
  mark_line(ctx, 10);
  v.DETER = kOne;
  // read_problem refuses these; a caller that did not would reach outside A.
  if (compare(v.N, kWhole[Matrix::kRows]) > 0 || compare(v.NM, kWhole[Matrix::kColumns]) > 0)
    raise_fault(RunFault::ConvertFloatToInteger);

  // Every loop runs at least once: the rows are 1 to N (or just 1), and the
  // last step reaches column N + 1 even when NM is smaller.
  const int n = last_of(v.N, 1);
  // Line 18's last J, last_of(NM, K + 1), is the larger of K + 1 and this:
  // K + 1 is whole, so NM lies below it exactly when NM's whole part does.
  const int nm = last_of(v.NM, 1);
  const int columns = std::max(nm, n + 1);
  const ArrayView cells = v.A.view();
  WorkingMatrix w;
  load(w, cells, n, columns);
  StepFactors factors;
  set_padding(factors, n);

  for (int k = 1; k <= n; ++k) {
    v.K = kWhole[static_cast<std::size_t>(k)];
    const int kc = k - 1;  // the pivot's row and column in w
    mark_line(ctx, 12);
    at(ctx, CallSite::DeterMultiply);
    const Decimal pivot = w.get(kc, kc);
    v.DETER = multiply(v.DETER, pivot);

    // Line 13: the pivot must be strictly larger in magnitude than EPS.
    if (!(compare(v.EPS, abs_value(pivot)) < 0)) {
      store(w, cells, n, columns);
      mark_line(ctx, 14);
      at(ctx, CallSite::WriteSmallPivot);
      write_list(ctx, kConsoleUnit, kSmallPivotFormat, IoList{});
      return false;
    }

    v.KP1 = kWhole[static_cast<std::size_t>(k + 1)];
    const int last = std::max(nm, k + 1);
    mark_line(ctx, 18);
    at(ctx, CallSite::Divide);
    const elimination::PivotDivision division(pivot);
    // Line 18's quotients go into the working form with line 23, which
    // reads row K as it was: the kernel stores each listed one with its
    // column, so that no vector load waits for a scalar store of it. Where
    // line 23 has no row to update, they are put in here, and a zero
    // quotient, which is not listed, at once.
    PivotRow row;
    for (int j = k + 1; j <= last; ++j) {
      const std::int32_t m = w.mantissa[j - 1][kc];
      const std::int32_t e = w.exponent[j - 1][kc];
      if (!division.by_parts(e)) [[unlikely]] {
        // Only divide can fault here, and only J changes inside the loop.
        v.J = kWhole[static_cast<std::size_t>(j)];
        const Decimal q = division.quotient(w.get(kc, j - 1));
        if (q.is_zero())
          w.set(kc, j - 1, q);
        else
          row.add(j - 1, q);
        continue;
      }
      // Straight from the working form and back, without a Decimal: such a
      // quotient is never zero.
      const auto a_minus = static_cast<std::uint32_t>(m >> 31);
      const PivotDivision::Parts q =
          division.parts(a_minus != 0, (static_cast<std::uint32_t>(m) ^ a_minus) - a_minus, e);
      row.add(j - 1, q.negative, q.mantissa, q.exponent);
    }
    row.finish();

    // Lines 20 to 24.
    const std::uint64_t active = prepare_factors(factors, w, n, k);
    FirstFault fault;
    if (active != 0) {
      std::uint64_t done[Matrix::kColumns];
      if ((active & ~fast(factors, row, w, done)) != 0) {
        for (int c = 0; c < row.count; ++c) {
          const std::uint64_t rest = active & ~done[c];
          const int jc = row.column[c];
          if (rest != 0)
            fault.note(update_exactly(w.mantissa[jc], w.exponent[jc], factors, rest, row.value(c)),
                       jc + 1);
        }
      }
      // Line 24. The rows that line 21 skipped hold a zero in column K
      // already, but for the pivot row, and so does the padding: the column
      // is cleared a whole vector at a time, by stores of fixed size in
      // place of a call, and the pivot's 1 put back.
      for (int i0 = 0; i0 < n; i0 += kVectorRows) {
        std::fill_n(w.mantissa[kc] + i0, kVectorRows, 0);
        std::fill_n(w.exponent[kc] + i0, kVectorRows, 0);
      }
    } else {
      for (int c = 0; c < row.count; ++c) w.set(kc, row.column[c], row.value(c));
    }
    w.set(kc, kc, kOne);  // line 19
    if (fault.row != 0) {
      v.I = kWhole[static_cast<std::size_t>(fault.row)];
      v.J = kWhole[static_cast<std::size_t>(fault.column)];
      mark_line(ctx, 23);
      at(ctx, fault.site);
      raise_fault(RunFault::Overflow);
    }
    v.I = kWhole[static_cast<std::size_t>(n + 1)];
    v.J = kWhole[static_cast<std::size_t>(last + 1)];
  }

  store_solved(w, cells, n, columns);
  v.K = kWhole[static_cast<std::size_t>(n + 1)];
  // Where the loops leave the run position: the last row of the last step is
  // the pivot row, skipped at line 21, and the pivot loop stepped last.
  mark_line(ctx, 21);
  at(ctx, CallSite::PivotLoopStep);
  return true;
}

}  // namespace simeq
