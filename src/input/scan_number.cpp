#include "input/scan_number.h"

#include <cstddef>
#include <cstdint>

#include "runtime/run_fault.h"

namespace simeq {

namespace {

constexpr int kSignificantDigits = 8;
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

// Most values are typed plainly: an optional minus, digits with at most one
// point among them, then a comma or the end of what was typed on the line.
// Such a value is taken here in one sweep, with the same steps the rules
// below take character by character. Anything else is left to those rules:
// returns false with nothing read.
bool scan_plain_value(InputState& state, ScannedValue& v) {
  if (state.read > state.line.length) return false;  // in the blanks behind them
  const char* line = state.line.positions.data();
  const char* const typed_end = line + state.line.length;
  const char* p = line + state.read;
  const bool minus = p != typed_end && *p == '-';
  if (minus) ++p;
  const char* const whole = p;
  const char* const whole_end = digit_run_end(p, typed_end);
  p = whole_end;
  const bool point = p != typed_end && *p == '.';
  const char* const part = point ? p + 1 : p;
  const char* const part_end = point ? digit_run_end(part, typed_end) : part;
  p = part_end;
  if (whole == whole_end && part == part_end) return false;
  // Behind the typed characters there are only blanks, then the line's end.
  const bool comma = p != typed_end && *p == ',';
  if (!comma && p != typed_end) return false;

  v.negative = minus;
  take_digits(v, whole, whole_end);
  v.point_met = point;
  take_digits(v, part, part_end);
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

Decimal scan_number(Console& con, InputState& state, ValueKind kind) {
  const ScannedValue v = scan_characters(con, state);

  Decimal value;
  int e = 0;
  if (v.nonzero_met) {
    e = v.nonzero_behind_point ? -v.zeros_behind_point : v.digits_before_point;
    e += v.exponent_negative ? -v.exponent : v.exponent;
    if (e < -kExponentLimit || e > kExponentLimit) raise_fault(RunFault::InputError);
    std::uint32_t m = v.digits;
    for (int i = v.significant; i < kSignificantDigits; ++i) m *= 10;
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
