// The number scanner's short way, for scan_number: most values are typed
// plainly and end within the next sixteen positions of their line, and such
// a value is taken from bit masks of those positions without a loop over
// its characters. Kept inline so that it becomes part of the input
// statement's walk.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "decimal/decimal.h"
#include "decimal/powers_of_ten.h"
#include "input/input_line.h"
#include "input/line_window.h"
#include "input/next_input_char.h"
#include "io/io_list.h"

namespace simeq {

namespace short_value_detail {

constexpr int kSignificantDigits = Decimal::kDigits;
constexpr unsigned kDigitsKept = Decimal::kDigits;
constexpr std::uint64_t kZeros = 0x3030303030303030u;

inline std::uint64_t load8(const char* p) {
  std::uint64_t x;
  std::memcpy(&x, p, sizeof x);
  return x;
}

// The whole number that the first n (1 to 8) bytes of `bytes` spell as
// digits, the first in the lowest byte.
inline std::uint32_t digits_value_of(std::uint64_t bytes, std::size_t n) {
  // Digits as 0 to 9; shifted up so that the bytes behind the digits drop
  // out and zeros lead instead.
  std::uint64_t x = (bytes ^ kZeros) << (8 * (8 - n));
  x = x * 10 + (x >> 8);
  x = (((x & 0x000000FF000000FFu) * (100 + (1000000ull << 32))) +
       (((x >> 16) & 0x000000FF000000FFu) * (1 + (10000ull << 32)))) >>
      32;
  return static_cast<std::uint32_t>(x);
}

}  // namespace short_value_detail

// The common case, taken from bit masks of the sixteen positions at the
// current one with no loop: an optional minus, then digits with at most one
// point among them, ended within those positions by a comma or by the end of
// what was typed. Stores what scan_number_by_rules would and returns true;
// for any other value, and for an INTEGER that it would refuse, returns
// false with nothing read.
inline bool scan_short_value(InputState& state, ValueKind kind, Decimal& value) {
  using namespace short_value_detail;
  // The window and the digits of a value in it are loaded from at most this
  // many positions.
  constexpr std::size_t kReach = 24;
  if (state.read + kReach > InputLine::kStorage) return false;
  const char* const p = state.line.positions.data() + state.read;
  const LineWindow w = line_window(p);
  // The first character that is no digit, a minus in front aside; when it
  // is the point, the one behind that ends the value.
  const unsigned minus = p[0] == '-';
  std::uint32_t stops = (w.non_digit & ~minus) | (1u << 16);
  const auto first = static_cast<unsigned>(std::countr_zero(stops));
  const unsigned point = p[first] == '.';
  stops &= stops - point;
  const auto end = static_cast<unsigned>(std::countr_zero(stops));
  if (end >= 16 || end == minus + point) return false;  // too long, or no digit
  const bool comma = p[end] == ',';
  if (!comma && state.read + end != state.line.length) return false;

  const std::uint32_t nonzero = w.nonzero_digit & ((1u << end) - 1);
  if (nonzero == 0) {
    if (kind == ValueKind::Integer && point) return false;
    value = Decimal{};
  } else {
    const unsigned point_at = point ? first : end;  // where a point is or would be
    const auto f = static_cast<unsigned>(std::countr_zero(nonzero));
    // The digits before the point, or minus the zeros behind it.
    const int e = static_cast<int>(point_at) - static_cast<int>(f) + (f > point_at ? 1 : 0);
    if (kind == ValueKind::Integer && (point || e > kSignificantDigits)) return false;
    // The digits from the first non-zero one with the point cut out: those
    // ahead of it from one load, those behind it from the next.
    const bool point_inside = f < point_at && point;
    const unsigned ahead = point_inside && point_at - f < 8 ? point_at - f : 8;
    const unsigned n = end - f - (point_inside ? 1 : 0);
    const unsigned kept = n < kDigitsKept ? n : kDigitsKept;
    const std::uint64_t ahead_mask = ~std::uint64_t{0} >> (64 - 8 * ahead);
    const std::uint64_t digits = (load8(p + f) & ahead_mask) | (load8(p + f + 1) & ~ahead_mask);
    value =
        Decimal::from_parts(minus != 0, digits_value_of(digits, kept) * kPow10[kDigitsKept - kept],
                            static_cast<std::uint8_t>(e + Decimal::kExponentBias));
  }
  state.value_begun = true;
  if (comma) {
    state.read += end + 1;
  } else {
    state.read = InputLine::kPositions;
    state.has_line = false;
  }
  return true;
}

}  // namespace simeq
