#include "input/scan_number.h"

#include <bit>
#include <cstddef>
#include <cstdint>

#include "decimal/decimal.h"
#include "decimal/powers_of_ten.h"
#include "input/short_value.h"
#include "runtime/run_fault.h"

namespace simeq {

namespace {

constexpr int kSignificantDigits = Decimal::kDigits;
constexpr std::size_t kDigitsKept = kSignificantDigits;
constexpr int kExponentLimit = 127;  // for the typed exponent and for E alike

// What the characters of one value said, before a Decimal is made of it.
struct ScannedValue {
  bool negative = false;
  bool nonzero_met = false;
  bool point_met = false;
  bool nonzero_behind_point = false;  // the first non-zero digit came after the point
  int digits_before_point = 0;        // from the first non-zero digit, dropped ones too
  int zeros_behind_point = 0;         // between the point and the first non-zero digit
  std::uint32_t digits = 0;           // the significant digits as a whole number
  int significant = 0;
  bool exponent_met = false;
  bool exponent_negative = false;
  int exponent = 0;
  int end = kLineEnd;  // the character that ended the value
};

bool is_digit(int c) {
  return c >= '0' && c <= '9';
}

// n zeros (or blanks) before the first non-zero digit.
void take_leading_zeros(ScannedValue& v, std::size_t n) {
  if (v.point_met) v.zeros_behind_point += static_cast<int>(n);
}

void take_digit(ScannedValue& v, int d) {
  if (d == 0 && !v.nonzero_met) return take_leading_zeros(v, 1);
  if (!v.nonzero_met) {
    v.nonzero_met = true;
    v.nonzero_behind_point = v.point_met;
  }
  if (!v.point_met) ++v.digits_before_point;
  if (v.significant < kSignificantDigits) {
    v.digits = v.digits * 10 + static_cast<std::uint32_t>(d);
    ++v.significant;
  }
}

// take_digit for each of the digits in [first, last), in order.
void take_digits(ScannedValue& v, const char* first, const char* last) {
  while (!v.nonzero_met && first != last) take_digit(v, *first++ - '0');
  // Behind the first non-zero digit take_digit only counts and keeps: the
  // same, with the counts held in registers.
  if (!v.point_met) v.digits_before_point += static_cast<int>(last - first);
  std::uint32_t digits = v.digits;
  int significant = v.significant;
  for (; first != last && significant < kSignificantDigits; ++first, ++significant)
    digits = digits * 10 + static_cast<std::uint32_t>(*first - '0');
  v.digits = digits;
  v.significant = significant;
}

// The end of the run of digits at `first`, at most up to `last`.
const char* digit_run_end(const char* first, const char* last) {
  while (first != last && is_digit(*first)) ++first;
  return first;
}

// The digits right behind one just taken, straight from the line: they are
// what next_input_char would give, and they have begun the value already.
void take_digits_that_follow(ScannedValue& v, InputState& state) {
  const char* line = state.line.positions.data();
  const char* end = digit_run_end(line + state.read, line + InputLine::kPositions);
  take_digits(v, line + state.read, end);
  state.read = static_cast<std::size_t>(end - line);
}

constexpr std::uint64_t kHighBits = 0x8080808080808080u;
constexpr std::uint64_t kZeros = short_value_detail::kZeros;
using short_value_detail::digits_value_of;
using short_value_detail::load8;

// The length of the run of digits at `p`, which may reach `last`; eight
// positions at a time while the line has them.
std::size_t digit_run_length(const char* p, const char* last) {
  const char* q = p;
  while (last - q >= 8) {
    // Each byte XOR '0' is 0 to 9 exactly for a digit; forcing the high bit
    // keeps the subtraction of 10 inside its byte.
    const std::uint64_t y = load8(q) ^ kZeros;
    const std::uint64_t other = (((y | kHighBits) - 0x0A0A0A0A0A0A0A0Au) | y) & kHighBits;
    if (other != 0) {
      const auto first_other = static_cast<std::size_t>(std::countr_zero(other) / 8);
      return static_cast<std::size_t>(q - p) + first_other;
    }
    q += 8;
  }
  return static_cast<std::size_t>(digit_run_end(q, last) - p);
}

// The whole number that the n (at most 8) digits at `p` spell; the line has
// eight positions at `p`.
std::uint32_t digits_value8(const char* p, std::size_t n) {
  return n == 0 ? 0 : digits_value_of(load8(p), n);
}

// The whole number of the n (at most 8) digits at `p`, which may reach `last`.
std::uint32_t digits_value(const char* p, std::size_t n, const char* last) {
  if (last - p >= 8) return digits_value8(p, n);
  std::uint32_t value = 0;
  for (std::size_t k = 0; k < n; ++k) value = value * 10 + static_cast<std::uint32_t>(p[k] - '0');
  return value;
}

// Most values are typed plainly: an optional minus, digits with at most one
// point among them, then a comma or the end of what was typed on the line.
// Such a value is taken here in one sweep, with the same steps the rules
// below take character by character. Anything else is left to those rules:
// returns false with nothing read.
bool scan_plain_value(InputState& state, ScannedValue& v) {
  if (state.read > state.line.length) return false;  // in the blanks behind them
  // Behind the typed characters the line holds blanks to its last position,
  // so a digit run never passes the typed end, and the typed end reads as a
  // blank, neither minus, digit, point nor comma.
  const char* line = state.line.positions.data();
  const char* const last = line + InputLine::kPositions;
  const char* const typed_end = line + state.line.length;
  const char* p = line + state.read;
  const bool minus = *p == '-';
  if (minus) ++p;
  const char* const whole = p;
  const std::size_t whole_length = digit_run_length(whole, last);
  p += whole_length;
  const bool point = *p == '.';
  const char* const part = point ? p + 1 : p;
  const std::size_t part_length = point ? digit_run_length(part, last) : 0;
  p = part + part_length;
  if (whole_length == 0 && part_length == 0) return false;
  const bool comma = *p == ',';
  if (!comma && p != typed_end) return false;

  v.negative = minus;
  v.point_met = point;
  // Zeros ahead of the first non-zero digit: nothing before the point,
  // counted behind it.
  std::size_t lead = 0;
  while (lead < whole_length && whole[lead] == '0') ++lead;
  if (lead < whole_length) {
    v.nonzero_met = true;
    const std::size_t n = whole_length - lead;
    v.digits_before_point = static_cast<int>(n);
    const std::size_t from_whole = n < kDigitsKept ? n : kDigitsKept;
    const std::size_t room = kDigitsKept - from_whole;
    const std::size_t from_part = part_length < room ? part_length : room;
    v.digits = digits_value(whole + lead, from_whole, last) * kPow10[from_part] +
               digits_value(part, from_part, last);
    v.significant = static_cast<int>(from_whole + from_part);
  } else {
    std::size_t zeros = 0;
    while (zeros < part_length && part[zeros] == '0') ++zeros;
    v.zeros_behind_point = static_cast<int>(zeros);
    if (zeros < part_length) {
      v.nonzero_met = true;
      v.nonzero_behind_point = true;
      const std::size_t n = part_length - zeros;
      const std::size_t from_part = n < kDigitsKept ? n : kDigitsKept;
      v.digits = digits_value(part + zeros, from_part, last);
      v.significant = static_cast<int>(from_part);
    }
  }
  state.value_begun = true;
  if (comma) {
    v.end = ',';
    state.read = static_cast<std::size_t>(p + 1 - line);
  } else {
    // The blanks are skipped, or count as leading zeros, then the line's
    // end ends the value.
    if (!v.nonzero_met) take_leading_zeros(v, InputLine::kPositions - state.line.length);
    v.end = kLineEnd;
    state.read = InputLine::kPositions;
    state.has_line = false;
  }
  return true;
}

// Blanks are skipped anywhere after the exponent letter.
int next_non_blank(Console& con, InputState& state) {
  int c;
  do {
    c = next_input_char(con, state);
    if (c == ' ') static_cast<void>(take_blank_tail(state));
  } while (c == ' ');
  return c;
}

// After E or D: an optional sign, then at least one digit. Returns the
// character that ended the exponent, which ends the value.
int scan_exponent(Console& con, InputState& state, ScannedValue& v) {
  v.exponent_met = true;
  int c = next_non_blank(con, state);
  if (c == '+' || c == '-') {
    v.exponent_negative = c == '-';
    c = next_non_blank(con, state);
  }
  if (!is_digit(c)) raise_fault(RunFault::IllegalCharacter);
  do {
    v.exponent = v.exponent * 10 + (c - '0');
    if (v.exponent > kExponentLimit) raise_fault(RunFault::InputError);
    c = next_non_blank(con, state);
  } while (is_digit(c));
  return c;
}

ScannedValue scan_characters(Console& con, InputState& state) {
  ScannedValue v;
  begin_value(state);
  start_line(con, state);
  if (scan_plain_value(state, v)) return v;
  for (;;) {
    const int c = next_input_char(con, state);
    if (is_digit(c)) {
      take_digit(v, c - '0');
      take_digits_that_follow(v, state);
    } else if (c == ' ') {
      // A zero until the first non-zero digit, nothing after it. The blanks
      // behind the typed characters are taken together.
      const std::size_t more = take_blank_tail(state);
      if (!v.nonzero_met) take_leading_zeros(v, 1 + more);
    } else if (c == '+' || c == '-') {
      if (v.nonzero_met) raise_fault(RunFault::IllegalCharacter);
      if (c == '-') v.negative = true;
    } else if (c == '.') {
      if (v.point_met) raise_fault(RunFault::IllegalCharacter);
      v.point_met = true;
    } else if (c == 'E' || c == 'D') {
      v.end = scan_exponent(con, state, v);
      return v;
    } else {
      // A comma, the line end, or a character that the end test refuses.
      v.end = c;
      return v;
    }
  }
}

}  // namespace

Decimal scan_number_by_rules(Console& con, InputState& state, ValueKind kind) {
  const ScannedValue v = scan_characters(con, state);

  Decimal value;
  int e = 0;
  if (v.nonzero_met) {
    e = v.nonzero_behind_point ? -v.zeros_behind_point : v.digits_before_point;
    e += v.exponent_negative ? -v.exponent : v.exponent;
    if (e < -kExponentLimit || e > kExponentLimit) raise_fault(RunFault::InputError);
    const std::uint32_t m = v.digits * kPow10[kSignificantDigits - v.significant];
    value =
        Decimal::from_parts(v.negative, m, static_cast<std::uint8_t>(e + Decimal::kExponentBias));
  }

  if (v.end != ',' && v.end != kLineEnd) raise_fault(RunFault::IllegalCharacter);

  if (kind == ValueKind::Integer) {
    if (v.point_met || v.exponent_met) raise_fault(RunFault::IllegalCharacter);
    // Nine digits or more before the point: 10^8 or more.
    if (v.nonzero_met && e > kSignificantDigits) raise_fault(RunFault::InputError);
  }
  return value;
}

}  // namespace simeq
