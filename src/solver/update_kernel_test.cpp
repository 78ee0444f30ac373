// The kernels of line 23 against multiply then subtract, element by element:
// random columns of operands biased to the traps of the arithmetic, and every
// update of eliminations of the kind the workloads hold. A vector lane left
// to the exact path must come out the same as any other; each kernel's fast
// path must also leave almost nothing to it on real data, or it would be
// the exact kernel in disguise. The long sweeps run ten million triples per
// kernel (ctest label `long`).
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "decimal/decimal.h"
#include "runtime/run_fault.h"
#include "solver/elimination.h"
#include "solver/fast_path.h"
#include "solver/update_kernels.h"
#include "testing/operand_source.h"

namespace simeq::elimination {
namespace {

using test_support::OperandSource;

std::string show(const Decimal& d) {
  char out[40];
  std::snprintf(out, sizeof out, "%c0.%08u E%d", d.negative() ? '-' : '+', d.mantissa(),
                d.exponent());
  return out;
}

FusedResult multiply_then_subtract(const Decimal& a, const Decimal& f, const Decimal& p) {
  Decimal product;
  try {
    product = multiply(f, p);
  } catch (const FaultRaised&) {
    return FusedResult{Decimal{}, FusedFault::Multiply};
  }
  try {
    return FusedResult{subtract(a, product)};
  } catch (const FaultRaised&) {
    return FusedResult{Decimal{}, FusedFault::Subtract};
  }
}

// The scalar kernel and every vector kernel this processor can run.
struct Kernel {
  const char* name;
  StepKernel step;
};
std::vector<Kernel> kernels() {
  std::vector<Kernel> k{{"scalar", &update_step_scalar}};
  for (const VectorKernel& v : vector_kernels()) k.push_back({v.name, v.step});
  return k;
}

// Line 23 for one step: columns of rows a(i), each column sharing its p and
// every column the factors f(i), run through a kernel the way the
// elimination runs it, then checked row by row.
class ColumnCheck {
 public:
  struct Row {
    Decimal a, f;
    bool active = true;
  };
  // A further column: its own a(i) and p, with the factors of the first.
  struct Column {
    std::vector<Decimal> a;
    Decimal p;
  };

  // One column. Returns the results, so that an elimination can go on with
  // them.
  std::vector<Decimal> run(const Kernel& kernel, const std::vector<Row>& rows, const Decimal& p) {
    return run(kernel, rows, p, {}).front();
  }

