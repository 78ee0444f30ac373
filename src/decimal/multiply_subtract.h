// a - f x p in one pass: the rule that subtract(a, multiply(f, p)) follows,
// written out as its steps, in the notation of decimal.h. The two operations
// one after the other are the definition; this is the same rule without the
// Decimal in between, and the recipe that the fast kernels of the elimination
// follow step by step, in this order and under these names:
//
//   product        t = m(f) x m(p) rounded to eight digits, te its exponent;
//   order          L and S, the operands y = -(f x p) and a by exponent;
//   alignment      W = m(S) without its last d = E(L) - E(S) digits, and
//                  up, whether the first digit dropped is 5 or more;
//   sum            m(L) + W for equal signs, or
//   difference     m(L) - (W + up) for different ones;
//   normalisation  a ninth digit of the sum dropped, or zeros shifted in for
//                  the leading digits the difference lost;
//   rounding       the sum rounded up by the digit dropped, with its carry.
//
// Included by decimal_ops.h; not to be included on its own.
#pragma once

#include <algorithm>
#include <cstdint>

namespace simeq::decimal_detail {

// A product of m(f) x m(p) has fifteen digits below this, else sixteen.
inline constexpr std::uint64_t kFifteenDigitEnd = 1000000000000000u;
// A sixteen-digit product keeps its first eight digits: it is counted in
// units of 10^8, rounded at half of one.
inline constexpr std::uint64_t kProductUnit = Decimal::kMantissaEnd;
inline constexpr std::uint64_t kProductHalfUnit = kProductUnit / 2;

// A result by its parts (zero: mantissa and exponent 0), so that a loop over
// many elements keeps no Decimal in a register from one element to the next.
struct FusedParts {
  std::uint32_t mantissa = 0;
  int exponent = 0;
  bool negative = false;
  FusedFault fault = FusedFault::None;
};

// Order: L has the larger exponent, S the smaller; where they are equal, a
// is L, and a difference that comes out negative is turned round after.
struct Ordered {
  std::uint32_t ml, ms;
  int el, es;
  bool l_negative, s_negative;
};
inline Ordered order(std::uint32_t a_mantissa, int a_exponent, bool a_negative, std::uint32_t t,
                     int te, bool y_negative) {
  const bool y_is_l = te > a_exponent;
  return Ordered{y_is_l ? t : a_mantissa,          y_is_l ? a_mantissa : t,
                 y_is_l ? te : a_exponent,         y_is_l ? a_exponent : te,
                 y_is_l ? y_negative : a_negative, y_is_l ? a_negative : y_negative};
}

// multiply_subtract with a given by its parts.
inline FusedParts multiply_subtract_parts(bool a_negative, std::uint32_t a_mantissa, int a_exponent,
                                          const Decimal& f, const Decimal& p) {
  const FusedParts unchanged{a_mantissa, a_exponent, a_negative, FusedFault::None};
  if (f.is_zero() || p.is_zero()) return unchanged;

  // Product: the first eight digits of m(f) x m(p), rounded half up at the
  // ninth. A fifteen-digit product is scaled by ten first, so that every one
  // has sixteen digits and rounds at the same place. As in multiply, the
  // underflow test comes before the rounding carry.
  std::uint64_t exact = std::uint64_t{f.mantissa()} * p.mantissa();
  const bool fifteen = exact < kFifteenDigitEnd;
  if (fifteen) exact *= 10;
  auto t = static_cast<std::uint32_t>((exact + kProductHalfUnit) / kProductUnit);
  int te = f.exponent() + p.exponent() - kBias - static_cast<int>(fifteen);
  if (te <= 0) return unchanged;  // the product is zero
  if (t == kMantissaEnd) {        // the rounding carried: 99999999.5 and up
    t = kMantissaMin;
    ++te;
  }
  if (te > kExponentMax) return FusedParts{0, 0, false, FusedFault::Multiply};
  // Subtracting the product is adding y, the product with its sign inverted.
  const bool y_negative = f.negative() == p.negative();
  if (a_exponent == 0) return FusedParts{t, te, y_negative, FusedFault::None};

  const auto [ml, ms, el, es, l_negative, s_negative] =
      order(a_mantissa, a_exponent, a_negative, t, te, y_negative);

  // Alignment: S moved to L's last digit place. From d = 9 on nothing of it
  // is left, and the first digit dropped is a leading zero.
  const int d = std::min(el - es, 9);
  const std::uint32_t w = ms / kPow10[d];
  const bool up = d > 0 && ms / kPow10[d - 1] % 10 >= 5;

  if (l_negative == s_negative) {
    // Sum.
    std::uint32_t sum = ml + w;
    int e = el;
    bool round_up = up;
    // Normalisation: a ninth digit pushes the last one out, and that digit
    // is the one the rounding looks at.
    if (sum >= kMantissaEnd) {
      round_up = sum % 10 >= 5;
      sum /= 10;
      ++e;
    }
    // Rounding, half up, with the carry of 99999999 + 1.
    sum += static_cast<std::uint32_t>(round_up);
    if (sum == kMantissaEnd) {
      sum = kMantissaMin;
      ++e;
    }
    if (e > kExponentMax) return FusedParts{0, 0, false, FusedFault::Subtract};
    return FusedParts{sum, e, l_negative, FusedFault::None};
  }

  // Difference: S is rounded at L's last place before it is taken, so the
  // zeros shifted in below are not a guard digit. Only where d = 0 can S be
  // the larger; the result then has S's sign.
  const auto signed_difference =
      static_cast<std::int64_t>(ml) - (w + static_cast<std::uint32_t>(up));
  const bool turned = signed_difference < 0;
  auto difference = static_cast<std::uint32_t>(turned ? -signed_difference : signed_difference);
  if (difference == 0) return FusedParts{};
  // Normalisation: one zero shifted in for each leading digit lost; a result
  // below the range is zero.
  int e = el;
  while (difference < kMantissaMin) {
    difference *= 10;
    --e;
  }
  if (e <= 0) return FusedParts{};
  return FusedParts{difference, e, l_negative != turned, FusedFault::None};
}

}  // namespace simeq::decimal_detail
