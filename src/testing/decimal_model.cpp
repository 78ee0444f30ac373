// The exact model: a value is sign x c x 10^q with c a 128-bit whole number.
// Results are rounded half away from zero to eight significant digits by one
// function, which judges underflow on the unrounded value and overflow on the
// rounded one.
#include "testing/decimal_model.h"

namespace simeq::test_support {

namespace {

__extension__ typedef unsigned __int128 Big;
__extension__ typedef __int128 SignedBig;

Big pow10(int n) {
  Big p = 1;
  for (int i = 0; i < n; ++i) p *= 10;
  return p;
}

int digit_count(Big c) {
  int n = 0;
  for (; c != 0; c /= 10) ++n;
  return n;
}

// m(x) x 10^(E(x) - kMantissaBias): the value's coefficient and power of ten.
int power_of(const Decimal& x) {
  return x.exponent() - Decimal::kMantissaBias;
}

Outcome fault(RunFault f) {
  return Outcome{static_cast<int>(f), Decimal{}, 0};
}
Outcome value(Decimal d) {
  return Outcome{0, d, 0};
}

// sign x c x 10^q rounded to eight digits. The value is written
// 0.d1d2... x 10^(E - kExponentBias); an E of 0 or less before rounding
// gives zero.
Outcome round_exact(bool negative, Big c, int q) {
  if (c == 0) return value(Decimal{});
  const int n = digit_count(c);
  int e = n + q + Decimal::kExponentBias;
  if (e <= 0) return value(Decimal{});
  Big t;
  if (n > 8) {
    const Big unit = pow10(n - 8);
    t = c / unit;
    if (2 * (c % unit) >= unit) ++t;
    if (t == pow10(8)) {
      t /= 10;
      ++e;
    }
  } else {
    t = c * pow10(8 - n);
  }
  if (e > 255) return fault(RunFault::Overflow);
  return value(
      Decimal::from_parts(negative, static_cast<std::uint32_t>(t), static_cast<std::uint8_t>(e)));
}

Decimal negated(const Decimal& b) {
  return Decimal::from_parts(!b.negative(), b.mantissa(), b.exponent());
}

}  // namespace

Outcome add(const Decimal& a, const Decimal& b) {
  if (a.is_zero()) return value(b);
  if (b.is_zero()) return value(a);
  const Decimal& l = a.exponent() >= b.exponent() ? a : b;
  const Decimal& s = a.exponent() >= b.exponent() ? b : a;
  const int d = l.exponent() - s.exponent();
  if (l.negative() == s.negative()) {
    // The exact sum; far below L's last place S only needs to be "a little".
    Big c;
    int q;
    if (d <= 28) {
      c = Big{l.mantissa()} * pow10(d) + s.mantissa();
      q = power_of(s);
    } else {
      c = Big{l.mantissa()} * pow10(28) + 1;
      q = power_of(l) - 28;
    }
    return round_exact(l.negative(), c, q);
  }
  // Unlike signs: S is first rounded, half away from zero, to a whole number
  // of L's last places; the difference of the two is then exact.
  Big k = 0;
  if (d <= 28) {
    const Big unit = pow10(d);
    k = s.mantissa() / unit;
    if (2 * (s.mantissa() % unit) >= unit) ++k;
  }
  const SignedBig diff = SignedBig{l.mantissa()} - static_cast<SignedBig>(k);
  const bool negative = diff < 0 ? s.negative() : l.negative();
  const Big c = static_cast<Big>(diff < 0 ? -diff : diff);
  return round_exact(negative, c, power_of(l));
}

Outcome subtract(const Decimal& a, const Decimal& b) {
  return test_support::add(a, b.is_zero() ? b : negated(b));
}

Outcome multiply(const Decimal& a, const Decimal& b) {
  if (a.is_zero() || b.is_zero()) return value(Decimal{});
  return round_exact(a.negative() != b.negative(), Big{a.mantissa()} * b.mantissa(),
                     power_of(a) + power_of(b));
}

Outcome divide(const Decimal& a, const Decimal& b) {
  if (b.is_zero()) return fault(RunFault::DivideByZero);
  if (a.is_zero()) return value(Decimal{});
  // Overflow is judged on the exponent a quotient digit of 1 or more would
  // need, before the digits are known.
  if (a.exponent() - b.exponent() + Decimal::kExponentBias + 1 > 255)
    return fault(RunFault::Overflow);
  // Twenty extra digits: the floor keeps every digit the rounding looks at,
  // and no tie can hide in the remainder, as the rounding unit is even.
  const Big c = Big{a.mantissa()} * pow10(20) / b.mantissa();
  return round_exact(a.negative() != b.negative(), c, power_of(a) - power_of(b) - 20);
}

int compare(const Decimal& a, const Decimal& b) {
  const auto signed_of = [](const Decimal& x) { return x.is_zero() ? 0 : x.negative() ? -1 : 1; };
  const int sa = signed_of(a);
  const int sb = signed_of(b);
  if (sa != sb) return sa < sb ? -1 : 1;
  if (sa == 0) return 0;
  // Same sign: compare magnitudes exactly, the larger power brought down.
  int magnitude;
  const int shift = a.exponent() - b.exponent();
  if (shift > 20) {
    magnitude = 1;
  } else if (shift < -20) {
    magnitude = -1;
  } else {
    const Big ma = Big{a.mantissa()} * pow10(shift > 0 ? shift : 0);
    const Big mb = Big{b.mantissa()} * pow10(shift < 0 ? -shift : 0);
    magnitude = ma > mb ? 1 : ma < mb ? -1 : 0;
  }
  return sa * magnitude;
}

Outcome to_integer(const Decimal& a) {
  if (a.is_zero()) return value(a);
  const int q = power_of(a);
  if (q >= 1) return fault(RunFault::IntegerOutOfRange);  // |a| >= 10^8
  if (q <= -8) return value(Decimal{});                   // |a| < 1
  const Big whole = a.mantissa() / pow10(-q);
  return round_exact(a.negative(), whole, 0);
}

Outcome to_index(const Decimal& a) {
  if (a.negative()) return fault(RunFault::ConvertFloatToInteger);
  if (a.is_zero()) return Outcome{};
  const int q = power_of(a);
  if (q <= -8) return fault(RunFault::ConvertFloatToInteger);  // a < 1
  if (q >= -2) return fault(RunFault::ConvertFloatToInteger);  // a >= 100000
  const Big whole = a.mantissa() / pow10(-q);
  if (whole > 65535) return fault(RunFault::ConvertFloatToInteger);
  return Outcome{0, Decimal{}, static_cast<std::uint16_t>(whole)};
}

}  // namespace simeq::test_support
