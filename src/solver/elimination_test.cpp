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
#include "testing/decimal_text.h"
#include "testing/memory_console.h"

namespace simeq {
namespace {

using test_support::dec;
using test_support::MemoryConsole;

// What an elimination leaves behind.
struct Outcome {
  std::optional<bool> returned;  // none after a fault
  int fault = 0;
  std::optional<std::uint16_t> line;
  std::uint16_t call_site = 0;
  std::string screen;
  std::unique_ptr<MainVariables> v;
};

std::string show(const Decimal& d) {
  char out[40];
  std::snprintf(out, sizeof out, "%c0.%08u E%d", d.negative() ? '-' : '+', d.mantissa(),
                d.exponent());
  return out;
}

Outcome run(const std::function<bool(RunContext&, MainVariables&)>& eliminate_once,
            const MainVariables& start) {
  Outcome o;
  o.v = std::make_unique<MainVariables>(start);
  MemoryConsole con;
  RunContext ctx(con);
  ctx.debugging = true;
  try {
    o.returned = eliminate_once(ctx, *o.v);
  } catch (const FaultRaised& raised) {
    o.fault = static_cast<int>(raised.fault);
  }
  o.line = ctx.position.line;
  o.call_site = ctx.call_site;
  o.screen = con.output();
  return o;
}

std::vector<UpdateKernel> kernels() {
  std::vector<UpdateKernel> k{UpdateKernel::Scalar};
  if (vector_kernel_available()) k.push_back(UpdateKernel::Vector);
  return k;
}

// Runs the reference and every kernel on `start` and compares. Returns the
// reference outcome, for the tests that pin it down further.
Outcome expect_same_as_reference(const MainVariables& start) {
  Outcome want = run(reference_eliminate, start);
  for (UpdateKernel kernel : kernels()) {
    SCOPED_TRACE(kernel == UpdateKernel::Vector ? "vector kernel" : "scalar kernel");
    const Outcome got =
        run([kernel](RunContext& ctx, MainVariables& v) { return eliminate_with(ctx, v, kernel); },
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
    Matrix& ga = const_cast<Matrix&>(g.A);
    Matrix& wa = const_cast<Matrix&>(w.A);
    int differences = 0;
    for (int c = 0; c < Matrix::kRows * Matrix::kColumns; ++c) {
      if (ga.view().data[c] != wa.view().data[c] && ++differences <= 5) {
        ADD_FAILURE() << "A(" << c % Matrix::kRows + 1 << "," << c / Matrix::kRows + 1
                      << "): " << show(ga.view().data[c]) << ", reference "
                      << show(wa.view().data[c]);
      }
    }
  }
  return want;
}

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
    const int e = Decimal::kExponentBias + 1 + center_ +
                  std::uniform_int_distribution<int>(-spread_, spread_)(rng_);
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

void fill(MainVariables& v, Values& values) {
  for (int j = 1; j <= Matrix::kColumns; ++j)
    for (int i = 1; i <= Matrix::kRows; ++i) cell(v, i, j) = values.next();
}

// A diagonal of 50 to 99.999999: with the other values below 1, no pivot
// is small and the product of the pivots stays in range.
void make_dominant(MainVariables& v, int n) {
  for (int i = 1; i <= n; ++i) {
    const Decimal d = cell(v, i, i);
    cell(v, i, i) =
        Decimal::from_parts(false, d.mantissa() < 50000000 ? d.mantissa() + 50000000 : d.mantissa(),
                            Decimal::kExponentBias + 2);
  }
}

TEST(Elimination, SolvedSystemsOfEverySizeMatchCellByCell) {
  for (int n = 1; n <= 50; ++n) {
    for (int m : {0, 1, 51 - n}) {
      SCOPED_TRACE(testing::Message() << "N = " << n << ", M = " << m);
      auto v = problem(n, m, Decimal{});
      Values values(static_cast<std::uint64_t>(n * 100 + m), 1, 0.05, -2);
      fill(*v, values);
      make_dominant(*v, n);
      const Outcome want = expect_same_as_reference(*v);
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
    const int n = std::uniform_int_distribution<int>(-2, 12)(rng);
    const int m = std::uniform_int_distribution<int>(-3, 4)(rng);
    const int spread = std::uniform_int_distribution<int>(0, 3)(rng) == 0 ? 120 : 20;
    Values values(rng(), spread, round % 5 == 0 ? 0.3 : 0.02);
    const Decimal eps = std::bernoulli_distribution(0.3)(rng) ? dec("-1") : values.next();
    auto v = problem(n, m, abs_value(eps) == eps && round % 7 == 0 ? Decimal{} : eps);
    fill(*v, values);
    if (round % 3 == 0) make_dominant(*v, std::max(n, 1));
    SCOPED_TRACE(testing::Message() << "round " << round << ": N = " << n << ", M = " << m);
    const Outcome want = expect_same_as_reference(*v);
    if (want.fault != 0 && want.line) {
      faults[0] += *want.line == 12;
      faults[1] += *want.line == 18;
      faults[2] += *want.line == 23;
    }
    warnings += want.returned == std::optional<bool>(false);
  }
  // The rounds reach every ending.
  EXPECT_GT(faults[0], 10);
  EXPECT_GT(faults[1], 10);
  EXPECT_GT(faults[2], 10);
  EXPECT_GT(warnings, 10);
}

struct Case {
  int line;
  const char* what;
  int n, m;
  const char* eps;
  std::vector<std::pair<std::pair<int, int>, const char*>> cells;  // on a matrix of 2 and 1
  int fault;  // 0: none; then its line, call site, I and J
  std::uint16_t fault_line, call_site;
  int i, j;
};

TEST(Elimination, EdgesAndFaultsMatchTheReference) {
  const Case cases[] = {
      {__LINE__,
       "N = 0 runs the pivot loop once at K = 1",
       0,
       3,
       "0",
       {{{1, 1}, "2"}, {{1, 2}, "5"}},
       0,
       0,
       0,
       0,
       0},
      {__LINE__,
       "N below 0 and NM far below it",
       -99999999,
       0,
       "0",
       {{{1, 1}, "4"}},
       0,
       0,
       0,
       0,
       0},
      {__LINE__,
       "M = 0 still divides and updates column NM + 1",
       3,
       0,
       "0",
       {{{1, 1}, "4"}, {{2, 2}, "5"}, {{3, 3}, "6"}, {{1, 4}, "7.5"}, {{2, 4}, "-3"}},
       0,
       0,
       0,
       0,
       0},
      {__LINE__,
       "M below 0: each step reaches column K + 1 only",
       5,
       -3,
       "0",
       {{{1, 1}, "3"}, {{2, 2}, "3"}, {{3, 3}, "3"}, {{4, 4}, "3"}, {{5, 5}, "3"}},
       0,
       0,
       0,
       0,
       0},
      {__LINE__,
       "a pivot equal to EPS gives the warning",
       2,
       1,
       "2",
       {{{1, 1}, "-2"}},
       0,
       0,
       0,
       0,
       0},
      {__LINE__,
       "a singular matrix: the second pivot is exactly 0",
       2,
       1,
       "0",
       {{{1, 1}, "1"}, {{1, 2}, "2"}, {{2, 1}, "2"}, {{2, 2}, "4"}},
       0,
       0,
       0,
       0,
       0},
      {__LINE__,
       "a product that underflows leaves the element as it is",
       2,
       1,
       "0",
       {{{1, 1}, "1"}, {{1, 2}, "1.0E-70"}, {{2, 1}, "1.0E-70"}, {{2, 2}, "5"}},
       0,
       0,
       0,
       0,
       0},
      {__LINE__,
       "negative EPS lets a zero pivot reach the division",
       2,
       1,
       "-1",
       {{{1, 1}, "0"}},
       6,
       18,
       0x1805,
       77,
       2},
      {__LINE__,
       "a small pivot makes the division overflow",
       2,
       1,
       "-1",
       {{{1, 1}, "1.0E-100"}, {{1, 3}, "1.0E+30"}},
       5,
       18,
       0x1805,
       77,
       3},
      {__LINE__,
       "the stale column NM + 1 overflows at line 18",
       2,
       0,
       "0",
       {{{1, 1}, "1"}, {{1, 2}, "0"}, {{2, 2}, "0.5"}, {{2, 3}, "9.0E+126"}},
       5,
       18,
       0x1805,
       3,
       3},
      {__LINE__,
       "DETER overflows at line 12",
       3,
       1,
       "0",
       {{{1, 1}, "1.0E+60"}, {{2, 2}, "1.0E+60"}, {{3, 3}, "1.0E+60"}},
       5,
       12,
       0x1203,
       4,
       5},
      {__LINE__,
       "the product of line 23 overflows",
       3,
       1,
       "0",
       {{{1, 2}, "1.0E+120"}, {{2, 1}, "1.0E+20"}},
       5,
       23,
       0x2307,
       2,
       2},
      {__LINE__,
       "the difference of line 23 overflows",
       2,
       1,
       "0",
       {{{1, 1}, "1"}, {{1, 2}, "9.0E+126"}, {{2, 1}, "-1"}, {{2, 2}, "9.0E+126"}},
       5,
       23,
       0x2308,
       2,
       2},
      {__LINE__,
       "the first fault by row: row 2 column 4 before row 3 column 2",
       4,
       1,
       "0",
       {{{1, 1}, "1"},
        {{1, 2}, "1.0E+100"},
        {{1, 3}, "0"},
        {{1, 4}, "1.0E+120"},
        {{2, 1}, "1.0E+20"},
        {{3, 1}, "1.0E+40"}},
       5,
       23,
       0x2307,
       2,
       4},
      {__LINE__,
       "within a row the first column: a subtract before a multiply",
       2,
       3,
       "0",
       {{{1, 1}, "1"},
        {{1, 2}, "5.0E+126"},
        {{1, 3}, "9.0E+126"},
        {{2, 1}, "-1.5"},
        {{2, 2}, "9.0E+126"}},
       5,
       23,
       0x2308,
       2,
       2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "line " << c.line << ": " << c.what);
    auto v = problem(c.n, c.m, dec(c.eps));
    for (int j = 1; j <= Matrix::kColumns; ++j)
      for (int i = 1; i <= Matrix::kRows; ++i) cell(*v, i, j) = Decimal::from_int(i == j ? 2 : 1);
    for (const auto& [where, text] : c.cells) cell(*v, where.first, where.second) = dec(text);
    const Outcome want = expect_same_as_reference(*v);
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
