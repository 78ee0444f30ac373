// DigitString: a value taken apart for laying out: the eight mantissa digits
// d1 to d8, the sign and the decimal exponent e (value = 0.d1..d8 x 10^e).
// Rounding to a field happens here, on the digits, so that a field shows
// exactly the digits the value holds, rounded half up at one place.
//
// The carry digit in front of d1 is not stored: a rounding that carries into
// it leaves 1 followed by zeros, which is the same as d1..d8 = 10000000 with
// e one greater, and that is what is kept.
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "decimal/decimal.h"

namespace simeq {

// "00" to "99", for turning a number into digits two at a time.
inline constexpr std::array<char, 200> kDigitPairs = [] {
  std::array<char, 200> t{};
  for (std::size_t i = 0; i < 100; ++i) {
    t[2 * i] = static_cast<char>('0' + i / 10);
    t[2 * i + 1] = static_cast<char>('0' + i % 10);
  }
  return t;
}();

class DigitString {
 public:
  explicit DigitString(const Decimal& v)
      : mantissa_(v.mantissa()),
        // 0 for zero, without a branch: zeros come amid other values.
        exponent_((v.exponent() - Decimal::kExponentBias) & -static_cast<int>(!v.is_zero())),
        negative_(v.negative()),
        zero_(v.is_zero()) {}

  bool zero() const { return zero_; }
  // d1..d8 as one whole number (after round, as rounded).
  std::uint32_t mantissa() const { return mantissa_; }
  bool negative() const { return negative_; }
  int exponent() const { return exponent_; }

  // Rounds for a field with `decimals` digits after the point: at position
  // n = e + decimals (n = decimals for a value below 0.1), half up, when a
  // digit follows within the eight. So 0.99999999 for two decimals becomes
  // 1.00 (digits "10000000", e = 1). Zero is never rounded.
  //
  // Adding 5 at position n + 1 carries into position n exactly when d(n+1)
  // is 5 or more, and leaves d1..dn as adding one there would. The digits
  // behind position n are then not those of the value, but no layout shows
  // them: a layout reads at most n digits, or n + 1 after a carry out of d1.
  //
  // No branch on the value: fields of mixed sizes and signs follow one path.
  void round(int decimals) {
    const int n = (exponent_ > 0 ? exponent_ : 0) + decimals;
    const std::uint32_t keep = zero_ ? 0 : ~std::uint32_t{0};
    mantissa_ += half_unit(n) & keep;
    const bool carry = mantissa_ >= Decimal::kMantissaEnd;
    mantissa_ = carry ? Decimal::kMantissaMin : mantissa_;
    exponent_ += carry ? 1 : 0;
  }

  // d1 to d8 as characters, d1 first in memory when stored.
  std::uint64_t characters() const { return digits() | kZeros; }

  // d1 to d8 as byte values 0 to 9, d1 first in memory when stored; a shift
  // then brings in zero digits, and or-ing in kZeros makes characters. The
  // digits are split in halves, quarters and eighths side by side in one
  // word, each division by a multiply and shift that is exact in its range
  // (x / 100 as x * 10486 >> 20 for x below 43699, x / 10 as x * 103 >> 10
  // below 179).
  std::uint64_t digits() const {
    const std::uint64_t halves = mantissa_ / 10000 | (std::uint64_t{mantissa_ % 10000} << 32);
    const std::uint64_t hundreds = (halves * 10486 >> 20) & 0x0000007F0000007Fu;
    const std::uint64_t quarters = hundreds | ((halves - hundreds * 100) << 16);
    const std::uint64_t tens = (quarters * 103 >> 10) & 0x000F000F000F000Fu;
    // d1 is in the low byte: first in memory on a little-endian machine.
    const std::uint64_t eighths = tens | ((quarters - tens * 10) << 8);
    if constexpr (std::endian::native == std::endian::little) {
      return eighths;
    } else {
      std::uint64_t swapped = 0;
      for (int i = 0; i < 8; ++i) swapped |= (eighths >> (8 * i) & 0xFF) << (56 - 8 * i);
      return swapped;
    }
  }

  static constexpr std::uint64_t kZeros = 0x3030303030303030u;

  // What round adds for rounding position n (0 on).
  static std::uint32_t half_unit(int n) {
    return kHalfUnit[static_cast<std::size_t>(n < 8 ? n : 8)];
  }

  // The characters of characters() from digit k + 1 on (k from 0 to 7),
  // followed by zeros.
  static std::uint64_t drop_digits(std::uint64_t chars, int k) {
    const int bits = 8 * k;
    if constexpr (std::endian::native == std::endian::little)
      return (chars >> bits) | (kZeros & ~(~std::uint64_t{0} >> bits));
    else
      return (chars << bits) | (kZeros & ~(~std::uint64_t{0} << bits));
  }

 private:
  // 5 at position n + 1 of the eight digits, for n from 0 to 7; nothing for
  // n = 8 on, where no digit follows.
  static constexpr std::array<std::uint32_t, 9> kHalfUnit{50000000, 5000000, 500000, 50000, 5000,
                                                          500,      50,      5,      0};

  std::uint32_t mantissa_;
  int exponent_;
  bool negative_;
  bool zero_;
};

}  // namespace simeq
