// The fault report and the program frame that turns a raised fault (or a
// stop) into the end of the run.
#pragma once

#include <functional>
#include <string_view>

#include "runtime/run_context.h"
#include "runtime/run_fault.h"

namespace simeq {

constexpr int kFaultExitStatus = 255;

// Writes the report of `fault` for the position in `ctx` to its console.
void write_fault_report(RunContext& ctx, RunFault fault);

// Thrown by stop_program; only the program frame catches it.
struct ProgramEnded {
  int status;
};

// Writes "STOP  ", the text and CR LF, then ends the run with status 0.
[[noreturn]] void stop_program(RunContext& ctx, std::string_view text);
// Writes "PAUSE ", the text and CR LF, then waits for one key.
void pause_program(RunContext& ctx, std::string_view text);

// Runs `program`; a raised fault is reported and gives 255, a stop gives its
// status. The console is flushed on the way out.
int run_program(RunContext& ctx, const std::function<void(RunContext&)>& program);

}  // namespace simeq
