// The arithmetic of Decimal, defined here so that every caller inlines it: each
// operation follows the digit-by-digit rules of the eight-digit format, worked
// on binary whole numbers. The mantissa is one uint32 (10^7..10^8-1), products
// and quotients fit in 64 bits, so an operation is a handful of machine
// instructions, far cheaper than the call that would otherwise wrap it.
// Included by decimal.h; not to be included on its own.
#pragma once

#include <bit>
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

inline std::uint64_t pick64(bool c, std::uint64_t x, std::uint64_t y) {
  const std::uint64_t mask = 0u - static_cast<std::uint64_t>(c);
  return (x & mask) | (y & ~mask);
}

// 10^(8 - d) for d = 0 to 8, and 0 from d = 9 on.
inline constexpr std::uint64_t kScale[10] = {100000000u, 10000000u, 1000000u, 100000u, 10000u,
                                             1000u,      100u,      10u,      1u,      0u};

// The number of decimal digits of n (0 for n = 0), n below 10^9: from the
// bit width, then one comparison.
inline unsigned decimal_digits(std::uint32_t n) {
  assert(n < kPow10[9]);
  const auto width = static_cast<unsigned>(std::bit_width(n));
  const unsigned guess = (width * 1233) >> 12;  // floor(width x log10(2))
  return guess + static_cast<unsigned>(n >= kPow10[guess]);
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
  // Nine quotient digits at once: the long division's digits are those of
  // floor(m(a) * 10^8 / m(b)), or of 10^9 when its first digit would be 0.
  const bool first_zero = a.mantissa() < b.mantissa();
  e -= first_zero ? 1 : 0;
  if (e == 0) return Decimal{};
  const std::uint64_t n = std::uint64_t{a.mantissa()} * (first_zero ? 1000000000u : 100000000u);
  const std::uint64_t q = n / b.mantissa();
  auto t = static_cast<std::uint32_t>(q / 10);
  t += q % 10 >= 5 ? 1u : 0u;  // cannot reach 10^8: m(a) / m(b) < 9.99999995
  return finish(a.negative() != b.negative(), t, e);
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

inline Decimal add_integer(const Decimal& a, const Decimal& b) {
  return to_integer(add(a, b));
}

namespace decimal_detail {

// A result by its parts (zero: mantissa and exponent 0), so that a loop over
// many elements keeps no Decimal in a register from one element to the next.
struct FusedParts {
  std::uint32_t mantissa = 0;
  int exponent = 0;
  bool negative = false;
  FusedFault fault = FusedFault::None;
};

// multiply_subtract with a given by its parts.
inline FusedParts multiply_subtract_parts(bool a_negative, std::uint32_t a_mantissa, int a_exponent,
                                          const Decimal& f, const Decimal& p) {
  const FusedParts unchanged{a_mantissa, a_exponent, a_negative, FusedFault::None};
  if (f.is_zero() || p.is_zero()) return unchanged;
  // The product as multiply forms it, kept as t and e. A 15-digit product is
  // scaled by ten, so that the rounding digit is always the ninth of 16.
  std::uint64_t product = std::uint64_t{f.mantissa()} * p.mantissa();
  const bool fifteen = product < 1000000000000000u;
  int e = f.exponent() + p.exponent() - kBias - static_cast<int>(fifteen);
  if (e <= 0) return unchanged;  // the product underflows to zero
  product = pick64(fifteen, product * 10, product);
  auto t = static_cast<std::uint32_t>((product + 50000000u) / 100000000u);
  const bool product_carry = t == kMantissaEnd;
  t = pick(product_carry, kMantissaMin, t);
  e += static_cast<int>(product_carry);
  if (e > kExponentMax) return FusedParts{0, 0, false, FusedFault::Multiply};
  // Subtracting the product is adding y, the product with the sign inverted.
  const bool y_negative = f.negative() == p.negative();
  if (a_exponent == 0) return FusedParts{t, e, y_negative, FusedFault::None};

  const std::uint64_t ka = (static_cast<std::uint64_t>(a_exponent) << 32) | a_mantissa;
  const std::uint64_t ky = (static_cast<std::uint64_t>(e) << 32) | t;
  const bool a_is_l = ka >= ky;
  const std::uint64_t kl = a_is_l ? ka : ky;
  const std::uint64_t ks = a_is_l ? ky : ka;
  const bool negative = a_is_l ? a_negative : y_negative;
  const auto ml = static_cast<std::uint32_t>(kl);
  const auto el = static_cast<int>(kl >> 32);
  const auto d = static_cast<unsigned>(el - static_cast<int>(ks >> 32));
  // S exactly, at L's scale with eight more digits: 10^8 x m(L) stands for
  // L. From d = 9 on S has no effect, on the sum or on the difference.
  const std::uint64_t x = std::uint64_t{static_cast<std::uint32_t>(ks)} * kScale[d < 9 ? d : 9];

  // Both ways at once, as the signs are as often equal as not and a branch
  // on them would be mispredicted half the time.
  // Equal signs: the exact sum rounded once, at its ninth digit if it has
  // nine (z >= 10^16), else at its eighth (z scaled by ten: one rounding).
  const std::uint64_t z = std::uint64_t{ml} * 100000000u + x;
  const bool nine = z >= 10000000000000000u;
  auto ts = static_cast<std::uint32_t>((pick64(nine, z, z * 10) + 500000000u) / 1000000000u);
  int es = el + static_cast<int>(nine);
  const bool sum_carry = ts == kMantissaEnd;
  ts = pick(sum_carry, kMantissaMin, ts);
  es += static_cast<int>(sum_carry);
  // Different signs: S rounded half up at L's last place, then the exact
  // difference, with zeros shifted in for the digits that cancelled.
  // One leading digit lost is common and costs a comparison; more are rare.
  const std::uint32_t td = ml - static_cast<std::uint32_t>((x + 50000000u) / 100000000u);
  const bool short_by_one = td < kMantissaMin;
  const std::uint32_t td1 = pick(short_by_one, td * 10, td);
  const int ed1 = el - static_cast<int>(short_by_one);

  // The result by selection; the rare ends (an overflow of the sum, a
  // difference that cancels by two digits or more) after.
  const bool same = a_negative == y_negative;
  const std::uint32_t tt = pick(same, ts, td1);
  const int te = same ? es : ed1;
  const bool differ = !same;
  const bool rare = (same & (es > kExponentMax)) | (differ & ((td1 < kMantissaMin) | (ed1 <= 0)));
  if (rare) {
    if (same) return FusedParts{0, 0, false, FusedFault::Subtract};
    if (td == 0) return FusedParts{};
    const unsigned zeros = 8 - decimal_digits(td);
    const int ed = el - static_cast<int>(zeros);
    if (ed <= 0) return FusedParts{};
    return FusedParts{td * kPow10[zeros], ed, negative, FusedFault::None};
  }
  return FusedParts{tt, te, negative, FusedFault::None};
}

}  // namespace decimal_detail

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
