// A slow, exact model of the Decimal rules, for tests only. It works on the
// exact value of every result (big whole numbers times a power of ten) and
// rounds once at the end, stating each quirk of the arithmetic as a rule of
// its own, so that it shares no steps with the fast implementation.
#pragma once

#include <cstdint>

#include "decimal/decimal.h"
#include "runtime/run_fault.h"

namespace simeq::test_support {

// What an operation gives: a value, or the fault it raises.
struct Outcome {
  int fault = 0;  // 0 when the operation returns
  Decimal value;
  std::uint16_t index = 0;  // to_index only

  friend bool operator==(const Outcome&, const Outcome&) = default;
};

Outcome add(const Decimal& a, const Decimal& b);
Outcome subtract(const Decimal& a, const Decimal& b);
Outcome multiply(const Decimal& a, const Decimal& b);
Outcome divide(const Decimal& a, const Decimal& b);
// Negative, zero or positive by the values themselves.
int compare(const Decimal& a, const Decimal& b);
Outcome to_integer(const Decimal& a);
Outcome to_index(const Decimal& a);

}  // namespace simeq::test_support
