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

using elimination::kPaddedRows;
using elimination::PivotRow;
using elimination::StepFactors;
using elimination::StepKernel;
using elimination::update_exactly;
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
  // undefined values.
  const int padded = std::min(kPaddedRows, (rows + 15) / 16 * 16);
  for (int j = 0; j < columns; ++j) {
    for (int i = 0; i < rows; ++i) w.set(i, j, a.data[i + j * a.rows]);
    for (int i = rows; i < padded; ++i) {
      w.mantissa[j][i] = 0;
      w.exponent[j][i] = 0;
    }
  }
}

void store(const WorkingMatrix& w, const ArrayView& a, int rows, int columns) {
  for (int j = 0; j < columns; ++j)
    for (int i = 0; i < rows; ++i) a.data[i + j * a.rows] = w.get(i, j);
}

// Column K's factors for step K; returns the rows that line 21 does not skip.
// The rows from `rows` on stay as set_padding left them.
std::uint64_t prepare_factors(StepFactors& f, const WorkingMatrix& w, int rows, int k) {
  // Straight from the working form, without a Decimal and its zero test.
  const std::int32_t* mantissa = w.mantissa[k - 1];
  const std::int32_t* exponent = w.exponent[k - 1];
  std::uint64_t active = 0;
  for (int i = 0; i < rows; ++i) {
    const std::int32_t m = mantissa[i];
    const std::int32_t e = exponent[i];
    const auto am = static_cast<std::uint32_t>(m < 0 ? -m : m);
    const bool takes_part = (i != k - 1) & (e != 0);
    f.mantissa[i] = am;
    f.exponent[i] = takes_part ? e : elimination::kInactive;
    f.negative[i] = static_cast<std::uint32_t>(m >> 31);
    active |= static_cast<std::uint64_t>(takes_part) << i;
  }
  return active;
}

// The rows past the problem, which the vectors read and never update.
void set_padding(StepFactors& f, int rows) {
  f.rows = rows;
  for (int i = rows; i < kPaddedRows; ++i) {
    f.mantissa[i] = f.negative[i] = 0;
    f.exponent[i] = elimination::kInactive;
  }
}

}  // namespace

