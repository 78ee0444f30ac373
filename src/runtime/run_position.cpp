/*
 * Overwrites the run context's position in place; entering a unit leaves the last marked line
 * standing.
 */
#include "runtime/run_context.h"

namespace simeq {

void enter_unit(RunContext& ctx, std::string_view name) {
  for (std::size_t i = 0; i < ctx.position.unit.size(); ++i)
    ctx.position.unit[i] = i < name.size() ? name[i] : ' ';
}

void mark_line(RunContext& ctx, std::uint16_t line) {
  ctx.position.line = line;
}

}  // namespace simeq
