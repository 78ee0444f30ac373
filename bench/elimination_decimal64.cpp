// The elimination of solver_bench on std::decimal::decimal64 (16 digits,
// rounded by the hardware-free library of the compiler), the same loops as
// the double one. Compiled without the project's include path, as
// decimal64_baseline.cpp is.
#include <benchmark/benchmark.h>

#include <array>
#include <decimal/decimal>

#include "solver_bench_problem.h"

namespace {

using std::decimal::decimal64;

void Decimal64Elimination(benchmark::State& state) {
  constexpr int kN = bench::kEquations;
  constexpr int kNM = kN + 1;
  std::array<decimal64, kN * kNM> original{};
  std::array<decimal64, kN * kNM> a{};
  for (std::size_t k = 0; k < original.size(); ++k)
    original[k] = decimal64(static_cast<long long>(bench::problem_units()[k])) / 100000000;
  const auto A = [&](int i, int j) -> decimal64& {
    return a[static_cast<std::size_t>((i - 1) + (j - 1) * kN)];
  };
  const decimal64 zero(0);
  for (auto _ : state) {
    a = original;
    decimal64 deter(1);
    for (int k = 1; k <= kN; ++k) {
      deter *= A(k, k);
      if (!(zero < (A(k, k) < zero ? -A(k, k) : A(k, k)))) state.SkipWithError("small pivot");
      for (int j = k + 1; j <= kNM; ++j) A(k, j) = A(k, j) / A(k, k);
      A(k, k) = 1;
      for (int i = 1; i <= kN; ++i) {
        if (i == k || A(i, k) == zero) continue;
        for (int j = k + 1; j <= kNM; ++j) A(i, j) = A(i, j) - A(i, k) * A(k, j);
        A(i, k) = 0;
      }
    }
    benchmark::DoNotOptimize(deter);
    benchmark::DoNotOptimize(a.data());
  }
  bench::count_updates(&state);
}
BENCHMARK(Decimal64Elimination)->Name("Elimination/decimal64")->Unit(benchmark::kMicrosecond);

}  // namespace
