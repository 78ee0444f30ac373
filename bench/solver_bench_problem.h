// The 50 x 50 problem with one right-hand side that the elimination
// benchmarks share, in plain numbers, so that the std::decimal baseline
// (built apart, see elimination_decimal64.cpp) solves the very same system.
#pragma once

#include <array>
#include <cstdint>

namespace bench {

constexpr int kEquations = 50;

// Column-major, as A: value = units / 10^8, eight digits or fewer. Off the
// diagonal |value| < 1; on it 60 to 99.999999, more than the 49 others of
// its row together, and small enough that the product of the 50 pivots stays
// far below 10^127.
using ProblemUnits = std::array<std::int64_t, kEquations*(kEquations + 1)>;
const ProblemUnits& problem_units();

// Line-23 updates of one elimination: every row but the pivot row, every
// column right of the pivot (62475).
constexpr double kUpdates =
    (kEquations - 1) * ((kEquations + 1) * kEquations - kEquations * (kEquations + 1) / 2.0);

// Reports the time per update of one elimination per iteration.
void count_updates(void* state);

}  // namespace bench