  // The first column from `rows` and p, the others after it.
  std::vector<std::vector<Decimal>> run(const Kernel& kernel, const std::vector<Row>& rows,
                                        const Decimal& p, const std::vector<Column>& more) {
    std::vector<Column> columns{{{}, p}};
    for (const Row& row : rows) columns.front().a.push_back(row.a);
    columns.insert(columns.end(), more.begin(), more.end());
    // The factors are the last column of the working form, taken as the
    // elimination takes them, at the step whose pivot row lies past the
    // rows; an inactive row has a zero factor. The columns updated are the
    // first ones, each listed unless its p is zero.
    constexpr int kFactors = Matrix::kColumns - 1;
    const int n = static_cast<int>(rows.size());
    for (int i = 0; i < kPaddedRows; ++i) {
      const Row row = i < n ? rows[static_cast<std::size_t>(i)] : Row{};
      w_.set(i, kFactors, row.active ? row.f : Decimal{});
      for (std::size_t c = 0; c < columns.size(); ++c)
        w_.set(i, static_cast<int>(c),
               i < n ? columns[c].a[static_cast<std::size_t>(i)] : Decimal{});
    }
    set_padding(factors_, n);
    const std::uint64_t active = prepare_factors(factors_, w_, n, kFactors + 1);
    // As in the elimination, a zero p is not listed (the product is zero),
    // so no fast path sees it; the exact path takes any.
    PivotRow pivot_row;
    for (std::size_t c = 0; c < columns.size(); ++c)
      if (!columns[c].p.is_zero()) pivot_row.add(static_cast<int>(c), columns[c].p);
    pivot_row.finish();
    std::uint64_t done[Matrix::kColumns] = {};
    const std::uint64_t every = kernel.step(factors_, pivot_row, w_, done);
    std::uint64_t want_every = ~std::uint64_t{0};
    for (int e = 0; e < pivot_row.count; ++e) want_every &= done[e];
    if (every != want_every && ++failures_ <= 20)
      ADD_FAILURE() << kernel.name << ": rows updated in every column " << every << ", want "
                    << want_every;

    std::vector<std::vector<Decimal>> out;
    int entry = 0;
    for (std::size_t c = 0; c < columns.size(); ++c) {
      const Decimal& p_c = columns[c].p;
      std::int32_t* const mantissa = w_.mantissa[c];
      std::int32_t* const exponent = w_.exponent[c];
      const std::uint64_t rest = p_c.is_zero() ? 0 : active & ~done[entry++];
      const ColumnFaults faults = update_exactly(mantissa, exponent, factors_, rest, p_c);
      lanes_ += static_cast<std::uint64_t>(std::popcount(active));
      scalar_lanes_ += static_cast<std::uint64_t>(std::popcount(rest));
      out.emplace_back();
      for (std::size_t i = 0; i < rows.size(); ++i) {
        const Row& row = rows[i];
        const Decimal& a = columns[c].a[i];
        const std::int32_t m = mantissa[i];
        // The working form keeps the single zero too.
        if ((m == 0) != (exponent[i] == 0) && ++failures_ <= 20)
          ADD_FAILURE() << kernel.name << ": mantissa " << m << " with exponent " << exponent[i];
        const Decimal got = Decimal::from_parts(m < 0, static_cast<std::uint32_t>(m < 0 ? -m : m),
                                                static_cast<std::uint8_t>(exponent[i]));
        FusedFault got_fault = FusedFault::None;
        if ((faults.rows >> i & 1) != 0)
          got_fault = (faults.subtract >> i & 1) != 0 ? FusedFault::Subtract : FusedFault::Multiply;
        FusedResult want{a};
        if ((active >> i & 1) != 0) want = multiply_then_subtract(a, row.f, p_c);
        if (want.fault != FusedFault::None) want.value = a;  // a faulting row keeps its value
        if ((got != want.value || got_fault != want.fault) && ++failures_ <= 20) {
          ADD_FAILURE() << kernel.name << ": column " << c << ": " << show(a) << " - "
                        << show(row.f) << " x " << show(p_c) << (row.active ? "" : " (inactive)")
                        << ": got " << show(got) << " fault " << static_cast<int>(got_fault)
                        << ", want " << show(want.value) << " fault "
                        << static_cast<int>(want.fault);
        }
        out.back().push_back(got);
      }
    }
    return out;
  }

  std::uint64_t lanes() const { return lanes_; }
  std::uint64_t scalar_lanes() const { return scalar_lanes_; }

