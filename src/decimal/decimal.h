// Decimal: the one number type, an eight-digit decimal floating-point value.
//
// External form (six bytes): bytes 0-3 the packed-decimal mantissa d1..d8,
// byte 4 the sign (0 plus, 1 minus), byte 5 the exponent, excess
// kExponentBias (0 means zero). The value is
// (-1)^sign x 0.d1d2...d8 x 10^(exponent - kExponentBias). Zero has exactly
// one form, all six bytes 0; every other value is normalised (d1 != 0).
//
// Notation used by the comments of the operations:
//   m(x)  the mantissa of x read as an eight-digit whole number, d1 leading
//         (10^7 <= m(x) < 10^8 for a non-zero x, 0 for zero);
//   E(x)  the exponent byte of x, so x = +-m(x) x 10^(E(x) - kMantissaBias);
//   L, S  the operands of an addition with the larger and the smaller
//         exponent (E(L) >= E(S));
//   W     m(S) aligned to L's last digit place: m(S) without its last
//         E(L) - E(S) digits.
//
// The digits are held here as one binary whole number m(x), which keeps every
// operation to a few machine multiplications.
#pragma once

#include <array>
#include <cassert>
#include <cstdint>

#include "decimal/powers_of_ten.h"

namespace simeq {

class Decimal {
 public:
  using Bytes = std::array<std::uint8_t, 6>;

  // The excess of the exponent byte: E(x) = kExponentBias + k for a value
  // 0.d1..d8 x 10^k.
  static constexpr int kExponentBias = 128;
  static constexpr int kDigits = 8;
  // The exponent byte at which the value is m(x) itself: 0.d1..d8 x 10^8.
  static constexpr int kMantissaBias = kExponentBias + kDigits;
  static constexpr std::uint32_t kMantissaMin = 10000000u;   // 10^7: d1 = 1
  static constexpr std::uint32_t kMantissaEnd = 100000000u;  // 10^8: one digit too many
  static constexpr int kExponentMax = 255;

  // Zero.
  constexpr Decimal() = default;

  // From the six-byte form. Bytes that break the invariants (a nibble above 9,
  // a sign byte other than 0 or 1, d1 = 0 with a non-zero exponent, a zero
  // exponent with any other byte set) are not accepted: std::invalid_argument.
  [[nodiscard]] static Decimal from_bytes(const Bytes& bytes);
  // Whether from_bytes accepts these bytes.
  [[nodiscard]] static bool valid_bytes(const Bytes& bytes);
  [[nodiscard]] Bytes bytes() const;

  // From parts that already satisfy the invariants: `mantissa` is m(x), from
  // 10000000 to 99999999 (or 0 with exponent 0 for zero), `exponent` is E(x).
  [[nodiscard]] static constexpr Decimal from_parts(bool negative, std::uint32_t mantissa,
                                                    std::uint8_t exponent) {
    assert(mantissa == 0 || (mantissa >= kMantissaMin && mantissa < kMantissaEnd));
    assert((mantissa == 0) == (exponent == 0));
    Decimal d;
    if (mantissa == 0 || exponent == 0) return d;
    d.mantissa_ = mantissa;
    d.negative_ = negative;
    d.exponent_ = exponent;
    return d;
  }

  // A whole number of at most eight digits, for constants such as 1 and 0.
  [[nodiscard]] static constexpr Decimal from_int(std::int32_t value) {
    if (value == 0) return Decimal{};
    const bool negative = value < 0;
    const std::uint32_t m = negative ? static_cast<std::uint32_t>(-static_cast<std::int64_t>(value))
                                     : static_cast<std::uint32_t>(value);
    assert(m < kMantissaEnd);
    // The digits of m counted by comparisons, not by a loop of products: the
    // small whole numbers of loops and subscripts come here at every step.
    int digits = 1;
    for (int k = 1; k < kDigits; ++k) digits += m >= kPow10[k] ? 1 : 0;
    const int shift = kDigits - digits;
    return from_parts(negative, m * kPow10[shift],
                      static_cast<std::uint8_t>(kMantissaBias - shift));
  }

  // m(x); 0 for zero.
  [[nodiscard]] constexpr std::uint32_t mantissa() const { return mantissa_; }
  [[nodiscard]] constexpr bool negative() const { return negative_; }
  // E(x); 0 for zero.
  [[nodiscard]] constexpr std::uint8_t exponent() const { return exponent_; }
  [[nodiscard]] constexpr bool is_zero() const { return exponent_ == 0; }

  friend constexpr bool operator==(const Decimal&, const Decimal&) = default;

 private:
  std::uint32_t mantissa_ = 0;
  bool negative_ = false;
  std::uint8_t exponent_ = 0;
};

// a + b, rounded to eight digits (no guard digit after cancellation).
// RunFault::Overflow when the result needs an exponent above 255.
[[nodiscard]] inline Decimal add(const Decimal& a, const Decimal& b);
// a - b: add with b's sign inverted.
[[nodiscard]] inline Decimal subtract(const Decimal& a, const Decimal& b);
// a x b, rounded half away from zero. RunFault::Overflow when too large; too
// small gives zero.
[[nodiscard]] inline Decimal multiply(const Decimal& a, const Decimal& b);
// a / b, rounded half away from zero. RunFault::DivideByZero for a zero b;
// RunFault::Overflow when the first exponent exceeds 255, tested before the
// quotient digits are known.
[[nodiscard]] inline Decimal divide(const Decimal& a, const Decimal& b);
// Negative, zero or positive as a is less than, equal to or greater than b.
[[nodiscard]] inline int compare(const Decimal& a, const Decimal& b);
// a with the sign made plus.
[[nodiscard]] inline Decimal abs_value(const Decimal& a);
// a truncated toward zero. RunFault::IntegerOutOfRange for a magnitude of
// 10^8 or more.
[[nodiscard]] inline Decimal to_integer(const Decimal& a);
// The whole part of a as a machine integer, for subscripts.
// RunFault::ConvertFloatToInteger for a negative value, one strictly between
// 0 and 1, or one of 100000 or more; also for a whole part of 65536 to 99999,
// which the result cannot hold.
[[nodiscard]] inline std::uint16_t to_index(const Decimal& a);
// a itself when it is a whole number from 1 to 65535, for which to_index
// gives a back unchanged and add_one is exact; 0 for every other value.
[[nodiscard]] inline std::uint32_t whole_subscript(const Decimal& a);
// INTEGER addition: add, then to_integer.
[[nodiscard]] inline Decimal add_integer(const Decimal& a, const Decimal& b);
// subtract(a, multiply(f, p)) in one pass, for the elimination's update: the
// product is rounded to eight digits exactly as multiply rounds it, and the
// subtraction works on it directly (its steps: multiply_subtract.h). A fault
// is not raised but reported, with the operation that would have raised it
// (both can only be RunFault::Overflow).
enum class FusedFault : std::uint8_t { None, Multiply, Subtract };
struct FusedResult {
  Decimal value;  // zero when there is a fault
  FusedFault fault = FusedFault::None;
};
[[nodiscard]] inline FusedResult multiply_subtract(const Decimal& a, const Decimal& f,
                                                   const Decimal& p);
// add(x, 1), the step of a counted loop, by the short way where the unit
// lands inside x's eight digits: 7 + 1 gives 8, 99999999 + 1 gives 10^8.
[[nodiscard]] inline Decimal add_one(const Decimal& x);

}  // namespace simeq

#include "decimal/decimal_ops.h"  // the definitions of the operations above
