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

// The common case, taken from bit masks of the sixteen positions at `read`
// of a line's positions, `length` of them typed, with no loop: an optional
// minus, then digits with at most one point among them, ended by a comma
// within those positions or by the end of what was typed, right behind them
// at the latest. Stores what scan_number_by_rules would, sets `read` behind
// the comma or to InputLine::kPositions at the line's end, and returns true;
// for any other value, and for an INTEGER that it would refuse, returns
// false with `read` as it was.
// `w` is line_window at `read`, its commas perhaps found apart.
inline bool take_short_value(const char* positions, std::size_t length, std::size_t& read,
                             const LineWindow& w, ValueKind kind, Decimal& value) {
  using namespace short_value_detail;
  // The window and the digits of a value in it are loaded from at most
  // InputLine::kReach positions, which the line holds from any of its own.
  static_assert(InputLine::kPositions + InputLine::kReach <= InputLine::kStorage);
  const std::size_t at = read;
  const char* const p = positions + at;
  // Where the next value starts when a comma ends this one: no stop comes
  // before that comma, so it is the window's first. Taken from its own mask
  // and set at once, the next value's start waits for nothing else; a value
  // not taken puts the position back.
  read = at + static_cast<std::uint32_t>(std::countr_zero(w.comma | (1u << 16))) + 1;
  const auto not_taken = [&read, at] {
    read = at;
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
  if (!comma && at + end != length) return not_taken();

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
  if (!comma) read = InputLine::kPositions;
  return true;
}

// take_short_value on the current line: when it takes the value, the value
// has begun, and a value that the line's end ends leaves no line.
inline bool scan_short_value(InputState& state, ValueKind kind, Decimal& value) {
  std::size_t read = state.read;
  const char* const positions = state.line.positions.data();
  if (!take_short_value(positions, state.line.length, read, line_window(positions + read), kind,
                        value))
    return false;
  state.read = read;
  state.value_begun = true;
  if (read == InputLine::kPositions) state.has_line = false;
  return true;
}

// scan_short_value for the entries first, first + stride, ..., count of them
// (at least one), one after another while each is taken and the line in hand
// holds it: returns how many were taken. The line's state is kept in
// registers meanwhile, where the entries' stores, which may alias any byte,
// would have each value load it afresh; and the commas come from a mask of
// 64 positions found ahead, so that where the next value starts waits only
// for a shift of it, not for the loads of the value before.
inline std::uint32_t scan_short_values(InputState& state, ValueKind kind, Decimal* first,
                                       std::size_t stride, std::uint32_t count) {
  static_assert(InputLine::kPositions + 64 <= InputLine::kStorage);
  const char* const positions = state.line.positions.data();
  const std::size_t length = state.line.length;
  std::size_t read = state.read;
  std::size_t base = read;
  std::uint64_t commas = commas_of_64(positions + base);
  std::uint32_t took = 0;
  Decimal* target = first;
  // Without a line, and in the blanks behind what was typed, the reading
  // stands past the typed length.
  while (read <= length) {
    if (read - base > 64 - 16) {
      base = read;
      commas = commas_of_64(positions + base);
    }
    LineWindow w = line_window(positions + read);
    w.comma = static_cast<std::uint32_t>(commas >> (read - base)) & 0xFFFFu;
    Decimal value;
    if (!take_short_value(positions, length, read, w, kind, value)) break;
    *target = value;
    if (++took == count) break;
    target += stride;
  }
  if (took > 0) {
    state.read = read;
    state.value_begun = true;
    if (read == InputLine::kPositions) state.has_line = false;
  }
  return took;
}

}  // namespace simeq
