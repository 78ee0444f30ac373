// The elimination of a 50 x 50 system with one right-hand side: the solver's
// own `eliminate` on Decimal (the loops of the main program with their
// subscript conversions and Decimal loop variables, on a run context whose
// memory console is never written), beside the same Gauss-Jordan loop on
// double with machine-integer loops, in the same run. The matrix has values of
// up to eight digits and is diagonally dominant, so no pivot is small. A third
// benchmark runs one whole such problem through MAIN on a memory console:
// typing, scanning, echo, elimination and report.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>

#include "runtime/fault_report.h"
#include "solver/elimination.h"
#include "solver/main_program.h"
#include "solver/reference_elimination.h"
#include "solver/update_kernels.h"
#include "solver_bench_problem.h"
#include "testing/memory_console.h"

namespace bench {

const ProblemUnits& problem_units() {
  static const ProblemUnits p = [] {
    ProblemUnits q{};
    const auto at = [&q](int i, int j) -> std::int64_t& {
      return q[static_cast<std::size_t>((i - 1) + (j - 1) * kEquations)];
    };
    std::mt19937 rng(2024);
    std::uniform_int_distribution<std::int64_t> off(-99999999, 99999999);
    std::uniform_int_distribution<std::int64_t> diag(60000000, 99999999);
    for (int i = 1; i <= kEquations; ++i) {
      for (int j = 1; j <= kEquations + 1; ++j) at(i, j) = off(rng);
      at(i, i) = diag(rng) * 100;
    }
    return q;
  }();
  return p;
}

void count_updates(void* state) {
  auto& s = *static_cast<benchmark::State*>(state);
  s.counters["ns_per_update"] =
      benchmark::Counter(static_cast<double>(s.iterations()) * kUpdates * 1e-9,
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

}  // namespace bench

namespace {

using bench::count_updates;
using simeq::Decimal;
using simeq::Matrix;

constexpr int kN = bench::kEquations;
constexpr int kNM = kN + 1;

struct Problem {
  const bench::ProblemUnits& units = bench::problem_units();
  std::int64_t at(int i, int j) const {
    return units[static_cast<std::size_t>((i - 1) + (j - 1) * kN)];
  }
};

Problem problem() {
  return Problem{};
}

Decimal to_decimal(std::int64_t units) {
  if (units == 0) return Decimal{};
  std::uint64_t m = static_cast<std::uint64_t>(units < 0 ? -units : units);
  int e = Decimal::kExponentBias;  // value = m x 10^(e - kMantissaBias) once m has eight digits
  while (m >= 100000000u) m /= 10, ++e;  // only zeros are dropped
  while (m < 10000000u) m *= 10, --e;
  return Decimal::from_parts(units < 0, static_cast<std::uint32_t>(m),
                             static_cast<std::uint8_t>(e));
}

std::string typed_value(std::int64_t units) {
  const std::int64_t u = units < 0 ? -units : units;
  std::string s = units < 0 ? "-" : "";
  s.append(std::to_string(u / 100000000));
  s.push_back('.');
  s.append(std::to_string(100000000 + u % 100000000), 1);
  return s;
}

// The problem in A of a MainVariables, kept off the stack (20 KB each).
const simeq::MainVariables& decimal_problem() {
  static const simeq::MainVariables* v = [] {
    static simeq::MainVariables p;
    simeq::test_support::MemoryConsole con;
    simeq::RunContext ctx(con);
    const Problem q = problem();
    for (int i = 1; i <= kN; ++i)
      for (int j = 1; j <= kNM; ++j)
        p.A.element(ctx, simeq::CallSite::ReadRow, Decimal::from_int(i), Decimal::from_int(j)) =
            to_decimal(q.at(i, j));
    p.N = Decimal::from_int(kN);
    p.M = Decimal::from_int(1);
    p.NM = Decimal::from_int(kNM);
    p.EPS = Decimal{};
    return &p;
  }();
  return *v;
}

template <typename Eliminate>
void decimal_elimination(benchmark::State& state, Eliminate eliminate) {
  simeq::test_support::MemoryConsole con;
  simeq::RunContext ctx(con);
  static simeq::MainVariables v;
  for (auto _ : state) {
    v.A = decimal_problem().A;
    v.N = decimal_problem().N;
    v.M = decimal_problem().M;
    v.NM = decimal_problem().NM;
    v.EPS = decimal_problem().EPS;
    try {
      if (!eliminate(ctx, v)) state.SkipWithError("small pivot");
    } catch (const simeq::FaultRaised& f) {
      state.SkipWithError(("fault at " + std::to_string(ctx.call_site)).c_str());
      break;
    }
    benchmark::DoNotOptimize(v.DETER);
  }
  count_updates(&state);
}

// The statements one by one, as they read.
void ReferenceElimination(benchmark::State& state) {
  decimal_elimination(state, simeq::reference_eliminate);
}
BENCHMARK(ReferenceElimination)->Name("Elimination/reference")->Unit(benchmark::kMicrosecond);

// The elimination of the program with the kernel it is given.
template <simeq::UpdateKernel kKernel>
bool with_kernel(simeq::RunContext& ctx, simeq::MainVariables& v) {
  return simeq::eliminate_with(ctx, v, kKernel);
}

void ScalarElimination(benchmark::State& state) {
  decimal_elimination(state, with_kernel<simeq::UpdateKernel::Scalar>);
}
BENCHMARK(ScalarElimination)->Name("Elimination/scalar")->Unit(benchmark::kMicrosecond);

void VectorElimination(benchmark::State& state) {
  if (!simeq::vector_kernel_available()) {
    state.SkipWithError("no vector kernel on this processor");
    return;
  }
  decimal_elimination(state, with_kernel<simeq::UpdateKernel::Vector>);
}
BENCHMARK(VectorElimination)->Name("Elimination/vector")->Unit(benchmark::kMicrosecond);

// The first five equations of the same system, column 51 as their right-hand
// side: a small problem, where the work of each pivot outweighs its updates
// (80 of them). Only the six columns in use are copied in.
const simeq::MainVariables& five_problem() {
  static const simeq::MainVariables* v = [] {
    static simeq::MainVariables p;
    simeq::test_support::MemoryConsole con;
    simeq::RunContext ctx(con);
    const Problem q = problem();
    for (int i = 1; i <= 5; ++i)
      for (int j = 1; j <= 6; ++j)
        p.A.element(ctx, simeq::CallSite::ReadRow, Decimal::from_int(i), Decimal::from_int(j)) =
            to_decimal(q.at(i, j == 6 ? kNM : j));
    p.N = Decimal::from_int(5);
    p.M = Decimal::from_int(1);
    p.NM = Decimal::from_int(6);
    p.EPS = Decimal{};
    return &p;
  }();
  return *v;
}

template <typename Eliminate>
void five_elimination(benchmark::State& state, Eliminate eliminate) {
  simeq::test_support::MemoryConsole con;
  simeq::RunContext ctx(con);
  static simeq::MainVariables v;
  static simeq::MainVariables source = five_problem();
  const simeq::ArrayView from = source.A.view();
  const simeq::ArrayView to = v.A.view();
  for (auto _ : state) {
    std::copy_n(from.data, 6 * Matrix::kRows, to.data);
    v.N = source.N;
    v.M = source.M;
    v.NM = source.NM;
    v.EPS = source.EPS;
    if (!eliminate(ctx, v)) state.SkipWithError("small pivot");
    benchmark::DoNotOptimize(v.DETER);
  }
}

void ScalarFive(benchmark::State& state) {
  five_elimination(state, with_kernel<simeq::UpdateKernel::Scalar>);
}
BENCHMARK(ScalarFive)->Name("Elimination/five/scalar")->Unit(benchmark::kMicrosecond);

void VectorFive(benchmark::State& state) {
  if (!simeq::vector_kernel_available()) {
    state.SkipWithError("no vector kernel on this processor");
    return;
  }
  five_elimination(state, with_kernel<simeq::UpdateKernel::Vector>);
}
BENCHMARK(VectorFive)->Name("Elimination/five/vector")->Unit(benchmark::kMicrosecond);

// Each vector kernel this processor can run, the best one (above) included,
// on both problems.
void KernelElimination(benchmark::State& state, simeq::elimination::StepKernel kernel) {
  decimal_elimination(state, [kernel](simeq::RunContext& ctx, simeq::MainVariables& v) {
    return simeq::elimination::eliminate_by(ctx, v, kernel);
  });
}
void KernelFive(benchmark::State& state, simeq::elimination::StepKernel kernel) {
  five_elimination(state, [kernel](simeq::RunContext& ctx, simeq::MainVariables& v) {
    return simeq::elimination::eliminate_by(ctx, v, kernel);
  });
}
const bool kEachKernel = [] {
  for (const simeq::elimination::VectorKernel& k : simeq::elimination::vector_kernels()) {
    benchmark::RegisterBenchmark((std::string("Elimination/vector/") + k.name).c_str(),
                                 KernelElimination, k.step)
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark((std::string("Elimination/five/vector/") + k.name).c_str(),
                                 KernelFive, k.step)
        ->Unit(benchmark::kMicrosecond);
  }
  return true;
}();

// The same statements in double: no row exchange, rows with a zero in the
// pivot column skipped, the pivot row divided first.
void DoubleElimination(benchmark::State& state) {
  std::array<double, kN * kNM> original{};
  std::array<double, kN * kNM> a{};
  const bench::ProblemUnits& units = bench::problem_units();
  for (std::size_t k = 0; k < units.size(); ++k) original[k] = static_cast<double>(units[k]) / 1e8;
  const auto A = [&](int i, int j) -> double& { return a[(i - 1) + (j - 1) * kN]; };
  for (auto _ : state) {
    a = original;
    double deter = 1;
    for (int k = 1; k <= kN; ++k) {
      deter *= A(k, k);
      if (!(0 < std::abs(A(k, k)))) state.SkipWithError("small pivot");
      for (int j = k + 1; j <= kNM; ++j) A(k, j) = A(k, j) / A(k, k);
      A(k, k) = 1;
      for (int i = 1; i <= kN; ++i) {
        if (i == k || A(i, k) == 0) continue;
        for (int j = k + 1; j <= kNM; ++j) A(i, j) = A(i, j) - A(i, k) * A(k, j);
        A(i, k) = 0;
      }
    }
    benchmark::DoNotOptimize(deter);
    benchmark::DoNotOptimize(a.data());
  }
  count_updates(&state);
}
BENCHMARK(DoubleElimination)->Name("Elimination/double")->Unit(benchmark::kMicrosecond);

// One whole problem as a user types it, ended by Ctrl-Z at the next prompt.
// bench/solver_problems.py writes problems of the same shape for a piped run.
void WholeProblemThroughMain(benchmark::State& state) {
  Problem p = problem();
  std::string typed = "50\r1\r0\r";
  for (int i = 1; i <= kN; ++i) {
    // Ten values to a line: a row of 51 does not fit one typed line.
    for (int j = 1; j <= kNM; ++j)
      typed += typed_value(p.at(i, j)) + (j == kNM || j % 10 == 0 ? "\r" : ",");
  }
  std::size_t screen = 0;
  for (auto _ : state) {
    simeq::test_support::MemoryConsole con;
    for (char c : typed) con.type_key(static_cast<unsigned char>(c), SIZE_MAX);
    simeq::RunContext ctx(con);
    if (simeq::run_program(ctx, simeq::MAIN) != simeq::kFaultExitStatus ||
        con.output().find("DETER") == std::string::npos)
      state.SkipWithError("problem not solved");
    screen = con.output().size();
  }
  state.counters["screen_bytes"] = static_cast<double>(screen);
}
BENCHMARK(WholeProblemThroughMain)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
