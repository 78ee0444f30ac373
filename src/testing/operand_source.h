// Random Decimal operands for the sweeps, biased to the traps of the
// arithmetic: mantissas on rounding edges and runs of 9s, exponents at both
// ends of the range, partners that cancel, carry, overflow or underflow, and
// triples for the elimination's update a - f x p. For tests only.
#pragma once

#include <cstdint>
#include <iterator>
#include <random>

#include "decimal/decimal.h"

namespace simeq::test_support {

class OperandSource {
 public:
  static constexpr std::uint32_t kMin = Decimal::kMantissaMin;
  static constexpr std::uint32_t kMax = Decimal::kMantissaEnd - 1;

  explicit OperandSource(std::uint64_t seed) : rng_(seed) {}

  std::uint32_t below(std::uint32_t n) { return static_cast<std::uint32_t>(rng_() % n); }

  std::uint32_t mantissa() {
    static constexpr std::uint32_t kBoundary[] = {
        10000000, 10000001, 10000005, 19999999, 20000000, 31622776, 31622777, 33333333,
        49999999, 50000000, 50000001, 66666667, 99999990, 99999994, 99999995, 99999999};
    static constexpr std::uint32_t kPow[] = {1,      10,      100,      1000,     10000,
                                             100000, 1000000, 10000000, 100000000};
    switch (below(6)) {
      case 0:
        return kBoundary[below(std::size(kBoundary))];
      case 1: {  // random leading digits, then a run of 9s
        const std::uint32_t run = 1 + below(7);
        return (kMin + below(kMax - kMin + 1)) / kPow[run] * kPow[run] + (kPow[run] - 1);
      }
      case 2: {  // a run of 9s, then random digits
        const std::uint32_t run = 1 + below(8);
        return (kPow[run] - 1) * kPow[8 - run] + below(kPow[8 - run]);
      }
      case 3: {  // one or two digits only
        const std::uint32_t place = below(7);
        return (1 + below(9)) * kMin + below(10) * kPow[place];
      }
      case 4: {  // last digit 4, 5 or 6: on the rounding edge when shifted
        const std::uint32_t m = kMin + below(kMax - kMin + 1);
        return m - m % 10 + 4 + below(3);
      }
      default:
        return kMin + below(kMax - kMin + 1);
    }
  }

  int exponent() {
    static constexpr int kBoundary[] = {1,   2,   3,   8,   9,   10,  63,  64,  65,  66,  120, 127,
                                        128, 129, 130, 136, 137, 191, 192, 193, 247, 248, 254, 255};
    if (below(2) == 0) return kBoundary[below(std::size(kBoundary))];
    return 1 + static_cast<int>(below(255));
  }

  Decimal make(std::uint32_t m, int e) {
    if (below(40) == 0) return Decimal{};
    if (m < kMin) m = kMin;
    if (m > kMax) m = kMax;
    if (e < 1) e = 1;
    if (e > 255) e = 255;
    return Decimal::from_parts(below(2) == 0, m, static_cast<std::uint8_t>(e));
  }

  Decimal any() { return make(mantissa(), exponent()); }

  // A partner for a: related in the way that reaches each operation's traps.
  Decimal partner(const Decimal& a) {
    const int ea = a.is_zero() ? exponent() : a.exponent();
    const std::uint32_t ma = a.is_zero() ? mantissa() : a.mantissa();
    const int delta = static_cast<int>(below(21)) - 10;
    switch (below(7)) {
      case 0:  // exponents close: alignment by 0 to 10 places
        return make(mantissa(), ea + delta);
      case 1: {  // near-equal mantissas: cancellation, first quotient digit 0 or not
        const int near = static_cast<int>(ma) + static_cast<int>(below(41)) - 20;
        return make(static_cast<std::uint32_t>(near), ea + static_cast<int>(below(3)) - 1);
      }
      case 2:  // products at the underflow and overflow limits
        return make(mantissa(), (below(2) == 0 ? 129 : 383) - ea + static_cast<int>(below(5)) - 2);
      case 3:  // quotients at the limits
        return make(mantissa(), ea - (below(2) == 0 ? 126 : -1) + static_cast<int>(below(5)) - 2);
      case 4: {  // products just below a carry to 10^15 or at the 15/16-digit edge
        const std::uint64_t target = below(2) == 0 ? 999999995000000u : 1000000000000000u;
        const auto mb = static_cast<std::int64_t>((target + ma - 1) / ma) + below(5) - 2;
        return make(static_cast<std::uint32_t>(mb), exponent());
      }
      default:
        return any();
    }
  }

  struct Triple {
    Decimal a, f, p;
  };

  // a, f and p for a - f x p: often a close to the product (cancellation of
  // several digits, or a carry when the signs make it a sum), a far from it
  // (alignment by 7 to 10 places), products at the limits, and values of the
  // sizes a real elimination meets.
  Triple triple() {
    if (below(4) == 0) return Triple{mid(), mid(), mid()};
    return triple_with(any());
  }

  // The same for a given p, as a column of the elimination shares it.
  Triple triple_with(const Decimal& p) {
    Triple t;
    t.p = p;
    t.f = below(4) == 0 ? mid() : below(2) == 0 ? partner(p) : any();
    const Decimal product = exact_product(t.f, t.p);
    if (product.is_zero()) {
      t.a = below(2) == 0 ? partner(t.f) : any();
      return t;
    }
    const int ep = product.exponent();
    switch (below(6)) {
      case 0: {  // |a| near |product|: a difference or a sum, by the signs
        const int near =
            static_cast<int>(product.mantissa()) + static_cast<int>(below(2001)) - 1000;
        t.a = make(static_cast<std::uint32_t>(near), ep + static_cast<int>(below(3)) - 1);
        break;
      }
      case 1: {  // the product's first digits, then random ones
        std::uint32_t unit = 10;
        for (std::uint32_t k = below(7); k > 0; --k) unit *= 10;
        t.a = make(product.mantissa() / unit * unit + below(unit), ep);
        break;
      }
      case 2:  // far apart
        t.a = make(mantissa(), ep + (below(2) == 0 ? 1 : -1) * (7 + static_cast<int>(below(4))));
        break;
      case 3:
        t.a = partner(product);
        break;
      case 4:  // a few places apart, as in a real elimination
        t.a = make(mantissa(), ep + static_cast<int>(below(7)) - 3);
        break;
      default:
        t.a = any();
        break;
    }
    return t;
  }

  // A value of the size an elimination meets: exponents 120 to 140.
  Decimal mid() {
    const auto e = static_cast<std::uint8_t>(120 + below(21));
    return Decimal::from_parts(below(2) == 0, mantissa(), e);
  }

 private:
  // f x p rounded half away from zero with no fault (zero when it would
  // underflow or overflow): only a guide for placing a.
  static Decimal exact_product(const Decimal& f, const Decimal& p) {
    if (f.is_zero() || p.is_zero()) return Decimal{};
    std::uint64_t c = std::uint64_t{f.mantissa()} * p.mantissa();
    int e = f.exponent() + p.exponent() - Decimal::kExponentBias;
    if (c < 1000000000000000u) {
      c *= 10;
      --e;
    }
    auto t = static_cast<std::uint32_t>((c + 50000000u) / 100000000u);
    if (t == Decimal::kMantissaEnd) {
      t = Decimal::kMantissaMin;
      ++e;
    }
    if (e < 1 || e > Decimal::kExponentMax) return Decimal{};
    return Decimal::from_parts(f.negative() != p.negative(), t, static_cast<std::uint8_t>(e));
  }

  std::mt19937_64 rng_;
};

}  // namespace simeq::test_support
