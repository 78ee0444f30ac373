// The six-byte form of Decimal: reading and writing the packed decimal digits.
// The arithmetic itself is inline, in decimal_ops.h.
#include "decimal/decimal.h"

#include <stdexcept>

namespace simeq {

bool Decimal::valid_bytes(const Bytes& b) {
  if (b[4] > 1) return false;
  // A zero exponent must come with five other zero bytes, since from_parts asserts that mantissa
  // and exponent are zero together.
  if (b[5] == 0) return b[0] == 0 && b[1] == 0 && b[2] == 0 && b[3] == 0 && b[4] == 0;
  for (int i = 0; i < 4; ++i) {
    if ((b[i] >> 4) > 9 || (b[i] & 0x0F) > 9) return false;
  }
  // A leading digit of 0 would put m(x) below 10^7, outside the range from_parts asserts.
  return (b[0] >> 4) != 0;
}

Decimal Decimal::from_bytes(const Bytes& b) {
  if (!valid_bytes(b)) throw std::invalid_argument("Decimal::from_bytes: malformed bytes");
  std::uint32_t m = 0;
  // Two digits per byte, leading pair first: 0x12 0x34 0x56 0x78 gives 12, 1234, 123456, 12345678.
  for (int i = 0; i < 4; ++i) m = m * 100 + (b[i] >> 4) * 10u + (b[i] & 0x0Fu);
  return from_parts(b[4] == 1, m, b[5]);
}

Decimal::Bytes Decimal::bytes() const {
  // Needs two <= 99 so that each digit fits its nibble: 47 becomes 0x47.
  const auto pair = [](std::uint32_t two) {
    return static_cast<std::uint8_t>(((two / 10) << 4) | (two % 10));
  };
  // 12345678 splits into 1234 and 5678, then into the pairs 12, 34, 56, 78.
  const std::uint32_t hi = mantissa_ / 10000;
  const std::uint32_t lo = mantissa_ % 10000;
  return Bytes{pair(hi / 100),
               pair(hi % 100),
               pair(lo / 100),
               pair(lo % 100),
               negative_ ? std::uint8_t{1} : std::uint8_t{0},
               exponent_};
}

}  // namespace simeq