 private:
  StepFactors factors_;
  WorkingMatrix w_;
  std::uint64_t lanes_ = 0;
  std::uint64_t scalar_lanes_ = 0;
  int failures_ = 0;
};

// Columns of 1 to 50 rows: half of them of the sizes an elimination meets,
// the rest biased to every trap; now and then a row is inactive. Up to 16
// rows, 1 to 7 columns in a step, now and then one with a zero p, so that
// the kernels that put two columns to a vector meet any pairing.
void sweep(const Kernel& kernel, std::uint64_t seed, long triples) {
  OperandSource source(seed);
  ColumnCheck check;
  long done = 0;
  std::vector<ColumnCheck::Row> rows;
  std::vector<ColumnCheck::Column> more;
  while (done < triples) {
    const bool mid = source.below(2) == 0;
    const Decimal p = mid ? source.mid() : source.any();
    const int n = source.below(4) == 0 ? 1 + static_cast<int>(source.below(50)) : 50;
    const auto triple = [&](const Decimal& p_c) {
      return mid && source.below(5) != 0 ? OperandSource::Triple{source.mid(), source.mid(), p_c}
                                         : source.triple_with(p_c);
    };
    rows.clear();
    for (int i = 0; i < n; ++i) {
      const OperandSource::Triple t = triple(p);
      rows.push_back({t.a, t.f, source.below(16) != 0});
    }
    more.clear();
    const int columns = n <= 16 ? 1 + static_cast<int>(source.below(7)) : 1;
    for (int c = 1; c < columns; ++c) {
      const Decimal p_c = source.below(8) == 0 ? Decimal{} : mid ? source.mid() : source.any();
      more.push_back({{}, p_c});
      for (int i = 0; i < n; ++i) more.back().a.push_back(triple(p_c).a);
    }
    check.run(kernel, rows, p, more);
    done += n * columns;
  }
}

// Every vector kernel built that this processor can run is offered, so that
// each is tested here, not only the best.
TEST(UpdateKernels, EveryRunnableVectorKernelIsOffered) {
  std::vector<std::string> want;
#if defined(SIMEQ_VECTOR_KERNELS) && (defined(__x86_64__) || defined(__i386__))
  if (__builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512vl") &&
      __builtin_cpu_supports("avx512dq") && __builtin_cpu_supports("avx512bw"))
    want.push_back("AVX3");
  if (__builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma") &&
      __builtin_cpu_supports("bmi2"))
    want.push_back("AVX2");
#endif
  std::vector<std::string> got;
  for (const VectorKernel& v : vector_kernels()) got.push_back(v.name);
  EXPECT_EQ(got, want);
  EXPECT_EQ(vector_kernel(), got.empty() ? nullptr : vector_kernels().front().step);
}

TEST(UpdateKernels, MatchMultiplyThenSubtract) {
  for (const Kernel& kernel : kernels()) {
    SCOPED_TRACE(kernel.name);
    sweep(kernel, 5, 300000);
  }
}

// With p = 1 or -1 the product is f itself, so a and the product can be put
// at the very ends of the exponent range: sums that carry past 255,
// differences that cancel below 1, and their neighbours that still fit.
TEST(UpdateKernels, ExponentEdges) {
  OperandSource source(8);
  for (const Kernel& kernel : kernels()) {
    SCOPED_TRACE(kernel.name);
    ColumnCheck check;
    for (int e : {1, 2, 3, 253, 254, 255}) {
      for (const char* p : {"+", "-"}) {
        std::vector<ColumnCheck::Row> rows;
        for (int i = 0; i < 50; ++i) {
          const std::uint32_t m = source.mantissa();
          const bool negative = source.below(2) == 0;
          const auto near = static_cast<std::uint32_t>(std::clamp<std::int64_t>(
              std::int64_t{m} + static_cast<std::int64_t>(source.below(10000001)) - 5000000,
              OperandSource::kMin, OperandSource::kMax));
          const int ea = std::clamp(e + static_cast<int>(source.below(3)) - 1, 1, 255);
          rows.push_back(
              {Decimal::from_parts(source.below(2) == 0, near, static_cast<std::uint8_t>(ea)),
               Decimal::from_parts(negative, m, static_cast<std::uint8_t>(e))});
        }
        check.run(
            kernel, rows,
            Decimal::from_parts(*p == '-', Decimal::kMantissaMin, Decimal::kExponentBias + 1));
      }
    }
  }
}

// Products on their rounding edge and next to it: m(p) with many factors 2
// and 5 make m(f) x m(p) end in exactly 5 x 10^7 or 0 below its eighth digit
// for many m(f), and m(f) one either side of such a one lands just off it.
TEST(UpdateKernels, ProductsOnTheRoundingEdge) {
  OperandSource source(12);
  constexpr std::uint32_t kP[] = {10000000, 12500000, 15625000, 20000000, 25000000, 31250000,
                                  40000000, 50000000, 62500000, 78125000, 80000000, 97656250};
  for (const Kernel& kernel : kernels()) {
    SCOPED_TRACE(kernel.name);
    ColumnCheck check;
    for (const std::uint32_t pm : kP) {
      for (int round = 0; round < 200; ++round) {
        const Decimal p = Decimal::from_parts(source.below(2) == 0, pm,
                                              static_cast<std::uint8_t>(120 + source.below(16)));
        std::vector<ColumnCheck::Row> rows;
        for (int i = 0; i < 50; ++i) {
          // A multiple of 2^k 5^j near a random m(f), then one off it.
          const std::uint32_t step = std::uint32_t{1} << source.below(8);
          std::uint32_t fm = source.mantissa() / step * step + (source.below(3) - 1u);
          fm = std::clamp(fm, OperandSource::kMin, OperandSource::kMax);
          const Decimal f = Decimal::from_parts(source.below(2) == 0, fm,
                                                static_cast<std::uint8_t>(120 + source.below(16)));
          rows.push_back({source.mid(), f});
        }
        check.run(kernel, rows, p);
      }
    }
  }
}

TEST(UpdateKernelsLong, TenMillionTriplesEach) {
  for (const Kernel& kernel : kernels()) {
    SCOPED_TRACE(kernel.name);
    sweep(kernel, 6, 10000000);
  }
}

// The bound below which m(f) x m(p) has fifteen digits (PivotRow), and the
// multiplier that rounds the product (fast_path::by_unit), for every m(p).
TEST(UpdateKernelsLong, ProductBoundsForEveryMantissa) {
  using fast_path::Wide;
  PivotRow row;
  long wrong = 0;
  for (std::uint32_t pm = Decimal::kMantissaMin; pm < Decimal::kMantissaEnd; ++pm) {
    row.count = 0;
    row.add(0, Decimal::from_parts(false, pm, Decimal::kExponentBias));
    row.finish();
    const std::uint64_t want = (1000000000000000u + pm - 1) / pm;  // ceil(10^15 / pm)
    if (row.fifteen_below[0] != want && ++wrong <= 20)
      ADD_FAILURE() << pm << ": " << row.fifteen_below[0] << ", want " << want;
    // floor(pm x 2^64 / 10^8) + 1 by the 128-bit division.
    const auto by_unit = static_cast<std::uint64_t>((Wide{pm} << 64) / 100000000u) + 1;
    if (fast_path::by_unit(pm) != by_unit && ++wrong <= 20)
      ADD_FAILURE() << pm << ": by_unit " << fast_path::by_unit(pm) << ", want " << by_unit;
  }
}

// Line 18's division by one pivot against divide, faults included: pairs
// biased to the traps (first quotient digit 0, exponents at both ends, zero
// operands) and the rounding edges of the quotient.
TEST(UpdateKernels, PivotDivisionMatchesDivide) {
  OperandSource source(9);
  const auto outcome = [](auto&& divide_once) {
    try {
      const Decimal q = divide_once();
      return show(q);
    } catch (const FaultRaised& raised) {
      return "fault " + std::to_string(static_cast<int>(raised.fault));
    }
  };
  int failures = 0;
  for (int round = 0; round < 20000; ++round) {
    const Decimal pivot = source.below(8) == 0 ? Decimal{} : source.any();
    const PivotDivision division(pivot);
    for (int i = 0; i < 50; ++i) {
      const Decimal a = source.below(2) == 0 ? source.partner(pivot) : source.any();
      const std::string want = outcome([&] { return divide(a, pivot); });
      const std::string got = outcome([&] { return division.quotient(a); });
      if (got != want && ++failures <= 20)
        ADD_FAILURE() << show(a) << " / " << show(pivot) << ": got " << got << ", want " << want;
    }
  }
}

// Problems as the workload generator writes them: strictly diagonally
// dominant, diagonal magnitudes 20 to 100, other values 0.001 to 1000, each
// of 1 to 8 significant digits.
class Workload {
 public:
  explicit Workload(std::uint64_t seed) : rng_(seed) {}

