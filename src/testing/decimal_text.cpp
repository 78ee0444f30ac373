#include "testing/decimal_text.h"

#include <cstdint>
#include <stdexcept>
#include <string>

namespace simeq::test_support {

Decimal dec(std::string_view text) {
  const auto refuse = [text] { return std::invalid_argument(std::string(text)); };
  std::size_t i = 0;
  bool negative = false;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
  std::uint32_t m = 0;
  int digits = 0;       // significant digits taken into m
  int point_shift = 0;  // the power of ten of the place after the last digit of m
  bool after_point = false;
  for (; i < text.size() && text[i] != 'E'; ++i) {
    const char c = text[i];
    if (c == '.') {
      after_point = true;
      continue;
    }
    if (c < '0' || c > '9') throw refuse();
    if (digits == 0 && c == '0') {
      if (after_point) --point_shift;
      continue;
    }
    if (digits < 8) {
      m = m * 10 + static_cast<std::uint32_t>(c - '0');
      ++digits;
      if (after_point) --point_shift;
    } else {
      if (c != '0') throw refuse();
      if (!after_point) ++point_shift;
    }
  }
  int exponent = 0;
  if (i < text.size()) exponent = std::stoi(std::string(text.substr(i + 1)));
  if (m == 0) return Decimal{};
  // m x 10^point_shift x 10^exponent; widen m to eight digits, m x 10^(e - kMantissaBias).
  for (; digits < 8; ++digits) {
    m *= 10;
    --point_shift;
  }
  const int e = point_shift + exponent + Decimal::kMantissaBias;
  if (e < 1 || e > 255) throw refuse();
  return Decimal::from_parts(negative, m, static_cast<std::uint8_t>(e));
}

}  // namespace simeq::test_support
