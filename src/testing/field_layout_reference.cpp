/*
 * Turns one decimal value into the characters of an output field, put into the record one at a
 * time. lay_out_field makes a fresh DigitString, which the chosen layout rounds at most once and
 * then reads from left to right. Rounding has to come before the first digit is read and before
 * the exponent settles the widths, since a carry changes both. For a positive width each layout
 * puts exactly that many characters, with asterisks where the value does not fit.
 */
#include "testing/field_layout_reference.h"

#include <array>
#include <cstdint>

#include "runtime/run_fault.h"

namespace simeq::test_support {

namespace {

// The value as 0.d1d2...d8 x 10^e. A positive e is the number of digits before the point: 12.5 has
// the digits 12500000 and e = 2.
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
    // The carry digit is still '0' here, so a run of nines ends there at the latest. With n = 0 it
    // is raised directly: 0.5 for no decimals becomes 1 with e = 1.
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

void put_run(OutputRecord& rec, char c, int n) {
  for (int i = 0; i < n; ++i) rec.put_char(c);
}

void put_digits(OutputRecord& rec, DigitString& ds, int n) {
  for (int i = 0; i < n; ++i) rec.put_char(ds.next());
}

void lay_out_f(int w, int d, DigitString& ds, OutputRecord& rec) {
  if (ds.zero()) {
    if (w - d - 2 < 0) return put_run(rec, '*', w);
    put_run(rec, ' ', w - d - 2);
    rec.put_char('0');
    rec.put_char('.');
    if (d >= 1) {
      // Zero shows one decimal and blanks for the rest: width 8 with d = 3 gives three blanks, 0.0
      // and two blanks.
      rec.put_char('0');
      put_run(rec, ' ', d - 1);
    }
    return;
  }
  ds.round(d);
  const int s = ds.negative() ? 1 : 0;
  const int e = ds.exponent();
  if (e >= 1) {
    const int room = w - d - 1 - s;
    // Tested after rounding: 9.99 with one decimal has become 10.0, which no longer fits a width
    // of 3.
    if (room < e) return put_run(rec, '*', w);
    put_run(rec, ' ', room - e);
    if (s != 0) rec.put_char('-');
    put_digits(rec, ds, e);
    rec.put_char('.');
    put_digits(rec, ds, d);
    return;
  }
  if (w - d - 2 - s < 0) return put_run(rec, '*', w);
  put_run(rec, ' ', w - d - 2 - s);
  if (s != 0) rec.put_char('-');
  rec.put_char('0');
  rec.put_char('.');
  // Capped at d, so a tiny value shows zeros only. 0.0012 with d = 3 has e = -2: two zeros, then
  // the digit 1.
  const int zeros = -e < d ? -e : d;
  put_run(rec, '0', zeros);
  put_digits(rec, ds, d - zeros);
}

void lay_out_e(int w, int d, char letter, DigitString& ds, OutputRecord& rec) {
  const int s = ds.negative() ? 1 : 0;
  // The 7 counts the leading 0, the point, the letter, the exponent's sign and its three digits.
  if (d == 0 || w - d - 7 - s < 0) return put_run(rec, '*', w);
  ds.round(d);
  const int e = ds.exponent();
  put_run(rec, ' ', w - d - 7 - s);
  if (s != 0) rec.put_char('-');
  rec.put_char('0');
  rec.put_char('.');
  put_digits(rec, ds, d);
  rec.put_char(letter);
  rec.put_char(e >= 0 ? '+' : '-');
  const int size = e >= 0 ? e : -e;
  rec.put_char(static_cast<char>('0' + size / 100));
  rec.put_char(static_cast<char>('0' + size / 10 % 10));
  rec.put_char(static_cast<char>('0' + size % 10));
}

void lay_out_i(int w, DigitString& ds, OutputRecord& rec) {
  if (ds.zero()) {
    put_run(rec, ' ', w - 1);
    rec.put_char('0');
    return;
  }
  const int s = ds.negative() ? 1 : 0;
  const int k = ds.exponent();
  // Digits past the k-th are not read, and a nonzero value below 1 gives asterisks.
  if (k <= 0 || w - k - s < 0) return put_run(rec, '*', w);
  put_run(rec, ' ', w - k - s);
  if (s != 0) rec.put_char('-');
  put_digits(rec, ds, k);
}

void lay_out_g(int w, int d, ValueKind kind, DigitString& ds, OutputRecord& rec) {
  if (kind == ValueKind::Integer) return lay_out_i(w, ds, rec);
  const int e = ds.exponent();
  // The range is judged before rounding: 99.96 with d = 3 still goes to F with one decimal and
  // comes out as 100.0.
  if (ds.zero() || e < 0 || e > d) return lay_out_e(w, d, 'E', ds, rec);
  if (w < 6) return put_run(rec, '*', w);
  // The five blanks that follow take the place of E's letter, sign and three exponent digits.
  lay_out_f(w - 5, d - e, ds, rec);
  put_run(rec, ' ', 5);
}

}  // namespace

void lay_out_field(const EditDescriptor& d, const Decimal& value, ValueKind kind,
                   OutputRecord& record) {
  DigitString ds(value);
  const int w = d.width;
  const int decimals = d.decimals;
  switch (d.letter) {
    case EditLetter::F:
      return lay_out_f(w, decimals, ds, record);
    case EditLetter::E:
    case EditLetter::D:
      return lay_out_e(w, decimals, static_cast<char>(d.letter), ds, record);
    case EditLetter::G:
      return lay_out_g(w, decimals, kind, ds, record);
    case EditLetter::I:
      return lay_out_i(w, ds, record);
    default:
      raise_fault(RunFault::IllegalFormat);
  }
}

}  // namespace simeq::test_support
