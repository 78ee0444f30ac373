#include "input/scan_number.h"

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

void take_digit(ScannedValue& v, int d) {
  if (d == 0 && !v.nonzero_met) {
    if (v.point_met) ++v.zeros_behind_point;
    return;
  }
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

// Blanks are skipped anywhere after the exponent letter.
int next_non_blank(Console& con, InputState& state) {
  int c;
  do {
    c = next_input_char(con, state);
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
  for (;;) {
    const int c = next_input_char(con, state);
    if (is_digit(c)) {
      take_digit(v, c - '0');
    } else if (c == ' ') {
      // A zero until the first non-zero digit, nothing after it.
      if (!v.nonzero_met) take_digit(v, 0);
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
