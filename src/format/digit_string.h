// DigitString: a value taken apart for laying out: a carry digit, the eight
// mantissa digits, the sign and the decimal exponent e (value = 0.d1..d8 x
// 10^e). Rounding to a field happens here, on the digits, so that a field
// shows exactly the digits the value holds, rounded half up at one place.
#pragma once

#include <array>

#include "decimal/decimal.h"

namespace simeq {

class DigitString {
 public:
  explicit DigitString(const Decimal& v)
      : exponent_(v.is_zero() ? 0 : v.exponent() - Decimal::kExponentBias),
        negative_(v.negative()),
        zero_(v.is_zero()) {
    std::uint32_t m = v.mantissa();
    for (int i = 8; i >= 1; --i) {
      digits_[static_cast<std::size_t>(i)] = static_cast<char>('0' + m % 10);
      m /= 10;
    }
  }

  bool zero() const { return zero_; }
  bool negative() const { return negative_; }
  int exponent() const { return exponent_; }

  // Rounds for a field with `decimals` digits after the point: at position
  // n = e + decimals (n = decimals for a value below 0.1), half up, when a
  // digit follows within the eight. A carry out of d1 lands in the carry
  // digit, which is then read first, and e grows by one. So 0.99999999 for
  // two decimals becomes 1.00 (digits "100...", e = 1). Zero is never rounded.
  void round(int decimals) {
    if (zero_) return;
    const int n = exponent_ >= 0 ? exponent_ + decimals : decimals;
    if (n >= 8 || digits_[static_cast<std::size_t>(n + 1)] < '5') return;
    int i = n;
    while (digits_[static_cast<std::size_t>(i)] == '9')
      digits_[static_cast<std::size_t>(i--)] = '0';
    ++digits_[static_cast<std::size_t>(i)];
    if (i == 0) {
      next_ = 0;
      ++exponent_;
    }
  }

  // The next digit, left to right; zeros stand in past the eighth.
  char next() { return next_ <= 8 ? digits_[static_cast<std::size_t>(next_++)] : '0'; }

 private:
  std::array<char, 9> digits_{'0'};  // [0] is the carry digit
  int next_ = 1;
  int exponent_;
  bool negative_;
  bool zero_;
};

}  // namespace simeq
