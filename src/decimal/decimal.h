// Decimal: the one number type, an eight-digit decimal floating-point value.
//
// External form (six bytes): bytes 0-3 the packed-decimal mantissa d1..d8,
// byte 4 the sign (0 plus, 1 minus), byte 5 the exponent, excess 128 (0 means
// zero). The value is (-1)^sign x 0.d1d2...d8 x 10^(exponent - 128). Zero has
// exactly one form, all six bytes 0; every other value is normalised (d1 != 0).
//
// The digits are held here as one binary whole number m (10^7 <= m < 10^8, or
// 0), which keeps every operation to a few machine multiplications.
#pragma once

#include <array>
#include <cstdint>

namespace simeq {

class Decimal {
 public:
  using Bytes = std::array<std::uint8_t, 6>;

  // Zero.
  constexpr Decimal() = default;

  // From the six-byte form. Bytes that break the invariants (a nibble above 9,
  // a sign byte other than 0 or 1, d1 = 0 with a non-zero exponent, a zero
  // exponent with any other byte set) are not accepted: std::invalid_argument.
  static Decimal from_bytes(const Bytes& bytes);
  // Whether from_bytes accepts these bytes.
  static bool valid_bytes(const Bytes& bytes);
  Bytes bytes() const;

  // From parts that already satisfy the invariants: `mantissa` is m(x), from
  // 10000000 to 99999999 (or 0 with exponent 0 for zero), `exponent` is E(x).
  static constexpr Decimal from_parts(bool negative, std::uint32_t mantissa,
                                      std::uint8_t exponent) {
    Decimal d;
    if (mantissa == 0 || exponent == 0) return d;
    d.mantissa_ = mantissa;
    d.negative_ = negative;
    d.exponent_ = exponent;
    return d;
  }

  // A whole number of at most eight digits, for constants such as 1 and 0.
  static constexpr Decimal from_int(std::int32_t value) {
    if (value == 0) return Decimal{};
    const bool negative = value < 0;
    std::uint32_t m = negative ? static_cast<std::uint32_t>(-static_cast<std::int64_t>(value))
                               : static_cast<std::uint32_t>(value);
    std::uint8_t e = 136;
    while (m < 10000000u) {
      m *= 10;
      --e;
    }
    return from_parts(negative, m, e);
  }

  // m(x): the eight digits as a whole number, d1 leading; 0 for zero.
  constexpr std::uint32_t mantissa() const { return mantissa_; }
  constexpr bool negative() const { return negative_; }
  // E(x), the exponent byte; 0 for zero.
  constexpr std::uint8_t exponent() const { return exponent_; }
  constexpr bool is_zero() const { return exponent_ == 0; }

  friend constexpr bool operator==(const Decimal&, const Decimal&) = default;

 private:
  std::uint32_t mantissa_ = 0;
  bool negative_ = false;
  std::uint8_t exponent_ = 0;
};

// a + b, rounded to eight digits (no guard digit after cancellation). Fault 5 on overflow.
inline Decimal add(const Decimal& a, const Decimal& b);
// a - b: add with b's sign inverted.
inline Decimal subtract(const Decimal& a, const Decimal& b);
// a x b, rounded half away from zero. Fault 5 on overflow; too small gives zero.
inline Decimal multiply(const Decimal& a, const Decimal& b);
// a / b, rounded half away from zero. Fault 6 for a zero b; fault 5 when the
// first exponent exceeds 255, tested before the quotient digits are known.
inline Decimal divide(const Decimal& a, const Decimal& b);
// Negative, zero or positive as a is less than, equal to or greater than b.
inline int compare(const Decimal& a, const Decimal& b);
// a with the sign made plus.
inline Decimal abs_value(const Decimal& a);
// a truncated toward zero. Fault 1 for a magnitude of 10^8 or more.
inline Decimal to_integer(const Decimal& a);
// The whole part of a as a machine integer, for subscripts. Fault 2 for a
// negative value, one strictly between 0 and 1, or one of 100000 or more;
// also for a whole part of 65536 to 99999, which the result cannot hold.
inline std::uint16_t to_index(const Decimal& a);
// INTEGER addition: add, then to_integer.
inline Decimal add_integer(const Decimal& a, const Decimal& b);

}  // namespace simeq

#include "decimal/decimal_ops.h"  // the definitions of the operations above