  // A value of 1 to 8 digits, magnitude in [0.001, bound).
  Decimal value(double bound, int first_place, int last_place) {
    for (;;) {
      const int digits = std::uniform_int_distribution<int>(1, 8)(rng_);
      std::uint32_t m = std::uniform_int_distribution<std::uint32_t>(1, 9)(rng_);
      for (int k = 1; k < 8; ++k)
        m = m * 10 + (k < digits ? std::uniform_int_distribution<std::uint32_t>(0, 9)(rng_) : 0);
      const int place = std::uniform_int_distribution<int>(first_place, last_place)(rng_);
      const double size = m / 1e8 * std::pow(10.0, place);
      if (size < 0.001 || size >= bound) continue;
      return Decimal::from_parts(std::bernoulli_distribution(0.5)(rng_), m,
                                 static_cast<std::uint8_t>(Decimal::kExponentBias + place));
    }
  }

  // Magnitude 20 to 100.
  Decimal diagonal() {
    for (;;) {
      const Decimal d = value(100, 2, 2);
      if (d.mantissa() >= 20000000u) return d;
    }
  }

  // A by rows: n rows of n + m values.
  std::vector<std::vector<Decimal>> problem(int n, int m) {
    std::vector<std::vector<Decimal>> a(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
      const Decimal d = diagonal();
      const double size = d.mantissa() / 1e6;
      const double bound = n > 1 ? std::min(999.0, 0.9 * size / (n - 1)) : 999.0;
      for (int j = 0; j < n + m; ++j)
        a[static_cast<std::size_t>(i)].push_back(j == i ? d : value(j < n ? bound : 1000.0, -2, 3));
    }
    return a;
  }

