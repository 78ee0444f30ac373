// The arithmetic of Decimal, defined here so that every caller inlines it: each
// operation follows the digit-by-digit rules of the eight-digit format, worked
// on binary whole numbers. The mantissa is one uint32 (10^7..10^8-1), products
// and quotients fit in 64 bits, so an operation is a handful of machine
// instructions, far cheaper than the call that would otherwise wrap it.
// Included by decimal.h; not to be included on its own.
#pragma once

#include <cassert>
#include <cstdint>

#include "decimal/powers_of_ten.h"
#include "runtime/run_fault.h"

namespace simeq {

namespace decimal_detail {

inline constexpr std::uint32_t kMantissaMin = Decimal::kMantissaMin;
inline constexpr std::uint32_t kMantissaEnd = Decimal::kMantissaEnd;
inline constexpr int kExponentMax = Decimal::kExponentMax;
inline constexpr int kBias = Decimal::kExponentBias;

using simeq::kPow10;

// n x multiplier >> shift: a division by a power of ten (or, for the aligner
// of d = 0, a multiplication by 10) without a hardware division.
struct Reciprocal {
  std::uint64_t multiplier;
  unsigned shift;

  constexpr std::uint32_t apply(std::uint32_t n) const {
    assert(n < (std::uint32_t{1} << 27));
    return static_cast<std::uint32_t>((n * multiplier) >> shift);
  }
};

// n / D for a divisor D below 2^32. With k = 28 + bit_width(D) and
// M = floor(2^k / D) + 1, (n * M) >> k is exact for every n < 2^27 (all
// mantissas), and n * M stays below 2^57.
constexpr Reciprocal reciprocal_of(std::uint32_t divisor) {
  unsigned width = 0;
  for (std::uint32_t p = divisor; p != 0; p >>= 1) ++width;
  const unsigned k = 28 + width;
  return Reciprocal{(std::uint64_t{1} << k) / divisor + 1, k};
}

// n / 10^j for the digit counts that vary at run time.
constexpr Reciprocal reciprocal(int j) {
  return reciprocal_of(kPow10[j]);
}
inline constexpr Reciprocal kReciprocal10[9] = {reciprocal(0), reciprocal(1), reciprocal(2),
                                                reciprocal(3), reciprocal(4), reciprocal(5),
                                                reciprocal(6), reciprocal(7), reciprocal(8)};

// n / 10^j for n < 2^27, 0 <= j <= 8.
inline std::uint32_t div_pow10(std::uint32_t n, unsigned j) {
  assert(j <= 8);
  return kReciprocal10[j].apply(n);
}

// The one place that turns a finished mantissa and exponent into a result:
// above 255 is RunFault::Overflow, 0 or less is the single zero.
inline Decimal finish(bool negative, std::uint32_t t, int e) {
  assert(t >= kMantissaMin && t < kMantissaEnd);
  if (e > kExponentMax) raise_fault(RunFault::Overflow);
  if (e <= 0) return Decimal{};
  return Decimal::from_parts(negative, t, static_cast<std::uint8_t>(e));
}

// c ? x : y by masks. Where c follows the digits (a ninth digit, a rounding
// digit of 5 or more) and is as likely as not, the compiler would otherwise
// pick a branch that is mispredicted half the time.
inline std::uint32_t pick(bool c, std::uint32_t x, std::uint32_t y) {
  const std::uint32_t mask = 0u - static_cast<std::uint32_t>(c);
  return (x & mask) | (y & ~mask);
}

// Rounds t up by one unit when the rounding digit asks for it. A carry out of
// the eighth digit (99999999 + 1) becomes 10000000 with the exponent raised.
// Written without branches: r is as often 5 or more as not.
inline void round_up(std::uint32_t& t, int& e, std::uint32_t r) {
  assert(t >= kMantissaMin && t < kMantissaEnd && r <= 9);
  t += static_cast<std::uint32_t>(r >= 5);
  const bool carry = t == kMantissaEnd;
  t = pick(carry, kMantissaMin, t);
  e += static_cast<int>(carry);
}

// m(S) moved right by d - 1 places (left by one for d = 0), so that its last
// digit is the rounding digit and the rest is W. From d = 9 on the result is
// 0: S no longer reaches L.
constexpr Reciprocal aligner(unsigned d) {
  if (d == 0) return Reciprocal{std::uint64_t{10} << 29, 29};
  return reciprocal(static_cast<int>(d) - 1);
}
inline constexpr Reciprocal kAligners[10] = {aligner(0), aligner(1), aligner(2), aligner(3),
                                             aligner(4), aligner(5), aligner(6), aligner(7),
                                             aligner(8), aligner(9)};

inline std::uint32_t align(std::uint32_t m, unsigned d) {
  return kAligners[d < 9 ? d : 9].apply(m);
}

// divide's steps, which the elimination's division by one pivot shares.
// Nine quotient digits at once: the long division's digits are those of
// floor(m(a) x 10^8 / m(b)), or of 10^9 when its first digit would be 0 (and
// the exponent one lower).
struct Dividend {
  std::uint64_t digits;
  bool first_zero;
};
inline Dividend nine_digit_dividend(std::uint32_t ma, std::uint32_t mb) {
  const bool first_zero = ma < mb;
  return Dividend{std::uint64_t{ma} * (first_zero ? 1000000000u : 100000000u), first_zero};
}
// The nine digits rounded half up to eight. They cannot reach 10^8, since
// m(a) / m(b) < 9.99999995.
inline std::uint32_t round_quotient(std::uint64_t q) {
  return static_cast<std::uint32_t>(q / 10) + (q % 10 >= 5 ? 1u : 0u);
}

// A signed whole number in the order of the values: the bytes 5, 0, 1, 2, 3
// side by side (exponent, then digits), negated for minus values. Zero is 0.
inline std::int64_t order_key(const Decimal& x) {
  const auto k = static_cast<std::int64_t>((std::uint64_t{x.exponent()} << 32) | x.mantissa());
  const std::int64_t minus = -static_cast<std::int64_t>(x.negative());  // 0 or all ones
  return (k ^ minus) - minus;
}

}  // namespace decimal_detail

inline Decimal add(const Decimal& a, const Decimal& b) {
  using namespace decimal_detail;
  // A zero operand leaves the other unchanged (zero is aligned away entirely).
  if (a.is_zero()) return b;
  if (b.is_zero()) return a;
  // L is the operand of the larger magnitude. Where the exponents are equal
  // either may be L, and taking the larger one keeps the difference below
  // from going negative.
  const std::uint64_t ka = (std::uint64_t{a.exponent()} << 32) | a.mantissa();
  const std::uint64_t kb = (std::uint64_t{b.exponent()} << 32) | b.mantissa();
  const bool a_is_l = ka >= kb;
  const std::uint64_t kl = a_is_l ? ka : kb;
  const std::uint64_t ks = a_is_l ? kb : ka;
  const bool negative = a_is_l ? a.negative() : b.negative();
  const auto ml = static_cast<std::uint32_t>(kl);
  const auto el = static_cast<int>(kl >> 32);
  const auto d = static_cast<unsigned>(el - static_cast<int>(ks >> 32));

  // Align S to L's last place; r is the first digit that falls off.
  const std::uint32_t q = align(static_cast<std::uint32_t>(ks), d);
  const std::uint32_t w = q / 10;
  const std::uint32_t r = q % 10;

  if (a.negative() == b.negative()) {
    // A ninth digit of the sum: its last digit becomes the rounding digit.
    std::uint32_t t = ml + w;
    const bool nine = t >= kMantissaEnd;
    const std::uint32_t shorter = t / 10;
    const std::uint32_t rounding = pick(nine, t - shorter * 10, r);
    t = pick(nine, shorter, t);
    int e = el + static_cast<int>(nine);
    round_up(t, e, rounding);
    return finish(negative, t, e);
  }
  // Different signs: S is rounded at L's last place before the difference is
  // taken, and the zeros shifted in below are not a guard digit.
  const std::uint32_t t = ml - w - static_cast<std::uint32_t>(r >= 5);
  if (t == 0) return Decimal{};
  // Cancellation is rare in practice: step the zeros in by 4, 2 and 1 places.
  std::uint32_t u = t;
  int e = el;
  if (u < 10000u) {
    u *= 10000u;
    e -= 4;
  }
  if (u < 1000000u) {
    u *= 100u;
    e -= 2;
  }
  if (u < kMantissaMin) {
    u *= 10u;
    e -= 1;
  }
  return finish(negative, u, e);
}

inline Decimal subtract(const Decimal& a, const Decimal& b) {
  if (b.is_zero()) return a;
  return add(a, Decimal::from_parts(!b.negative(), b.mantissa(), b.exponent()));
}

inline Decimal multiply(const Decimal& a, const Decimal& b) {
  using namespace decimal_detail;
  if (a.is_zero() || b.is_zero()) return Decimal{};
  const std::uint64_t p = std::uint64_t{a.mantissa()} * b.mantissa();
  const bool fifteen = p < 1000000000000000u;  // else 16 digits
  // One test for both underflows: an exponent of 0 or less before the 15-digit
  // correction stays so after it. It comes before any rounding carry could
  // lift the exponent again, so 0.10000001E-63 x 0.9999999E-64 gives zero.
  int e = a.exponent() + b.exponent() - kBias - (fifteen ? 1 : 0);
  if (e <= 0) return Decimal{};
  // q is the first nine digits of the exact product: eight kept, one rounding.
  const std::uint64_t q6 = p / 1000000u;
  const std::uint64_t q = fifteen ? q6 : q6 / 10;
  auto t = static_cast<std::uint32_t>(q / 10);
  round_up(t, e, static_cast<std::uint32_t>(q % 10));
  return finish(a.negative() != b.negative(), t, e);
}

inline Decimal divide(const Decimal& a, const Decimal& b) {
  using namespace decimal_detail;
  if (b.is_zero()) raise_fault(RunFault::DivideByZero);
  if (a.is_zero()) return Decimal{};
  int e = a.exponent() - b.exponent() + kBias + 1;
  // Tested before the first quotient digit is known, as the long division does.
  if (e > kExponentMax) raise_fault(RunFault::Overflow);
  if (e <= 0) return Decimal{};
  const Dividend n = nine_digit_dividend(a.mantissa(), b.mantissa());
  e -= n.first_zero ? 1 : 0;
  if (e == 0) return Decimal{};
  return finish(a.negative() != b.negative(), round_quotient(n.digits / b.mantissa()), e);
}

inline int compare(const Decimal& a, const Decimal& b) {
  const std::int64_t ka = decimal_detail::order_key(a);
  const std::int64_t kb = decimal_detail::order_key(b);
  return (ka > kb) - (ka < kb);
}

inline Decimal abs_value(const Decimal& a) {
  return Decimal::from_parts(false, a.mantissa(), a.exponent());
}

inline Decimal to_integer(const Decimal& a) {
  using namespace decimal_detail;
  if (a.exponent() <= kBias) return Decimal{};  // zero, or 0 < |a| < 1
  const auto k = static_cast<unsigned>(a.exponent() - kBias);
  if (k >= 9) raise_fault(RunFault::IntegerOutOfRange);
  const std::uint32_t kept = div_pow10(a.mantissa(), 8 - k) * kPow10[8 - k];
  return Decimal::from_parts(a.negative(), kept, a.exponent());
}

inline std::uint16_t to_index(const Decimal& a) {
  using namespace decimal_detail;
  // Subscripts are nearly always plus values from 1 to 99.99999: their whole
  // part is the first one or two digits, with no fault possible.
  if (!a.negative() && static_cast<unsigned>(a.exponent() - (kBias + 1)) < 2) {
    const std::uint32_t two = a.mantissa() / 1000000u;  // d1 d2
    return static_cast<std::uint16_t>(a.exponent() == kBias + 1 ? two / 10 : two);
  }
  if (a.negative()) raise_fault(RunFault::ConvertFloatToInteger);
  if (a.is_zero()) return 0;
  if (a.exponent() <= kBias) raise_fault(RunFault::ConvertFloatToInteger);
  const auto k = static_cast<unsigned>(a.exponent() - kBias);
  if (k >= 6) raise_fault(RunFault::ConvertFloatToInteger);
  const std::uint32_t whole = div_pow10(a.mantissa(), 8 - k);
  // 65536 to 99999 pass the digit test but do not fit the 16-bit result:
  // the same fault as any other value that cannot become a subscript.
  if (whole > 0xFFFFu) raise_fault(RunFault::ConvertFloatToInteger);
  return static_cast<std::uint16_t>(whole);
}

inline std::uint32_t whole_subscript(const Decimal& a) {
  using namespace decimal_detail;
  // Digits before the point, less one: 0 to 4 for 1 to 99999. Zero, values
  // below 1 and negative ones fall outside.
  const auto k = static_cast<unsigned>(a.exponent() - (kBias + 1));
  if (a.negative() || k >= 5) return 0;
  const std::uint32_t whole = div_pow10(a.mantissa(), 7 - k);
  return whole * kPow10[7 - k] == a.mantissa() && whole <= 0xFFFFu ? whole : 0;
}

inline Decimal add_integer(const Decimal& a, const Decimal& b) {
  return to_integer(add(a, b));
}

}  // namespace simeq

#include "decimal/multiply_subtract.h"  // the steps of multiply_subtract

namespace simeq {

inline FusedResult multiply_subtract(const Decimal& a, const Decimal& f, const Decimal& p) {
  const decimal_detail::FusedParts r =
      decimal_detail::multiply_subtract_parts(a.negative(), a.mantissa(), a.exponent(), f, p);
  return FusedResult{
      Decimal::from_parts(r.negative, r.mantissa, static_cast<std::uint8_t>(r.exponent)), r.fault};
}

inline Decimal add_one(const Decimal& x) {
  using namespace decimal_detail;
  // For a plus x from 1 to below 10^8 the unit sits at place E(x) - kBias of
  // x's digits and aligns exactly, nothing falling off: the sum is m(x) plus
  // that unit, as long as it keeps eight digits. Every other x, and a sum that
  // gains a ninth digit, takes the full addition.
  const auto place = static_cast<unsigned>(x.exponent() - (kBias + 1));
  if (!x.negative() && place < 8) {
    const std::uint32_t sum = x.mantissa() + kPow10[7 - place];
    if (sum < kMantissaEnd) return Decimal::from_parts(false, sum, x.exponent());
  }
  return add(x, Decimal::from_int(1));
}

}  // namespace simeq
