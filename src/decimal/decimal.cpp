// The arithmetic of Decimal: each operation follows the digit-by-digit rules
// of the eight-digit format, worked on binary whole numbers. The mantissa is
// one uint32 (10^7..10^8-1), products and quotients fit in 64 bits, so every
// operation is a handful of machine instructions and nothing is allocated.
#include "decimal/decimal.h"

#include <stdexcept>

#include "runtime/run_fault.h"

namespace simeq {

namespace {

constexpr std::uint32_t kMantissaMin = 10000000u;   // 10^7: d1 = 1
constexpr std::uint32_t kMantissaEnd = 100000000u;  // 10^8: one digit too many
constexpr int kExponentMax = 255;

constexpr std::uint32_t kPow10[10] = {1u,      10u,      100u,      1000u,      10000u,
                                      100000u, 1000000u, 10000000u, 100000000u, 1000000000u};

// n / 10^j by a multiply and a shift instead of a hardware division, for the
// digit counts that vary at run time. With k = 28 + bit_width(10^j) and
// M = floor(2^k / 10^j) + 1, (n * M) >> k is exact for every n < 2^27 (all
// mantissas), and n * M stays below 2^57.
struct Reciprocal {
  std::uint64_t multiplier;
  unsigned shift;
};
constexpr Reciprocal reciprocal(int j) {
  unsigned width = 0;
  for (std::uint32_t p = kPow10[j]; p != 0; p >>= 1) ++width;
  const unsigned k = 28 + width;
  return Reciprocal{(std::uint64_t{1} << k) / kPow10[j] + 1, k};
}
constexpr Reciprocal kReciprocal10[9] = {reciprocal(0), reciprocal(1), reciprocal(2),
                                         reciprocal(3), reciprocal(4), reciprocal(5),
                                         reciprocal(6), reciprocal(7), reciprocal(8)};

// n / 10^j for n < 2^27, 0 <= j <= 8.
inline std::uint32_t div_pow10(std::uint32_t n, unsigned j) {
  const Reciprocal& r = kReciprocal10[j];
  return static_cast<std::uint32_t>((n * r.multiplier) >> r.shift);
}

// The one place that turns a finished mantissa and exponent into a result:
// above 255 is fault 5, 0 or less is the single zero.
inline Decimal finish(bool negative, std::uint32_t t, int e) {
  if (e > kExponentMax) raise_fault(RunFault::Overflow);
  if (e <= 0) return Decimal{};
  return Decimal::from_parts(negative, t, static_cast<std::uint8_t>(e));
}

// Rounds t up by one unit when the rounding digit asks for it. A carry out of
// the eighth digit (99999999 + 1) becomes 10000000 with the exponent raised.
inline void round_up(std::uint32_t& t, int& e, std::uint32_t r) {
  if (r >= 5 && ++t == kMantissaEnd) {
    t = kMantissaMin;
    ++e;
  }
}

}  // namespace

bool Decimal::valid_bytes(const Bytes& b) {
  if (b[4] > 1) return false;
  if (b[5] == 0) return b[0] == 0 && b[1] == 0 && b[2] == 0 && b[3] == 0 && b[4] == 0;
  for (int i = 0; i < 4; ++i) {
    if ((b[i] >> 4) > 9 || (b[i] & 0x0F) > 9) return false;
  }
  return (b[0] >> 4) != 0;
}

Decimal Decimal::from_bytes(const Bytes& b) {
  if (!valid_bytes(b)) throw std::invalid_argument("Decimal::from_bytes: malformed bytes");
  std::uint32_t m = 0;
  for (int i = 0; i < 4; ++i) m = m * 100 + (b[i] >> 4) * 10u + (b[i] & 0x0Fu);
  return from_parts(b[4] == 1, m, b[5]);
}

Decimal::Bytes Decimal::bytes() const {
  const auto pair = [](std::uint32_t two) {
    return static_cast<std::uint8_t>(((two / 10) << 4) | (two % 10));
  };
  const std::uint32_t hi = mantissa_ / 10000;
  const std::uint32_t lo = mantissa_ % 10000;
  return Bytes{pair(hi / 100),
               pair(hi % 100),
               pair(lo / 100),
               pair(lo % 100),
               negative_ ? std::uint8_t{1} : std::uint8_t{0},
               exponent_};
}

Decimal add(const Decimal& a, const Decimal& b) {
  // A zero operand leaves the other unchanged (zero is aligned away entirely).
  if (a.is_zero()) return b;
  if (b.is_zero()) return a;
  const bool a_is_l = a.exponent() >= b.exponent();
  const Decimal& l = a_is_l ? a : b;
  const Decimal& s = a_is_l ? b : a;
  const unsigned d = static_cast<unsigned>(l.exponent() - s.exponent());

  // Align S to L's last place; r is the first digit that falls off.
  std::uint32_t w = s.mantissa();
  std::uint32_t r = 0;
  if (d >= 9) {
    w = 0;
  } else if (d > 0) {
    const std::uint32_t q = div_pow10(w, d - 1);
    w = q / 10;
    r = q % 10;
  }
  int e = l.exponent();

  if (l.negative() == s.negative()) {
    std::uint32_t t = l.mantissa() + w;
    if (t >= kMantissaEnd) {
      r = t % 10;
      t /= 10;
      ++e;
    }
    round_up(t, e, r);
    return finish(l.negative(), t, e);
  }

  // Different signs: S is rounded at L's last place before the difference is
  // taken, and the zeros shifted in below are not a guard digit.
  auto t =
      static_cast<std::int32_t>(l.mantissa()) - static_cast<std::int32_t>(w) - (r >= 5 ? 1 : 0);
  bool negative = l.negative();
  if (t < 0) {
    t = -t;
    negative = s.negative();
  }
  if (t == 0) return Decimal{};
  auto u = static_cast<std::uint32_t>(t);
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

Decimal subtract(const Decimal& a, const Decimal& b) {
  if (b.is_zero()) return a;
  return add(a, Decimal::from_parts(!b.negative(), b.mantissa(), b.exponent()));
}

Decimal multiply(const Decimal& a, const Decimal& b) {
  if (a.is_zero() || b.is_zero()) return Decimal{};
  int e = a.exponent() + b.exponent() - 128;
  if (e <= 0) return Decimal{};
  const std::uint64_t p = std::uint64_t{a.mantissa()} * b.mantissa();
  // q is the first nine digits of the exact product: eight kept, one rounding.
  std::uint64_t q;
  if (p < 1000000000000000u) {  // 15 digits
    // Underflow is judged here, before any rounding carry could lift e again.
    if (--e == 0) return Decimal{};
    q = p / 1000000u;
  } else {
    q = p / 10000000u;
  }
  auto t = static_cast<std::uint32_t>(q / 10);
  round_up(t, e, static_cast<std::uint32_t>(q % 10));
  return finish(a.negative() != b.negative(), t, e);
}

Decimal divide(const Decimal& a, const Decimal& b) {
  if (b.is_zero()) raise_fault(RunFault::DivideByZero);
  if (a.is_zero()) return Decimal{};
  int e = a.exponent() - b.exponent() + 129;
  // Tested before the first quotient digit is known, as the long division does.
  if (e > kExponentMax) raise_fault(RunFault::Overflow);
  if (e <= 0) return Decimal{};
  // Nine quotient digits at once: the long division's digits are those of
  // floor(m(a) * 10^8 / m(b)), or of 10^9 when its first digit would be 0.
  std::uint64_t n = a.mantissa();
  if (a.mantissa() < b.mantissa()) {
    if (--e == 0) return Decimal{};
    n *= 1000000000u;
  } else {
    n *= 100000000u;
  }
  const std::uint64_t q = n / b.mantissa();
  auto t = static_cast<std::uint32_t>(q / 10);
  if (q % 10 >= 5) ++t;  // cannot reach 10^8: m(a) / m(b) < 9.99999995
  return finish(a.negative() != b.negative(), t, e);
}

int compare(const Decimal& a, const Decimal& b) {
  if (a.negative() != b.negative()) return a.negative() ? -1 : 1;
  // Exponent, then the digits: the order of the bytes 5, 0, 1, 2, 3.
  const std::uint64_t ka = (std::uint64_t{a.exponent()} << 32) | a.mantissa();
  const std::uint64_t kb = (std::uint64_t{b.exponent()} << 32) | b.mantissa();
  const int order = (ka > kb) - (ka < kb);
  return a.negative() ? -order : order;
}

Decimal abs_value(const Decimal& a) {
  return Decimal::from_parts(false, a.mantissa(), a.exponent());
}

Decimal to_integer(const Decimal& a) {
  if (a.exponent() < 129) return Decimal{};  // zero, or 0 < |a| < 1
  const unsigned k = a.exponent() - 128u;
  if (k >= 9) raise_fault(RunFault::IntegerOutOfRange);
  const std::uint32_t kept = div_pow10(a.mantissa(), 8 - k) * kPow10[8 - k];
  return Decimal::from_parts(a.negative(), kept, a.exponent());
}

std::uint16_t to_index(const Decimal& a) {
  if (a.negative()) raise_fault(RunFault::ConvertFloatToInteger);
  if (a.is_zero()) return 0;
  if (a.exponent() <= 128) raise_fault(RunFault::ConvertFloatToInteger);
  const unsigned k = a.exponent() - 128u;
  if (k >= 6) raise_fault(RunFault::ConvertFloatToInteger);
  const std::uint32_t whole = div_pow10(a.mantissa(), 8 - k);
  // 65536 to 99999 pass the digit test but do not fit the 16-bit result:
  // the same fault as any other value that cannot become a subscript.
  if (whole > 0xFFFFu) raise_fault(RunFault::ConvertFloatToInteger);
  return static_cast<std::uint16_t>(whole);
}

Decimal add_integer(const Decimal& a, const Decimal& b) {
  return to_integer(add(a, b));
}

}  // namespace simeq