 private:
  std::mt19937_64 rng_;
};

// Every update of real eliminations through each kernel, a step at a time
// as the elimination runs them; the matrix goes on with the checked values.
TEST(UpdateKernels, EveryUpdateOfWorkloads) {
  struct Shape {
    int n, m, count;
  };
  for (const Kernel& kernel : kernels()) {
    SCOPED_TRACE(kernel.name);
    Workload workload(17);
    ColumnCheck check;
    for (const Shape shape : {Shape{50, 1, 6}, Shape{5, 1, 200}, Shape{20, 3, 20}}) {
      for (int round = 0; round < shape.count; ++round) {
        auto a = workload.problem(shape.n, shape.m);
        const int nm = shape.n + shape.m;
        for (int k = 0; k < shape.n; ++k) {
          const Decimal pivot = a[static_cast<std::size_t>(k)][static_cast<std::size_t>(k)];
          for (int j = k + 1; j < nm; ++j) {
            Decimal& x = a[static_cast<std::size_t>(k)][static_cast<std::size_t>(j)];
            x = divide(x, pivot);
          }
          // The columns K + 1 to NM, all in one step.
          const auto column = [&](int j) {
            ColumnCheck::Column c{{}, a[static_cast<std::size_t>(k)][static_cast<std::size_t>(j)]};
            for (int i = 0; i < shape.n; ++i)
              c.a.push_back(a[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)]);
            return c;
          };
          const ColumnCheck::Column first = column(k + 1);
          std::vector<ColumnCheck::Row> rows;
          for (int i = 0; i < shape.n; ++i)
            rows.push_back({first.a[static_cast<std::size_t>(i)],
                            a[static_cast<std::size_t>(i)][static_cast<std::size_t>(k)], i != k});
          std::vector<ColumnCheck::Column> more;
          for (int j = k + 2; j < nm; ++j) more.push_back(column(j));
          const std::vector<std::vector<Decimal>> out = check.run(kernel, rows, first.p, more);
          for (int j = k + 1; j < nm; ++j)
            for (int i = 0; i < shape.n; ++i)
              a[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)] =
                  out[static_cast<std::size_t>(j - k - 1)][static_cast<std::size_t>(i)];
          for (int i = 0; i < shape.n; ++i)
            if (i != k) a[static_cast<std::size_t>(i)][static_cast<std::size_t>(k)] = Decimal{};
        }
      }
    }
    // Both fast paths leave almost nothing to the exact one.
    EXPECT_LT(static_cast<double>(check.scalar_lanes()), 0.001 * static_cast<double>(check.lanes()))
        << check.scalar_lanes() << " of " << check.lanes() << " lanes left to the exact path";
  }
}

}  // namespace
}  // namespace simeq::elimination
