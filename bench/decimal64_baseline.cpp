// The std::decimal::decimal64 baseline of decimal_bench. It is compiled
// without the project's include path: libstdc++'s <decimal/decimal> includes
// <decimal/decimal.h>, which the project's own src/decimal/decimal.h would
// otherwise stand in for.
#include <benchmark/benchmark.h>

#include <decimal/decimal>

#include "decimal_bench_operands.h"

namespace {

using std::decimal::decimal64;

struct Baseline {
  std::array<decimal64, bench::kPairs> a, b;
};

decimal64 make(const bench::Operand& x) {
  // Exact: scaling eight digits by ten stays within decimal64's sixteen.
  decimal64 y(static_cast<long long>(x.mantissa));
  for (int k = x.power; k > 0; --k) y *= 10;
  for (int k = x.power; k < 0; ++k) y /= 10;
  return x.negative ? -y : y;
}

const Baseline& operands() {
  static const Baseline ops = [] {
    Baseline o;
    for (std::size_t i = 0; i < bench::kPairs; ++i) {
      o.a[i] = make(bench::operand_pairs()[i].a);
      o.b[i] = make(bench::operand_pairs()[i].b);
    }
    return o;
  }();
  return ops;
}

template <typename Op>
void run(benchmark::State& state, Op op) {
  const Baseline& o = operands();
  for (auto _ : state) {
    for (std::size_t i = 0; i < bench::kPairs; ++i) benchmark::DoNotOptimize(op(o.a[i], o.b[i]));
  }
  bench::count_operations(&state);
}

void add(benchmark::State& s) {
  run(s, [](decimal64 x, decimal64 y) { return x + y; });
}
void subtract(benchmark::State& s) {
  run(s, [](decimal64 x, decimal64 y) { return x - y; });
}
void multiply(benchmark::State& s) {
  run(s, [](decimal64 x, decimal64 y) { return x * y; });
}
void divide(benchmark::State& s) {
  run(s, [](decimal64 x, decimal64 y) { return x / y; });
}
void compare(benchmark::State& s) {
  run(s, [](decimal64 x, decimal64 y) { return x < y; });
}

BENCHMARK(add)->Name("add/decimal64");
BENCHMARK(subtract)->Name("subtract/decimal64");
BENCHMARK(multiply)->Name("multiply/decimal64");
BENCHMARK(divide)->Name("divide/decimal64");
BENCHMARK(compare)->Name("compare/decimal64");

}  // namespace
