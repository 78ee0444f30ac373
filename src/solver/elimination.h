// Lines 10 to 24, the elimination, at the speed of the hardware: the loops
// run on machine integers (read_problem has made sure that every subscript
// lies inside A), line 23 runs a column at a time through a kernel, and the
// line, the call site and the loop variables are set only where a fault can
// arise and where the loops end. Every value, fault, line and call site is
// the one the statements of lines 10 to 24, taken one by one, would give.
#pragma once

#include <cstdint>

#include "runtime/run_context.h"
#include "solver/main_program.h"

namespace simeq {

enum class UpdateKernel : std::uint8_t {
  Scalar,  // the fused multiply-subtract, one element at a time
  Vector,  // 8 or 16 rows at a time, the rare hard cases redone by Scalar
};

// Whether the vector kernel was built and this processor can run it.
[[nodiscard]] bool vector_kernel_available();
// Vector where available, else Scalar.
[[nodiscard]] UpdateKernel best_update_kernel();

// eliminate() with the given kernel (Vector falls back to Scalar where it is
// not available). N must be at most 50 and NM at most 51.
bool eliminate_with(RunContext& ctx, MainVariables& v, UpdateKernel kernel);

}  // namespace simeq
