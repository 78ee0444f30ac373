// The operands that every decimal benchmark runs over, as plain parts, so
// that the std::decimal baseline (built apart, see decimal64_baseline.cpp)
// measures the very same numbers as Decimal and double.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace bench {

constexpr std::size_t kPairs = 1024;

// (negative ? -1 : 1) x mantissa x 10^power, mantissa of eight digits.
struct Operand {
  bool negative;
  std::uint32_t mantissa;
  int power;
};

struct OperandPair {
  Operand a;
  Operand b;
};

// Varied digits, signs and exponents, none of which makes an operation fault.
const std::array<OperandPair, kPairs>& operand_pairs();

// Reports the time per operation of a loop over all kPairs pairs.
void count_operations(void* state);

}  // namespace bench
