// The cost of one Decimal operation beside the same operation on double and
// on std::decimal::decimal64 (decimal64_baseline.cpp), all run over the same
// 1024 pairs of operands with varied digits, signs and exponents, so that
// branch prediction sees real data rather than one repeated case.
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>

#include "decimal/decimal.h"
#include "decimal_bench_operands.h"

namespace bench {

// Built on the first call and kept for the whole run. The fixed seed makes the pairs repeat from
// run to run, so timings of different builds compare the same work.
const std::array<OperandPair, kPairs>& operand_pairs() {
  static const std::array<OperandPair, kPairs> pairs = [] {
    std::array<OperandPair, kPairs> p{};
    std::mt19937_64 rng(12345);
    // Both bounds have eight digits, so the leading digit is never zero.
    std::uniform_int_distribution<std::uint32_t> mantissa(10000000u, 99999999u);
    // Mostly values a few places apart, as in elimination; sometimes far apart.
    std::uniform_int_distribution<int> near(-10, -2);
    // The widest magnitudes are about 10^-29 (10000000 x 10^-36) and just under 10^32, so a
    // product stays between 10^-58 and 10^64.
    std::uniform_int_distribution<int> far(-36, 24);
    std::bernoulli_distribution sign(0.5);
    std::bernoulli_distribution spread(0.2);
    const auto make = [&] {
      // Each draw advances the one generator: sign, mantissa, then spread and the power it
      // selects. Reordering them, or filling b before a, changes every operand after the first.
      const bool negative = sign(rng);
      const std::uint32_t m = mantissa(rng);
      return Operand{negative, m, spread(rng) ? far(rng) : near(rng)};
    };
    for (OperandPair& pair : p) {
      pair.a = make();
      pair.b = make();
    }
    return p;
  }();
  return pairs;
}

// The pointer must be to a benchmark::State; the header takes void* and so needs no benchmark
// include. Call it after the timed loop, when iterations() holds the final count.
void count_operations(void* state) {
  auto& s = *static_cast<benchmark::State*>(state);
  const auto operations = static_cast<double>(s.iterations()) * kPairs;
  s.SetItemsProcessed(static_cast<std::int64_t>(operations));
  // kIsRate divides by the elapsed seconds and kInvert takes the reciprocal, leaving time /
  // (operations x 1e-9). 1000 iterations are 1024000 operations; in 0.01024 s that gives 10 ns.
  s.counters["ns_per_op"] = benchmark::Counter(
      operations * 1e-9, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

}  // namespace bench

namespace {

using simeq::Decimal;

// Index i names the same pair in all four arrays.
struct Operands {
  std::array<Decimal, bench::kPairs> a, b;
  std::array<double, bench::kPairs> da, db;
};

// Callers fetch this before their timed loop, so the conversion is not measured.
const Operands& operands() {
  static const Operands ops = [] {
    Operands o;
    // The stored exponent is a byte, so power plus the bias must lie in 0 to 255 or the cast would
    // wrap.
    const auto decimal = [](const bench::Operand& x) {
      return Decimal::from_parts(x.negative, x.mantissa,
                                 static_cast<std::uint8_t>(x.power + Decimal::kMantissaBias));
    };
    // The power of ten and the product are rounded, so the double may differ slightly from the
    // Decimal.
    const auto binary = [](const bench::Operand& x) {
      return (x.negative ? -1.0 : 1.0) * static_cast<double>(x.mantissa) * std::pow(10.0, x.power);
    };
    for (std::size_t i = 0; i < bench::kPairs; ++i) {
      const bench::OperandPair& p = bench::operand_pairs()[i];
      o.a[i] = decimal(p.a);
      o.b[i] = decimal(p.b);
      o.da[i] = binary(p.a);
      o.db[i] = binary(p.b);
    }
    return o;
  }();
  return ops;
}

// Op is a template argument, so each operation gets its own loop with the call target fixed at
// compile time.
template <Decimal (*Op)(const Decimal&, const Decimal&)>
void decimal_op(benchmark::State& state) {
  const Operands& o = operands();
  for (auto _ : state) {
    for (std::size_t i = 0; i < bench::kPairs; ++i) benchmark::DoNotOptimize(Op(o.a[i], o.b[i]));
  }
  bench::count_operations(&state);
}

// compare yields an ordering rather than a Decimal, so it can't go through decimal_op; testing it
// below zero matches x < y in double_compare.
void decimal_compare(benchmark::State& state) {
  const Operands& o = operands();
  for (auto _ : state) {
    for (std::size_t i = 0; i < bench::kPairs; ++i) {
      benchmark::DoNotOptimize(simeq::compare(o.a[i], o.b[i]) < 0);
    }
  }
  bench::count_operations(&state);
}

// The elimination's update a - f x p, fused and as two operations; the
// third operand of pair i is the first of pair i + 1.
void decimal_multiply_subtract(benchmark::State& state) {
  const Operands& o = operands();
  for (auto _ : state) {
    for (std::size_t i = 0; i < bench::kPairs; ++i) {
      // The modulo wraps the last pair, 1023, round to a[0].
      benchmark::DoNotOptimize(
          simeq::multiply_subtract(o.a[i], o.b[i], o.a[(i + 1) % bench::kPairs]).value);
    }
  }
  bench::count_operations(&state);
}

// Takes the same three operands as the fused form, but the product becomes a Decimal of its own
// before the subtraction.
void decimal_multiply_then_subtract(benchmark::State& state) {
  const Operands& o = operands();
  for (auto _ : state) {
    for (std::size_t i = 0; i < bench::kPairs; ++i) {
      benchmark::DoNotOptimize(
          simeq::subtract(o.a[i], simeq::multiply(o.b[i], o.a[(i + 1) % bench::kPairs])));
    }
  }
  bench::count_operations(&state);
}

// Each lambda has its own type, so op can be inlined into the loop.
template <typename Op>
void double_op(benchmark::State& state, Op op) {
  const Operands& o = operands();
  for (auto _ : state) {
    for (std::size_t i = 0; i < bench::kPairs; ++i) benchmark::DoNotOptimize(op(o.da[i], o.db[i]));
  }
  bench::count_operations(&state);
}

void double_add(benchmark::State& s) {
  double_op(s, [](double x, double y) { return x + y; });
}
void double_subtract(benchmark::State& s) {
  double_op(s, [](double x, double y) { return x - y; });
}
void double_multiply(benchmark::State& s) {
  double_op(s, [](double x, double y) { return x * y; });
}
void double_divide(benchmark::State& s) {
  double_op(s, [](double x, double y) { return x / y; });
}
void double_compare(benchmark::State& s) {
  double_op(s, [](double x, double y) { return x < y; });
}

// Names read operation/type, as in the decimal64 baseline, so a filter such as "add/" picks one
// operation across the types.
BENCHMARK(decimal_op<simeq::add>)->Name("add/Decimal");
BENCHMARK(double_add)->Name("add/double");
BENCHMARK(decimal_op<simeq::subtract>)->Name("subtract/Decimal");
BENCHMARK(double_subtract)->Name("subtract/double");
BENCHMARK(decimal_op<simeq::multiply>)->Name("multiply/Decimal");
BENCHMARK(double_multiply)->Name("multiply/double");
BENCHMARK(decimal_op<simeq::divide>)->Name("divide/Decimal");
BENCHMARK(double_divide)->Name("divide/double");
BENCHMARK(decimal_compare)->Name("compare/Decimal");
BENCHMARK(decimal_multiply_subtract)->Name("multiply_subtract/Decimal");
BENCHMARK(decimal_multiply_then_subtract)->Name("multiply_then_subtract/Decimal");
BENCHMARK(double_compare)->Name("compare/double");

}  // namespace

// The baseline defines no main and calls operand_pairs from here, so its benchmarks run from this
// one.
BENCHMARK_MAIN();
