// The elimination of the solver benchmark's 50 x 50 problem (bench/solver_bench.cpp:
// the same matrix, the same call) timed in a build without Google Benchmark,
// such as the web build under node. Prints the median time per line-23 update
// of each kernel over many eliminations.
//
// Usage: elimination_timing [ELIMINATIONS_PER_SAMPLE [SAMPLES]]
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

#include "runtime/fault_report.h"
#include "solver/elimination.h"
#include "solver/main_program.h"
#include "testing/memory_console.h"

namespace {

constexpr int kN = 50;
constexpr int kNM = kN + 1;
// Every row but the pivot row, every column right of the pivot.
constexpr double kUpdates = (kN - 1) * ((kN + 1) * kN - kN * (kN + 1) / 2.0);

using simeq::Decimal;

Decimal to_decimal(std::int64_t units) {
  if (units == 0) return Decimal{};
  std::uint64_t m = static_cast<std::uint64_t>(units < 0 ? -units : units);
  int e = Decimal::kExponentBias;
  while (m >= 100000000u) m /= 10, ++e;
  while (m < 10000000u) m *= 10, --e;
  return Decimal::from_parts(units < 0, static_cast<std::uint32_t>(m),
                             static_cast<std::uint8_t>(e));
}

// The benchmark's problem: eight-digit values, diagonally dominant.
void fill(simeq::RunContext& ctx, simeq::MainVariables& p) {
  std::mt19937 rng(2024);
  std::uniform_int_distribution<std::int64_t> off(-99999999, 99999999);
  std::uniform_int_distribution<std::int64_t> diag(60000000, 99999999);
  std::vector<std::int64_t> q(static_cast<std::size_t>(kN * kNM));
  const auto at = [&q](int i, int j) -> std::int64_t& {
    return q[static_cast<std::size_t>((i - 1) + (j - 1) * kN)];
  };
  for (int i = 1; i <= kN; ++i) {
    for (int j = 1; j <= kNM; ++j) at(i, j) = off(rng);
    at(i, i) = diag(rng) * 100;
  }
  for (int i = 1; i <= kN; ++i)
    for (int j = 1; j <= kNM; ++j)
      p.A.element(ctx, simeq::CallSite::ReadRow, Decimal::from_int(i), Decimal::from_int(j)) =
          to_decimal(at(i, j));
  p.N = Decimal::from_int(kN);
  p.M = Decimal::from_int(1);
  p.NM = Decimal::from_int(kNM);
  p.EPS = Decimal{};
}

simeq::MainVariables problem;
simeq::MainVariables work;

// Nanoseconds per update, the median of `samples` samples.
double time_kernel(simeq::RunContext& ctx, simeq::UpdateKernel kernel, int per_sample,
                   int samples) {
  std::vector<double> ns;
  for (int s = 0; s < samples; ++s) {
    const auto start = std::chrono::steady_clock::now();
    for (int k = 0; k < per_sample; ++k) {
      work.A = problem.A;
      work.N = problem.N;
      work.M = problem.M;
      work.NM = problem.NM;
      work.EPS = problem.EPS;
      if (!simeq::eliminate_with(ctx, work, kernel)) {
        std::fprintf(stderr, "small pivot\n");
        std::exit(1);
      }
    }
    const std::chrono::duration<double, std::nano> took = std::chrono::steady_clock::now() - start;
    ns.push_back(took.count() / per_sample / kUpdates);
  }
  std::sort(ns.begin(), ns.end());
  return ns[ns.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  const int per_sample = argc > 1 ? std::atoi(argv[1]) : 200;
  const int samples = argc > 2 ? std::atoi(argv[2]) : 9;
  simeq::test_support::MemoryConsole con;
  simeq::RunContext ctx(con);
  fill(ctx, problem);
  std::printf("Elimination/scalar  %.3f ns per update\n",
              time_kernel(ctx, simeq::UpdateKernel::Scalar, per_sample, samples));
  if (simeq::vector_kernel_available()) {
    std::printf("Elimination/vector  %.3f ns per update\n",
                time_kernel(ctx, simeq::UpdateKernel::Vector, per_sample, samples));
  } else {
    std::printf("Elimination/vector  not built for this target\n");
  }
  return 0;
}
