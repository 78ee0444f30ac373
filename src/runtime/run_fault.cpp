/*
 * Turns a fault number into its report text by table lookup and raises a fault as a C++ exception.
 */
#include "runtime/run_fault.h"

#include <array>

namespace simeq {

namespace {
// Indexed by the value of RunFault, so the order must follow the enumerators. Faults start at 1,
// which leaves slot 0 blank.
constexpr std::array<std::string_view, 28> kTexts = {
    "",
    "INTEGER OUT OF RANGE",
    "CONVERT FLOAT TO INTEGER",
    "ARGUMENT COUNT",
    "COMPUTED GOTO INDEX",
    "NUMBER TOO LARGE (OVERFLOW)",
    "DIVIDE BY ZERO",
    "SQRT ARGUMENT IS NEGATIVE",
    "LOG ARGUMENT IS NEGATIVE",
    "TOO MANY CALLS",
    "RETURN WITHOUT CALL",
    "CHAIN/LOAD FILE",
    "ILLEGAL I/O UNIT",
    "FILE ALREADY OPEN",
    "DISK IS FULL",
    "FILE NOT OPEN",
    "BINARY I/O TO CONSOLE",
    "LINE LENGTH > 131",
    "ILLEGAL FORMAT STATEMENT",
    "INPUT/OUTPUT ERROR",
    "ILLEGAL CHARACTER",
    "I/O LIST",
    "ASSIGNED GOTO",
    "CONSOLE ABORT",
    "INPUT ERROR",
    "FILE OPERATION",
    "SEEK ERROR",
    "BACKSPACE NOT IMPLEMENTED",
};
}  // namespace

std::string_view fault_text(RunFault fault) {
  const auto n = static_cast<std::size_t>(fault);
  // A number past the table, such as 28, gives an empty text, not a read out of bounds.
  return n < kTexts.size() ? kTexts[n] : std::string_view{};
}

void raise_fault(RunFault fault) {
  throw FaultRaised{fault};
}

}  // namespace simeq
