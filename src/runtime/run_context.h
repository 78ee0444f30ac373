// The run context: the one piece of mutable state of a run, owned by the
// program frame and passed by reference to every service that needs it.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "runtime/console.h"

namespace simeq {

// The unit and source line that were running, for the fault report.
struct RunPosition {
  std::array<char, 6> unit{' ', ' ', ' ', ' ', ' ', ' '};
  std::optional<std::uint16_t> line;  // none until the first mark_line
};

struct RunContext {
  explicit RunContext(Console& c) : console(c) {}

  Console& console;
  RunPosition position;
  // Debugging option: the report names `call_site` when it is on.
  bool debugging = false;
  // Which call in the main program is under way; set by the caller before
  // each service that can fault.
  std::uint16_t call_site = 0;
};

// Records the unit name, blank-padded or cut to six characters.
void enter_unit(RunContext& ctx, std::string_view name);
// Records the source line of the statement that begins.
void mark_line(RunContext& ctx, std::uint16_t line);

}  // namespace simeq
