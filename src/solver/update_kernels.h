// The working form of A during an elimination, and the kernels of line 23
// that run on it: A(I,J) = A(I,J) - A(I,K) x A(K,J) for every row I of one
// column J at once. A(K,J) does not change during step K and A(I,K) is
// cleared only after its row, so the updates of one step are independent
// and may run down a column instead of along a row. The kernels follow the
// steps of multiply_subtract (decimal/multiply_subtract.h) inside the bounds
// of fast_path.h; the scalar one is in scalar_kernel.cpp, the vector one in
// vector_kernel_hwy.cpp, line 18's division in pivot_row.cpp.
#pragma once

#include <cstdint>
#include <span>

#include "decimal/decimal.h"
#include "runtime/run_context.h"
#include "solver/main_program.h"
#include "solver/matrix.h"

namespace simeq::elimination {

// Rows per vector of the widest vector kernel: sixteen 32-bit lanes.
inline constexpr int kVectorRows = 16;
// Rows per column in the working form: 50, padded to whole vectors.
inline constexpr int kPaddedRows = (Matrix::kRows + kVectorRows - 1) / kVectorRows * kVectorRows;
static_assert(kPaddedRows <= 64, "a column's rows are the bits of one std::uint64_t");

// A by columns, each value as m(x) (negated for a minus value, 0 for zero)
// and E(x): the form a vector loads directly.
struct WorkingMatrix {
  alignas(64) std::int32_t mantissa[Matrix::kColumns][kPaddedRows];
  alignas(64) std::int32_t exponent[Matrix::kColumns][kPaddedRows];

  [[nodiscard]] Decimal get(int row, int column) const {
    const std::int32_t m = mantissa[column][row];
    return Decimal::from_parts(m < 0, static_cast<std::uint32_t>(m < 0 ? -m : m),
                               static_cast<std::uint8_t>(exponent[column][row]));
  }
  void set(int row, int column, const Decimal& x) {
    mantissa[column][row] = signed_mantissa(x);
    exponent[column][row] = x.exponent();
  }

  // m(x), negated for a minus x, without a branch on the sign.
  static std::int32_t signed_mantissa(const Decimal& x) {
    const std::int32_t minus = -static_cast<std::int32_t>(x.negative());
    return (static_cast<std::int32_t>(x.mantissa()) ^ minus) - minus;
  }
};

// The factor exponent of an inactive row: no product is in range with it.
inline constexpr std::int32_t kInactive = -1024;

// Column K during step K, the factors A(I,K) of the rows. Rows that line 21
// skips (the pivot row, a zero factor, the padding) are not active.
struct StepFactors {
  // One more than the rows, so that a vector may load the odd rows by
  // starting one row on.
  alignas(64) std::uint32_t mantissa[kPaddedRows + 1];
  alignas(64) std::int32_t exponent[kPaddedRows];   // kInactive for a row not updated
  alignas(64) std::uint32_t negative[kPaddedRows];  // all ones for a minus factor
  int rows = 0;                                     // rows 0 to rows - 1 (I = 1 to N) may be active
  int column = 0;  // K - 1, their column in the working form, also the pivot row

  // A(I,K) of an active row.
  [[nodiscard]] Decimal value(int i) const {
    return Decimal::from_parts(negative[i] != 0, mantissa[i],
                               static_cast<std::uint8_t>(exponent[i]));
  }
};

// Row K during step K, after its division: the entries p = A(K,J) that line
// 23 multiplies by, in column order, split for the kernels. A zero entry is
// not listed: its products are zero and leave the column as it is.
struct PivotRow {
  alignas(64) std::int32_t column[Matrix::kColumns];     // J - 1
  alignas(64) std::uint32_t mantissa[Matrix::kColumns];  // m(p)
  alignas(64) std::int32_t exponent[Matrix::kColumns];   // E(p) - kExponentBias
  alignas(64) std::uint32_t negative[Matrix::kColumns];  // all ones for a minus p
  // m(f) x m(p) has fifteen digits exactly where m(f) is below this; such a
  // product is formed with 10 m(p), so that every one rounds at its ninth.
  alignas(64) std::uint32_t fifteen_below[Matrix::kColumns];
  int count = 0;

