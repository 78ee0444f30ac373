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

// The whole number that eight digit values (0 to 9, one a byte) spell, the
// first in the lowest byte: pairs, then fours, then the eight.
inline std::uint32_t value_of_digit_bytes(std::uint64_t x) {
  x = x * 10 + (x >> 8);
  x = (((x & 0x000000FF000000FFu) * (100 + (1000000ull << 32))) +
       (((x >> 16) & 0x000000FF000000FFu) * (1 + (10000ull << 32)))) >>
      32;
  return static_cast<std::uint32_t>(x);
}

// The whole number that the first n (1 to 8) bytes of `bytes` spell as
// digits, the first in the lowest byte.
inline std::uint32_t digits_value_of(std::uint64_t bytes, std::size_t n) {
  // Shifted up so that the bytes behind the digits drop out and zeros lead
  // instead.
  return value_of_digit_bytes((bytes ^ kZeros) << (8 * (8 - n)));
}

// The mantissa d1 ... d8 whose first n (1 to 8) digits are the first n
// bytes of `bytes` and whose others are zeros: the bytes behind the digits
// are made zeros where they stand.
inline std::uint32_t mantissa_of(std::uint64_t bytes, unsigned n) {
  return value_of_digit_bytes((bytes ^ kZeros) & (~std::uint64_t{0} >> (64 - 8 * n)));
}

}  // namespace short_value_detail

// The common case, taken from bit masks of the sixteen positions at the
// current one with no loop: an optional minus, then digits with at most one
// point among them, ended by a comma within those positions or by the end of
// what was typed, right behind them at the latest. Stores what
// scan_number_by_rules would and returns true; for any other value, and for
// an INTEGER that it would refuse, returns false with nothing read.
inline bool scan_short_value(InputState& state, ValueKind kind, Decimal& value) {
  using namespace short_value_detail;
  // The window and the digits of a value in it are loaded from at most
  // InputLine::kReach positions, which the line holds from any of its own.
  static_assert(InputLine::kPositions + InputLine::kReach <= InputLine::kStorage);
  const std::size_t at = state.read;
  const char* const p = state.line.positions.data() + at;
  const LineWindow w = line_window(p);
  // Where the next value starts when a comma ends this one: no stop comes
  // before that comma, so it is the window's first. Taken from its own mask
  // and stored at once, the next value's start waits for nothing else; a
  // value not taken here puts the position back.
  state.read = at + static_cast<std::uint32_t>(std::countr_zero(w.comma | (1u << 16))) + 1;
  const auto not_taken = [&state, at] {
    state.read = at;
    return false;
  };
  // The positions that stop the value's digits, a minus in front aside, and
  // one past the window. When the first of them is the point, the next one
  // ends the value.
  const unsigned minus = p[0] == '-';
  std::uint32_t stops = (w.non_digit & ~minus) | (1u << 16);
  const std::uint32_t point = stops & -stops & w.point;
  stops ^= point;
  const std::uint32_t ended_by = stops & -stops;
  const auto end = static_cast<unsigned>(std::countr_zero(ended_by));
  const std::uint32_t before_end = ended_by - 1;
  // Ended by a comma in the window, or by the end of what was typed, which
  // may be right behind the window.
  const bool comma = (ended_by & w.comma) != 0;
  if (!comma && at + end != state.line.length) return not_taken();

  const std::uint32_t nonzero = w.nonzero_digit & before_end;
  if (nonzero == 0) {
    // Not one digit ("-", "." and the like, which the rules read as zero).
    if ((~w.non_digit & before_end) == 0) return not_taken();
    if (kind == ValueKind::Integer && point != 0) return not_taken();
    value = Decimal{};
  } else {
    // Where a point is or would be.
    const auto point_at = static_cast<unsigned>(std::countr_zero(point | ended_by));
    const auto f = static_cast<unsigned>(std::countr_zero(nonzero));
    // The digits before the point, or minus the zeros behind it.
    const int e = static_cast<int>(point_at) - static_cast<int>(f) + (f > point_at ? 1 : 0);
    if (kind == ValueKind::Integer && (point != 0 || e > kSignificantDigits)) return not_taken();
    // The digits from the first non-zero one. A point among them is cut
    // out: those ahead of it from one load, those behind it from the next.
    std::uint64_t digits = load8(p + f);
    unsigned n = end - f;
    if (point != 0 && f < point_at) {
      const unsigned ahead = point_at - f < 8 ? point_at - f : 8;
      const std::uint64_t ahead_mask = ~std::uint64_t{0} >> (64 - 8 * ahead);
      digits = (digits & ahead_mask) | (load8(p + f + 1) & ~ahead_mask);
      --n;
    }
    const unsigned kept = n < kDigitsKept ? n : kDigitsKept;
    value = Decimal::from_parts(minus != 0, mantissa_of(digits, kept),
                                static_cast<std::uint8_t>(e + Decimal::kExponentBias));
  }
  state.value_begun = true;
  if (!comma) {
    state.read = InputLine::kPositions;
    state.has_line = false;
  }
  return true;
}

}  // namespace simeq
