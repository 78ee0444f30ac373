// The free-format number scanner: reads one value of the current statement
// and makes it a Decimal under the rules of its target's kind. Values end at
// a comma or at the end of their line; blanks never separate values. Up to
// eight significant digits are kept (later ones are dropped, not rounded).
#pragma once

#include "decimal/decimal.h"
#include "input/next_input_char.h"
#include "input/short_value.h"
#include "io/io_list.h"
#include "runtime/console.h"

namespace simeq {

// Faults come in the order they are met: ILLEGAL CHARACTER or INPUT ERROR
// for a character while scanning, then INPUT ERROR for a decimal exponent
// outside -127..127, then ILLEGAL CHARACTER for an end other than a comma or
// the line end, then, for an INTEGER, ILLEGAL CHARACTER for a point or
// exponent and INPUT ERROR for 10^8 or more.
// Example: "12.5E-1" gives 0.12500000 x 10^1 (1.25).
[[nodiscard]] inline Decimal scan_number(Console& con, InputState& state, ValueKind kind);

// scan_number without its short way: every value that scan_short_value does
// not take.
[[nodiscard]] Decimal scan_number_by_rules(Console& con, InputState& state, ValueKind kind);

inline Decimal scan_number(Console& con, InputState& state, ValueKind kind) {
  // Without a line the reading stands behind the typed characters too, so
  // one test finds both a value typed ahead and a line to be read first.
  if (state.read > state.line.length) [[unlikely]]
    start_line(con, state);
  Decimal value;
  if (state.read <= state.line.length && scan_short_value(state, kind, value)) [[likely]]
    return value;
  return scan_number_by_rules(con, state, kind);
}

}  // namespace simeq
