// The fast elimination against the statement-by-statement one, cell by cell:
// DETER, the loop variables, the warning, the fault with its line and call
// site, and every element of A (the stale ones included, which a later
// problem may still reach). Run with each kernel this machine has.
#include "solver/elimination.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "decimal/decimal.h"
#include "runtime/run_fault.h"
#include "solver/reference_elimination.h"
#include "solver/update_kernels.h"
#include "testing/decimal_text.h"
#include "testing/memory_console.h"

namespace simeq {
namespace {

using test_support::dec;
using test_support::MemoryConsole;

// What an elimination leaves behind.
struct Outcome {
  std::optional<bool> returned;  // none after a fault
  // The numeric value of the RunFault that was raised; 0 stands for a run that ended without one.
  int fault = 0;
  std::optional<std::uint16_t> line;
  std::uint16_t call_site = 0;
  std::string screen;
  std::unique_ptr<MainVariables> v;
};

// Sign, mantissa padded to eight digits and exponent as text, so that a failed comparison prints
// both numbers in full. The longest possible text is well under the 40 bytes of the buffer.
std::string show(const Decimal& d) {
  char out[40];
  std::snprintf(out, sizeof out, "%c0.%08u E%d", d.negative() ? '-' : '+', d.mantissa(),
                d.exponent());
  return out;
}

Outcome run(const std::function<bool(RunContext&, MainVariables&)>& eliminate_once,
            const MainVariables& start) {
  Outcome o;
  // The elimination overwrites A and the loop variables, so it works on a copy: `start` has to
  // stay as it was for the next kernel. When a fault is thrown, the copy keeps the values the
  // variables had at that moment.
  o.v = std::make_unique<MainVariables>(start);
  MemoryConsole con;
  RunContext ctx(con);
  ctx.debugging = true;
  try {
    // A throw skips this assignment and leaves `returned` empty, which keeps three endings apart:
    // true for a finished elimination, false for the small pivot warning, empty for a fault.
    o.returned = eliminate_once(ctx, *o.v);
  } catch (const FaultRaised& raised) {
    o.fault = static_cast<int>(raised.fault);
  }
  // Read after the try block, so that the position is recorded for a run that faulted as well as
  // for one that returned.
  o.line = ctx.position.line;
  o.call_site = ctx.call_site;
  o.screen = con.output();
  return o;
}

// The scalar kernel (null) and every vector kernel this processor can run.
std::vector<elimination::VectorKernel> kernels() {
  // eliminate_by puts update_step_scalar in place of a null step, so this entry runs the scalar
  // kernel on every machine, even where the list of vector kernels is empty.
  std::vector<elimination::VectorKernel> k{{"scalar", nullptr}};
  for (const elimination::VectorKernel& v : elimination::vector_kernels()) k.push_back(v);
  return k;
}

// Runs the reference and every kernel on `start` and compares. Returns the
// reference outcome, for the tests that pin it down further.
Outcome expect_same_as_reference(const MainVariables& start) {
  Outcome want = run(reference_eliminate, start);
  for (const elimination::VectorKernel& kernel : kernels()) {
    SCOPED_TRACE(kernel.name);
    // eliminate_by takes the step itself. eliminate_with would reach just the one kernel that
    // vector_kernel() picks and leave the others in the list untested.
    const Outcome got =
        run([kernel](RunContext& ctx,
                     MainVariables& v) { return elimination::eliminate_by(ctx, v, kernel.step); },
            start);
    EXPECT_EQ(got.returned, want.returned);
    EXPECT_EQ(got.fault, want.fault);
    EXPECT_EQ(got.line, want.line);
    EXPECT_EQ(got.call_site, want.call_site) << std::hex << got.call_site;
    EXPECT_EQ(got.screen, want.screen);
    const MainVariables& g = *got.v;
    const MainVariables& w = *want.v;
    EXPECT_EQ(show(g.DETER), show(w.DETER));
    EXPECT_EQ(show(g.I), show(w.I));
    EXPECT_EQ(show(g.J), show(w.J));
    EXPECT_EQ(show(g.K), show(w.K));
    EXPECT_EQ(show(g.KP1), show(w.KP1));
    // After a fault the program ends and A is never shown again.
    if (want.fault != 0) continue;
    // The cast is there to call view() through a const reference. The objects were created
    // non-const by run(), and the cells are only read here.
    Matrix& ga = const_cast<Matrix&>(g.A);
    Matrix& wa = const_cast<Matrix&>(w.A);
    int differences = 0;
    // Runs over the whole storage of 50 by 51 cells, not just the N rows and NM columns of the
    // problem, so a kernel that writes outside its part is caught. Storage goes column by column:
    // c = 52 is reported as A(3,2).
    for (int c = 0; c < Matrix::kRows * Matrix::kColumns; ++c) {
      // The counter steps only on a difference, and after five reports the rest are passed over,
      // so that one wrong step does not print thousands of cells.
      if (ga.view().data[c] != wa.view().data[c] && ++differences <= 5) {
        ADD_FAILURE() << "A(" << c % Matrix::kRows + 1 << "," << c / Matrix::kRows + 1
                      << "): " << show(ga.view().data[c]) << ", reference "
                      << show(wa.view().data[c]);
      }
    }
  }
  return want;
}

// Subscripts count from 1 and columns lie one after another: A(2,3) is element 1 + 2 x 50 = 101.
// Nothing is checked, so i must be 1 to 50 and j 1 to 51.
Decimal& cell(MainVariables& v, int i, int j) {
  return v.A.view().data[(i - 1) + (j - 1) * Matrix::kRows];
}

// A problem of N equations and M vectors; the loop variables hold values
// that show whether the elimination set them.
std::unique_ptr<MainVariables> problem(int n, int m, const Decimal& eps) {
  auto v = std::make_unique<MainVariables>();
  v->N = Decimal::from_int(n);
  v->M = Decimal::from_int(m);
  v->NM = add_integer(v->N, v->M);
  v->EPS = eps;
  v->I = v->J = v->K = v->KP1 = Decimal::from_int(77);
  return v;
}

// Values of up to eight digits whose exponents spread over `spread` places
// around 10^center, each zero with probability `zeros`.
class Values {
 public:
  Values(std::uint64_t seed, int spread, double zeros, int center = 0)
      : rng_(seed), spread_(spread), zeros_(zeros), center_(center) {}
  Decimal next() {
    if (std::uniform_real_distribution<>(0, 1)(rng_) < zeros_) return Decimal{};
    const auto m = std::uniform_int_distribution<std::uint32_t>(10000000u, 99999999u)(rng_);
    // An exponent of the bias plus 1 gives values from 1 up to 10. With center -2 and spread 1 the
    // values run from 0.001 to just below 1.
    const int e = Decimal::kExponentBias + 1 + center_ +
                  std::uniform_int_distribution<int>(-spread_, spread_)(rng_);
    // The clamp keeps a wide spread from wrapping in the eight-bit exponent, and its lower end of
    // 1 keeps the value from having the exponent 0 that marks a zero.
    return Decimal::from_parts(std::bernoulli_distribution(0.5)(rng_), m,
                               static_cast<std::uint8_t>(std::clamp(e, 1, 255)));
  }
  std::mt19937_64& rng() { return rng_; }