  // Lists p, which is not zero, for the column j (J - 1), by its parts or as
  // a Decimal. Inline, as it runs for every element of the pivot row.
  void add(int j, bool minus, std::uint32_t m, int e) {
    const int c = count++;
    column[c] = j;
    mantissa[c] = m;
    exponent[c] = e - Decimal::kExponentBias;
    negative[c] = minus ? ~0u : 0u;
  }
  void add(int j, const Decimal& p) { add(j, p.negative(), p.mantissa(), p.exponent()); }
  // Sets fifteen_below, once every entry is listed.
  void finish();
  [[nodiscard]] Decimal value(int c) const {
    return Decimal::from_parts(negative[c] != 0, mantissa[c],
                               static_cast<std::uint8_t>(exponent[c] + Decimal::kExponentBias));
  }
};

// The rows of one column whose update faulted, and among them those where
// the subtraction did (the others: the multiplication).
struct ColumnFaults {
  std::uint64_t rows = 0;
  std::uint64_t subtract = 0;
};

// The scalar kernel: line 23 for the rows in `rows` (bit i for row i + 1) of
// one column, each by multiply_subtract. A row that faults keeps its value.
ColumnFaults update_exactly(std::int32_t* mantissa, std::int32_t* exponent,
                            const StepFactors& factors, std::uint64_t rows, const Decimal& p);

// A fast path of line 23 for one step: every column of `row` in `w`, each
// with the factors, where the result is sure to lie inside the fast path;
// never faults. Row K (factors.column), where it is one of the rows, gets
// the column's entry p itself, line 18's quotient. done[c] gets the rows it
// updated in the column of entry c (bit i for row i + 1); returns the rows
// it updated in every column, so that a step with none left over looks at
// no column again. The active rows it left alone are for update_exactly:
// exponents near the ends of the range, a product that rounds up to 10^8,
// a zero a or result, a result that loses two or more leading digits.
using StepKernel = std::uint64_t (*)(const StepFactors& factors, const PivotRow& row,
                                     WorkingMatrix& w, std::uint64_t* done);

// The scalar kernel's fast path, in the form of the vector kernel: one pass
// down all the rows of each column, a row at a time.
std::uint64_t update_step_scalar(const StepFactors& factors, const PivotRow& row, WorkingMatrix& w,
                                 std::uint64_t* done);

// Line 18 for one pivot: A(K,J) / A(K,K) exactly as divide gives it, by a
// multiplication with the pivot's reciprocal in place of a hardware
// division. Where the quotient might leave the range (an exponent near
// either end), for a zero dividend and for a zero pivot it is divide itself,
// faults included.
// Inline, as it runs for every element of the pivot row.
class PivotDivision {
 public:
  explicit PivotDivision(const Decimal& pivot);

  // A quotient by its parts: m(q) and E(q), and the sign.
  struct Parts {
    std::uint32_t mantissa;
    int exponent;
    bool negative;
  };
  // Whether a dividend of exponent E(a) has a quotient by parts (neither
  // zero nor out of range); else the quotient is divide's.
  [[nodiscard]] bool by_parts(int a_exponent) const {
    // One unsigned comparison for 2 <= e <= kExponentMax; a zero pivot's
    // offset puts every e below it.
    const int e = a_exponent + exponent_offset_;
    return a_exponent != 0 && static_cast<unsigned>(e - 2) <= Decimal::kExponentMax - 2;
  }
  // The quotient of a dividend that by_parts takes, from its sign, m(a) and E(a).
  [[nodiscard]] Parts parts(bool a_negative, std::uint32_t a_mantissa, int a_exponent) const {
    // divide's steps, with one departure: the quotient by the reciprocal, in
    // place of a hardware division per element.
    const decimal_detail::Dividend n =
        decimal_detail::nine_digit_dividend(a_mantissa, pivot_.mantissa());
    const auto q = static_cast<std::uint64_t>((Wide{n.digits} * reciprocal_) >> kReciprocalShift);
    return Parts{decimal_detail::round_quotient(q),
                 a_exponent + exponent_offset_ - static_cast<int>(n.first_zero),
                 a_negative != pivot_.negative()};
  }
  [[nodiscard]] Decimal quotient(const Decimal& a) const {
    if (!by_parts(a.exponent())) return divide(a, pivot_);
    const Parts q = parts(a.negative(), a.mantissa(), a.exponent());
    return Decimal::from_parts(q.negative, q.mantissa, static_cast<std::uint8_t>(q.exponent));
  }

 private:
  __extension__ typedef unsigned __int128 Wide;
  // floor(n / m(pivot)) = (n x R) >> 85 with R = floor(2^85 / m(pivot)) + 1,
  // for every n below 2^57 (m(a) x 10^9 is): R x m(pivot) exceeds 2^85 by at
  // most m(pivot) < 2^27, so the error n x that / 2^85 stays below
  // 1 / m(pivot).
  static constexpr unsigned kReciprocalShift = 85;
  static_assert(std::uint64_t{Decimal::kMantissaEnd} * 1000000000u < std::uint64_t{1} << 57);

  Decimal pivot_;
  std::uint64_t reciprocal_ = 0;
  // E(q) = E(a) + this, before a first quotient digit of 0 takes one off.
  int exponent_offset_ = 0;
};

// Column K's factors for step K, from the working form: the rows 0 to
// rows - 1, the pivot row k - 1 and the zero factors inactive. Returns the
// rows that line 21 does not skip. set_padding first, once per elimination.
void set_padding(StepFactors& f, int rows);
std::uint64_t prepare_factors(StepFactors& f, const WorkingMatrix& w, int rows, int k);

// A vector kernel, kVectorRows rows of a column at a time, for one
// instruction set.
struct VectorKernel {
  const char* name;
  StepKernel step;
};
// The vector kernels built into the program that this processor can run,
// the best first; empty where there is none. The processor is probed once.
std::span<const VectorKernel> vector_kernels();
// The best of them, or null.
StepKernel vector_kernel();

// Lines 10 to 24 with `fast` as line 23's fast path (null: the scalar one).
bool eliminate_by(RunContext& ctx, MainVariables& v, StepKernel fast);

}  // namespace simeq::elimination