namespace elimination {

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

// For d = 0 to 9: twice m(S) / 10^d by a multiplier and a shift, so that the
// last bit is whether the first digit dropped is 5 or more and the rest is W.
// For d = 1 to 8 that is m(S) / (5 x 10^(d - 1)); d = 0 doubles, and from
// d = 9 on S has no effect.
constexpr decimal_detail::Reciprocal twice_aligner(int d) {
  if (d == 0) return decimal_detail::Reciprocal{2, 0};
  if (d == 9) return decimal_detail::Reciprocal{0, 0};
  return decimal_detail::reciprocal_of(5 * decimal_detail::kPow10[d - 1]);
}
constexpr decimal_detail::Reciprocal kTwiceAligners[10] = {
    twice_aligner(0), twice_aligner(1), twice_aligner(2), twice_aligner(3), twice_aligner(4),
    twice_aligner(5), twice_aligner(6), twice_aligner(7), twice_aligner(8), twice_aligner(9)};

namespace {
__extension__ typedef unsigned __int128 Wide;
// floor(n / m(pivot)) = (n x R) >> 85 with R = floor(2^85 / m(pivot)) + 1,
// for every n below 2^57 (m(a) x 10^9 is): R x m(pivot) exceeds 2^85 by at
// most m(pivot) < 2^27, so the error n x that / 2^85 stays below 1 / m(pivot).
constexpr unsigned kReciprocalShift = 85;
}  // namespace

PivotDivision::PivotDivision(const Decimal& pivot) : pivot_(pivot) {
  if (!pivot.is_zero())
    reciprocal_ = static_cast<std::uint64_t>((Wide{1} << kReciprocalShift) / pivot.mantissa()) + 1;
}

Decimal PivotDivision::quotient(const Decimal& a) const {
  const int e = a.exponent() - pivot_.exponent() + Decimal::kExponentBias + 1;
  if (pivot_.is_zero() || a.is_zero() || e > Decimal::kExponentMax || e <= 1)
    return divide(a, pivot_);
  // As divide: nine quotient digits, one fewer place when the first is 0.
  const bool first_zero = a.mantissa() < pivot_.mantissa();
  const std::uint64_t n = std::uint64_t{a.mantissa()} * (first_zero ? 1000000000u : 100000000u);
  const auto q = static_cast<std::uint64_t>((Wide{n} * reciprocal_) >> kReciprocalShift);
  auto t = static_cast<std::uint32_t>(q / 10);
  t += q % 10 >= 5 ? 1u : 0u;
  return Decimal::from_parts(a.negative() != pivot_.negative(), t,
                             static_cast<std::uint8_t>(e - static_cast<int>(first_zero)));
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
  constexpr std::uint64_t k15 = 1000000000000000u;
  for (int c = 0; c < count; ++c) {
    const std::uint32_t pm = mantissa[c];
    const auto below = static_cast<std::uint64_t>(1e15 / static_cast<double>(pm));
    fifteen_below[c] = static_cast<std::uint32_t>(below + (below * pm < k15 ? 1u : 0u));
  }
}

namespace {

std::uint64_t update_column_scalar(const StepFactors& f, const PivotRow& row, int c,
                                   std::int32_t* __restrict mantissa,
                                   std::int32_t* __restrict exponent) {
  // Selections by masks where the digits decide and either way is as
  // likely (the signs): a branch there would be mispredicted half the time.
  // The other choices go mostly one way on real data and stay conditions,
  // which measured faster than masks.
  using decimal_detail::pick;
  constexpr std::uint32_t kMin = Decimal::kMantissaMin;
  constexpr std::uint32_t kEnd = Decimal::kMantissaEnd;
  const std::uint32_t pm = row.mantissa[c];
  const std::uint32_t fifteen_below = row.fifteen_below[c];
  const std::uint32_t pm10 = pm * 10u;
  const int pe = row.exponent[c];
  const std::uint32_t pn = row.negative[c];
  const std::uint32_t* __restrict fm_of = f.mantissa;
  const std::int32_t* __restrict fe_of = f.exponent;
  const std::uint32_t* __restrict fn_of = f.negative;

  std::uint64_t done = 0;
  for (int i = 0; i < f.rows; ++i) {
    const std::uint32_t fm = fm_of[i];
    const std::int32_t a = mantissa[i];
    const std::int32_t ae = exponent[i];

    // The product as multiply rounds it, t and te; one that rounds up to
    // 10^8 is left to the exact path. A row that line 21 skips has a factor
    // exponent that puts every product out of range.
    const bool fifteen = fm < fifteen_below;
    const std::uint64_t product = std::uint64_t{fm} * (fifteen ? pm10 : pm);
    const auto t = static_cast<std::uint32_t>((product + 50000000u) / 100000000u);
    const int te = fe_of[i] + pe - static_cast<int>(fifteen);
    const bool y_negative = fn_of[i] == pn;  // the product negated, as subtract adds it

    // a and that in the order of their exponents, L and S, a first where
    // they are equal: then d = 0 and a difference may come out negative,
    // which is turned round below. An inactive row's product has the
    // smaller exponent, far below the range.
    const bool a_negative = a < 0;
    const auto am = static_cast<std::uint32_t>(a_negative ? -a : a);
    const bool t_is_l = te > ae;
    const std::uint32_t ml = t_is_l ? t : am;
    const std::uint32_t ms = t_is_l ? am : t;
    const int el = t_is_l ? te : ae;
    const int es = t_is_l ? ae : te;
    const bool l_negative = t_is_l ? y_negative : a_negative;
    const auto d = static_cast<std::uint32_t>(el - es);

    // Twice W, and so W and whether the first digit dropped is 5 or more.
    const decimal_detail::Reciprocal& al = kTwiceAligners[d < 9 ? d : 9];
    const auto twice = static_cast<std::uint32_t>((ms * al.multiplier) >> al.shift);
    const std::uint32_t w = twice >> 1;
    const std::uint32_t r = twice & 1u;

    // Equal signs: a sum that reaches 10^8 (a ninth digit, or a rounding
    // carry) is rounded at its ninth digit instead, one place up.
    const std::uint32_t sum = ml + w;
    const bool nine = sum + r >= kEnd;
    const std::uint32_t ts = nine ? (sum + 5) / 10 : sum + r;
    const int es_sum = el + static_cast<int>(nine);
    // Different signs: at most one leading digit lost.
    const auto difference = static_cast<std::int32_t>(ml - w - r);
    const bool turned = difference < 0;
    const auto td = static_cast<std::uint32_t>(turned ? -difference : difference);
    const bool short_by_one = td < kMin;
    const std::uint32_t td1 = short_by_one ? td * 10 : td;
    const int ed = el - static_cast<int>(short_by_one);

    const bool same = a_negative == y_negative;
    const std::uint32_t tm = pick(same, ts, td1);
    const auto em = static_cast<std::int32_t>(
        pick(same, static_cast<std::uint32_t>(es_sum), static_cast<std::uint32_t>(ed)));
    // Exponents of 2 to 254 only, so that no result leaves the range.
    const bool fast = (es >= 2) & (el <= 254) & (t < kEnd) & (same | (td >= 1000000u));

    const bool negative = l_negative != (turned & !same);
    const std::int32_t result =
        negative ? -static_cast<std::int32_t>(tm) : static_cast<std::int32_t>(tm);
    mantissa[i] = fast ? result : a;
    exponent[i] = fast ? em : ae;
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

}  // namespace elimination

bool vector_kernel_available() {
  return elimination::vector_kernel() != nullptr;
}

UpdateKernel best_update_kernel() {
  return vector_kernel_available() ? UpdateKernel::Vector : UpdateKernel::Scalar;
}

bool eliminate_with(RunContext& ctx, MainVariables& v, UpdateKernel kernel) {
  StepKernel fast = kernel == UpdateKernel::Vector ? elimination::vector_kernel() : nullptr;
  if (fast == nullptr) fast = &elimination::update_step_scalar;
  mark_line(ctx, 10);
  v.DETER = kOne;
  // read_problem refuses these; a caller that did not would reach outside A.
  if (compare(v.N, kWhole[Matrix::kRows]) > 0 || compare(v.NM, kWhole[Matrix::kColumns]) > 0)
    raise_fault(RunFault::ConvertFloatToInteger);

  // Every loop runs at least once: the rows are 1 to N (or just 1), and the
  // last step reaches column N + 1 even when NM is smaller.
  const int n = last_of(v.N, 1);
  const int columns = std::max(last_of(v.NM, 1), n + 1);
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
    const int last = last_of(v.NM, k + 1);
    mark_line(ctx, 18);
    at(ctx, CallSite::Divide);
    const elimination::PivotDivision division(pivot);
    PivotRow row;
    for (int j = k + 1; j <= last; ++j) {
      v.J = kWhole[static_cast<std::size_t>(j)];
      const Decimal q = division.quotient(w.get(kc, j - 1));
      w.set(kc, j - 1, q);
      if (!q.is_zero()) row.add(j - 1, q);
    }
    row.finish();
    w.set(kc, kc, kOne);  // line 19

    // Lines 20 to 24.
    const std::uint64_t active = prepare_factors(factors, w, n, k);
    FirstFault fault;
    if (active != 0) {
      std::uint64_t done[Matrix::kColumns];
      fast(factors, row, w, done);
      for (int c = 0; c < row.count; ++c) {
        const std::uint64_t rest = active & ~done[c];
        const int jc = row.column[c];
        if (rest != 0)
          fault.note(update_exactly(w.mantissa[jc], w.exponent[jc], factors, rest, row.value(c)),
                     jc + 1);
      }
      for (std::uint64_t rows = active; rows != 0; rows &= rows - 1)
        w.set(std::countr_zero(rows), kc, Decimal{});  // line 24
    }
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

  store(w, cells, n, columns);
  v.K = kWhole[static_cast<std::size_t>(n + 1)];
  // Where the loops leave the run position: the last row of the last step is
  // the pivot row, skipped at line 21, and the pivot loop stepped last.
  mark_line(ctx, 21);
  at(ctx, CallSite::PivotLoopStep);
  return true;
}

}  // namespace simeq