 private:
  std::mt19937_64 rng_;
  int spread_;
  double zeros_;
  int center_;
};

// Fills all of A, also past N and NM, so that the stale cells hold distinctive values and not
// zeros that would hide a stray read or write.
void fill(MainVariables& v, Values& values) {
  for (int j = 1; j <= Matrix::kColumns; ++j)
    for (int i = 1; i <= Matrix::kRows; ++i) cell(v, i, j) = values.next();
}

// A diagonal of 50 to 99.999999: with the other values below 1, no pivot
// is small and the product of the pivots stays in range.
void make_dominant(MainVariables& v, int n) {
  for (int i = 1; i <= n; ++i) {
    // The sign is dropped and the leading digit raised to at least 5: a mantissa of 12345678
    // becomes 62345678, which is 62.345678. A zero has mantissa 0 and becomes 50.
    const Decimal d = cell(v, i, i);
    cell(v, i, i) =
        Decimal::from_parts(false, d.mantissa() < 50000000 ? d.mantissa() + 50000000 : d.mantissa(),
                            Decimal::kExponentBias + 2);
  }
}

TEST(Elimination, SolvedSystemsOfEverySizeMatchCellByCell) {
  for (int n = 1; n <= 50; ++n) {
    // No vectors, one vector, and as many as fit, since N + M may reach 51. With M = 0 the
    // elimination still works on column N + 1, which lies past NM.
    for (int m : {0, 1, 51 - n}) {
      SCOPED_TRACE(testing::Message() << "N = " << n << ", M = " << m);
      auto v = problem(n, m, Decimal{});
      // M stays below 100, so each pair of N and M has its own seed, and a failure can be
      // repeated.
      Values values(static_cast<std::uint64_t>(n * 100 + m), 1, 0.05, -2);
      fill(*v, values);
      make_dominant(*v, n);
      const Outcome want = expect_same_as_reference(*v);
      // Agreement alone would also hold if both sides stopped at the warning; this makes sure that
      // the system was really eliminated to the end.
      EXPECT_EQ(want.returned, std::optional<bool>(true));
    }
  }
}

// Random matrices of every kind of value: most end in a warning or a fault
// somewhere, at every line that can fault, with every kernel.
TEST(Elimination, RandomProblemsEndAlikeWhereverTheyEnd) {
  std::mt19937_64 rng(99);
  int faults[3] = {};  // at lines 12, 18 and 23
  int warnings = 0;
  for (int round = 0; round < 3000; ++round) {
    // N and M go below zero on purpose: an N below 1 still runs one step on row 1, and a small NM
    // leaves each step with column K + 1 alone.
    const int n = std::uniform_int_distribution<int>(-2, 12)(rng);
    const int m = std::uniform_int_distribution<int>(-3, 4)(rng);
    const int spread = std::uniform_int_distribution<int>(0, 3)(rng) == 0 ? 120 : 20;
    Values values(rng(), spread, round % 5 == 0 ? 0.3 : 0.02);
    const Decimal eps = std::bernoulli_distribution(0.3)(rng) ? dec("-1") : values.next();
    // Comparing EPS with its magnitude picks the values that are not negative; in every seventh
    // round these become zero, while a negative EPS stays.
    auto v = problem(n, m, abs_value(eps) == eps && round % 7 == 0 ? Decimal{} : eps);
    fill(*v, values);
    // At least one diagonal element is raised, because the first step runs even when N is 0 or
    // less.
    if (round % 3 == 0) make_dominant(*v, std::max(n, 1));
    SCOPED_TRACE(testing::Message() << "round " << round << ": N = " << n << ", M = " << m);
    const Outcome want = expect_same_as_reference(*v);
    if (want.fault != 0 && want.line) {
      faults[0] += *want.line == 12;
      faults[1] += *want.line == 18;
      faults[2] += *want.line == 23;
    }
    // An empty result, left by a fault, is not equal to false, so faults are not counted as
    // warnings.
    warnings += want.returned == std::optional<bool>(false);
  }
  // The rounds reach every ending.
  EXPECT_GT(faults[0], 10);
  EXPECT_GT(faults[1], 10);
  EXPECT_GT(faults[2], 10);
  EXPECT_GT(warnings, 10);
}

struct Case {
  // The source line of the table entry, shown in the trace so that a failure leads to its case.
  int line;
  const char* what;
  int n, m;
  const char* eps;
  std::vector<std::pair<std::pair<int, int>, const char*>> cells;  // on a matrix of 2 and 1
  int fault = 0;  // none; else the fault, with its line, call site, I and J
  std::uint16_t fault_line = 0, call_site = 0;
  int i = 0, j = 0;
};

TEST(Elimination, EdgesAndFaultsMatchTheReference) {
  const Case cases[] = {
      {.line = __LINE__,
       .what = "N = 0 runs the pivot loop once at K = 1",
       .n = 0,
       .m = 3,
       .eps = "0",
       .cells = {{{1, 1}, "2"}, {{1, 2}, "5"}}},
      {.line = __LINE__,
       .what = "N below 0 and NM far below it",
       .n = -99999999,
       .m = 0,
       .eps = "0",
       .cells = {{{1, 1}, "4"}}},
      {.line = __LINE__,
       .what = "M = 0 still divides and updates column NM + 1",
       .n = 3,
       .m = 0,
       .eps = "0",
       .cells = {{{1, 1}, "4"}, {{2, 2}, "5"}, {{3, 3}, "6"}, {{1, 4}, "7.5"}, {{2, 4}, "-3"}}},
      {.line = __LINE__,
       .what = "M below 0: each step reaches column K + 1 only",
       .n = 5,
       .m = -3,
       .eps = "0",
       .cells = {{{1, 1}, "3"}, {{2, 2}, "3"}, {{3, 3}, "3"}, {{4, 4}, "3"}, {{5, 5}, "3"}}},
      {.line = __LINE__,
       .what = "a pivot equal to EPS gives the warning",
       .n = 2,
       .m = 1,
       .eps = "2",
       .cells = {{{1, 1}, "-2"}}},
      {.line = __LINE__,
       .what = "a singular matrix: the second pivot is exactly 0",
       .n = 2,
       .m = 1,
       .eps = "0",
       .cells = {{{1, 1}, "1"}, {{1, 2}, "2"}, {{2, 1}, "2"}, {{2, 2}, "4"}}},
      {.line = __LINE__,
       .what = "a product that underflows leaves the element as it is",
       .n = 2,
       .m = 1,
       .eps = "0",
       .cells = {{{1, 1}, "1"}, {{1, 2}, "1.0E-70"}, {{2, 1}, "1.0E-70"}, {{2, 2}, "5"}}},
      {.line = __LINE__,
       .what = "negative EPS lets a zero pivot reach the division",
       .n = 2,
       .m = 1,
       .eps = "-1",
       .cells = {{{1, 1}, "0"}},
       .fault = 6,
       .fault_line = 18,
       .call_site = 0x1805,
       .i = 77,
       .j = 2},
      {.line = __LINE__,
       .what = "a small pivot makes the division overflow",
       .n = 2,
       .m = 1,
       .eps = "-1",
       .cells = {{{1, 1}, "1.0E-100"}, {{1, 3}, "1.0E+30"}},
       .fault = 5,
       .fault_line = 18,
       .call_site = 0x1805,
       .i = 77,
       .j = 3},
      {.line = __LINE__,
       .what = "the stale column NM + 1 overflows at line 18",
       .n = 2,
       .m = 0,
       .eps = "0",
       .cells = {{{1, 1}, "1"}, {{1, 2}, "0"}, {{2, 2}, "0.5"}, {{2, 3}, "9.0E+126"}},
       .fault = 5,
       .fault_line = 18,
       .call_site = 0x1805,
       .i = 3,
       .j = 3},
      {.line = __LINE__,
       .what = "DETER overflows at line 12",
       .n = 3,
       .m = 1,
       .eps = "0",
       .cells = {{{1, 1}, "1.0E+60"}, {{2, 2}, "1.0E+60"}, {{3, 3}, "1.0E+60"}},
       .fault = 5,
       .fault_line = 12,
       .call_site = 0x1203,
       .i = 4,
       .j = 5},
      {.line = __LINE__,
       .what = "the product of line 23 overflows",
       .n = 3,
       .m = 1,
       .eps = "0",
       .cells = {{{1, 2}, "1.0E+120"}, {{2, 1}, "1.0E+20"}},
       .fault = 5,
       .fault_line = 23,
       .call_site = 0x2307,
       .i = 2,
       .j = 2},
      {.line = __LINE__,
       .what = "the difference of line 23 overflows",
       .n = 2,
       .m = 1,
       .eps = "0",
       .cells = {{{1, 1}, "1"}, {{1, 2}, "9.0E+126"}, {{2, 1}, "-1"}, {{2, 2}, "9.0E+126"}},
       .fault = 5,
       .fault_line = 23,
       .call_site = 0x2308,
       .i = 2,
       .j = 2},
      {.line = __LINE__,
       .what = "the first fault by row: row 2 column 4 before row 3 column 2",
       .n = 4,
       .m = 1,
       .eps = "0",
       .cells = {{{1, 1}, "1"},
                 {{1, 2}, "1.0E+100"},
                 {{1, 3}, "0"},
                 {{1, 4}, "1.0E+120"},
                 {{2, 1}, "1.0E+20"},
                 {{3, 1}, "1.0E+40"}},
       .fault = 5,
       .fault_line = 23,
       .call_site = 0x2307,
       .i = 2,
       .j = 4},
      {.line = __LINE__,
       .what = "within a row the first column: a subtract before a multiply",
       .n = 2,
       .m = 3,
       .eps = "0",
       .cells = {{{1, 1}, "1"},
                 {{1, 2}, "5.0E+126"},
                 {{1, 3}, "9.0E+126"},
                 {{2, 1}, "-1.5"},
                 {{2, 2}, "9.0E+126"}},
       .fault = 5,
       .fault_line = 23,
       .call_site = 0x2308,
       .i = 2,
       .j = 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "line " << c.line << ": " << c.what);
    auto v = problem(c.n, c.m, dec(c.eps));
    for (int j = 1; j <= Matrix::kColumns; ++j)
      for (int i = 1; i <= Matrix::kRows; ++i) cell(*v, i, j) = Decimal::from_int(i == j ? 2 : 1);
    // Laid over the background after it is complete, so the cells a case names win, including
    // those outside its N and NM.
    for (const auto& [where, text] : c.cells) cell(*v, where.first, where.second) = dec(text);
    const Outcome want = expect_same_as_reference(*v);
    // Checks the reference against numbers written out in the table, so that an error shared by
    // the reference and the kernels does not pass as agreement.
    EXPECT_EQ(want.fault, c.fault);
    if (c.fault != 0) {
      EXPECT_EQ(want.line, std::optional<std::uint16_t>(c.fault_line));
      EXPECT_EQ(want.call_site, c.call_site);
      EXPECT_EQ(show(want.v->I), show(Decimal::from_int(c.i)));
      EXPECT_EQ(show(want.v->J), show(Decimal::from_int(c.j)));
    }
  }
}

}  // namespace
}  // namespace simeq
