// Test helper: Decimal values written the way people write numbers, so that
// tables of cases read like the worked examples they come from.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

#include "decimal/decimal.h"

namespace simeq::test_support {

// "-0.00012345678", "1.0E-10", "24.5": at most eight significant digits.
// Built from parts, so it needs no arithmetic.
inline Decimal dec(std::string_view text) {
  bool negative = false;
  std::size_t i = 0;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
  std::string digits;
  int before_point = 0;
  bool point = false;
  for (; i < text.size() && text[i] != 'E'; ++i) {
    if (text[i] == '.') {
      point = true;
    } else {
      digits.push_back(text[i]);
      if (!point) ++before_point;
    }
  }
  const int power = i < text.size() ? std::stoi(std::string(text.substr(i + 1))) : 0;
  const std::size_t first = digits.find_first_not_of('0');
  if (first == std::string::npos) return Decimal{};
  std::string sig = digits.substr(first);
  sig.erase(sig.find_last_not_of('0') + 1);
  if (sig.size() > 8) throw std::invalid_argument("more than eight digits");
  sig.resize(8, '0');
  const int e = before_point - static_cast<int>(first) + power;
  return Decimal::from_parts(negative, static_cast<std::uint32_t>(std::stoul(sig)),
                             static_cast<std::uint8_t>(e + Decimal::kExponentBias));
}

}  // namespace simeq::test_support
