// The elimination statement by statement, for tests and benchmarks.
#pragma once

#include "runtime/run_context.h"
#include "solver/main_program.h"

namespace simeq {

// Lines 10 to 24 exactly as eliminate() must behave, at the pace of one
// Decimal operation, subscript conversion and loop step at a time.
bool reference_eliminate(RunContext& ctx, MainVariables& v);

}  // namespace simeq
