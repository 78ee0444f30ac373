// Test helpers for the input statement: keys that the user types while the
// line editor waits (so no key check sees them), and the screen that plain
// typed lines leave behind.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "decimal/decimal.h"
#include "runtime/memory_console.h"

namespace simeq::typing {

// A key held back "for ever" from the key checks; only a waiting read takes it.
constexpr std::size_t kWhileEditing = SIZE_MAX;

inline void type_lines(MemoryConsole& con, std::string_view keys) {
  for (char c : keys) con.type_key(static_cast<unsigned char>(c), kWhileEditing);
}

// The echo of lines made of ordinary characters: each Enter shows as CR LF.
inline std::string echo_of(std::string_view keys) {
  std::string out;
  for (char c : keys) {
    out.push_back(c);
    if (c == '\r') out.push_back('\n');
  }
  return out;
}

// Six bytes from packed digits and the exponent byte, as written by hand:
// plus(0x12500000, 0x81) is 1.25.
constexpr Decimal::Bytes plus(std::uint32_t packed, std::uint8_t exponent) {
  return {static_cast<std::uint8_t>(packed >> 24),
          static_cast<std::uint8_t>(packed >> 16),
          static_cast<std::uint8_t>(packed >> 8),
          static_cast<std::uint8_t>(packed),
          0,
          exponent};
}
constexpr Decimal::Bytes minus(std::uint32_t packed, std::uint8_t exponent) {
  Decimal::Bytes b = plus(packed, exponent);
  b[4] = 1;
  return b;
}
constexpr Decimal::Bytes kZero{};

}  // namespace simeq::typing
