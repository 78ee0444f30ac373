#include "format/field_layout.h"

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>

#include "format/digit_string.h"
#include "format/short_fixed.h"
#include "runtime/run_fault.h"

namespace simeq {

namespace {

using layout_detail::kChunk;
using layout_detail::lay_out_f_short;
using layout_detail::put_run;

// n digits of the string from digit k + 1 on; zeros stand in past d8.
char* put_digits(char* out, std::uint64_t chars, int k, int n) {
  // drop_digits takes k up to 7 only; a larger k, as for the decimals of a value with e = 10,
  // leaves nothing but zeros.
  if (k >= 8) return put_run(out, '0', n);
  const std::uint64_t from_k = DigitString::drop_digits(chars, k);
  // Stores eight characters even for a smaller n; the caller's next write covers the surplus.
  std::memcpy(out, &from_k, 8);
  if (n > 8) put_run(out + 8, '0', n - 8);
  return out + n;
}

void lay_out_f(int w, int d, DigitString& ds, char* out) {
  if (w <= kChunk && d <= 8) return lay_out_f_short(w, d, ds, out);
  if (ds.zero()) {
    // Zero shows a single decimal and blanks for the rest: width 20 with d = 9 gives nine blanks,
    // "0.0" and eight blanks.
    if (w - d - 2 < 0) {
      put_run(out, '*', w);
      return;
    }
    out = put_run(out, ' ', w - d - 2);
    *out++ = '0';
    *out++ = '.';
    if (d >= 1) {
      *out++ = '0';
      put_run(out, ' ', d - 1);
    }
    return;
  }
  // Comes before the exponent is read, as a carry can add a digit: 9.996 with d = 2 becomes 10.00,
  // and e goes from 1 to 2.
  ds.round(d);
  const int s = ds.negative() ? 1 : 0;
  const int e = ds.exponent();
  if (e >= 1) {
    const int room = w - d - 1 - s;
    if (room < e) {
      put_run(out, '*', w);
      return;
    }
    out = put_run(out, ' ', room - e);
    if (s != 0) *out++ = '-';
    const std::uint64_t chars = ds.characters();
    out = put_digits(out, chars, 0, e);
    *out++ = '.';
    put_digits(out, chars, e, d);
    return;
  }
  if (w - d - 2 - s < 0) {
    put_run(out, '*', w);
    return;
  }
  out = put_run(out, ' ', w - d - 2 - s);
  if (s != 0) *out++ = '-';
  *out++ = '0';
  *out++ = '.';
  // A value below 0.1 has -e zeros behind the point, at most d of them: 0.00123 has e = -2, so two
  // zeros precede d1.
  const int zeros = -e < d ? -e : d;
  out = put_run(out, '0', zeros);
  put_digits(out, ds.characters(), 0, d - zeros);
}

void lay_out_e(int w, int d, char letter, DigitString& ds, char* out) {
  const int s = ds.negative() ? 1 : 0;
  // The 7 columns are "0.", the letter, the exponent's sign and its three digits.
  if (d == 0 || w - d - 7 - s < 0) {
    put_run(out, '*', w);
    return;
  }
  ds.round(d);
  const int e = ds.exponent();
  out = put_run(out, ' ', w - d - 7 - s);
  if (s != 0) *out++ = '-';
  *out++ = '0';
  *out++ = '.';
  out = put_digits(out, ds.characters(), 0, d);
  *out++ = letter;
  *out++ = e >= 0 ? '+' : '-';
  const int size = e >= 0 ? e : -e;
  *out++ = static_cast<char>('0' + size / 100);
  std::memcpy(out, &kDigitPairs[static_cast<std::size_t>(2 * (size % 100))], 2);
}

void lay_out_i(int w, DigitString& ds, char* out) {
  if (ds.zero()) {
    out = put_run(out, ' ', w - 1);
    *out = '0';
    return;
  }
  const int s = ds.negative() ? 1 : 0;
  const int k = ds.exponent();
  // Nothing is rounded here: 12.7 shows as 12, and a nonzero value below 1 gives asterisks.
  if (k <= 0 || w - k - s < 0) {
    put_run(out, '*', w);
    return;
  }
  out = put_run(out, ' ', w - k - s);
  if (s != 0) *out++ = '-';
  put_digits(out, ds.characters(), 0, k);
}

void lay_out_g(int w, int d, ValueKind kind, DigitString& ds, char* out) {
  if (kind == ValueKind::Integer) return lay_out_i(w, ds, out);
  const int e = ds.exponent();
  // Chosen by the exponent before rounding. With width 14 and d = 7, 123.45 has e = 3 and is laid
  // out as F9.4 plus five blanks.
  if (ds.zero() || e < 0 || e > d) return lay_out_e(w, d, 'E', ds, out);
  if (w < 6) {
    put_run(out, '*', w);
    return;
  }
  lay_out_f(w - 5, d - e, ds, out);
  // Written last, over any surplus characters the F layout stored behind its own field.
  put_run(out + (w - 5), ' ', 5);
}

// Inline into lay_out_field, which every field but a short F takes.
[[gnu::always_inline]] inline void lay_out(const EditDescriptor& d, const Decimal& value,
                                           ValueKind kind, char* out) {
  DigitString ds(value);
  const int w = d.width;
  const int decimals = d.decimals;
  switch (d.letter) {
    case EditLetter::F:
      return lay_out_f(w, decimals, ds, out);
    case EditLetter::E:
    case EditLetter::D:
      return lay_out_e(w, decimals, static_cast<char>(d.letter), ds, out);
    case EditLetter::G:
      return lay_out_g(w, decimals, kind, ds, out);
    default:  // I
      return lay_out_i(w, ds, out);
  }
}

// The field runs past the end of the record: placed one by one, it fills the
// record up to the last column and faults on the character after it.
[[gnu::noinline]] void lay_out_past_end(const EditDescriptor& d, const Decimal& value,
                                        ValueKind kind, OutputRecord& record) {
  // A width is at most 255; the extra kChunk takes the stores that run past the field.
  std::array<char, 256 + kChunk> field;
  lay_out(d, value, kind, field.data());
  for (int i = 0; i < d.width; ++i) record.put_char(field[static_cast<std::size_t>(i)]);
}

}  // namespace

void lay_out_field(const EditDescriptor& d, const Decimal& value, ValueKind kind,
                   OutputRecord& record) {
  if (!is_field(d.letter)) raise_fault(RunFault::IllegalFormat);
  if (char* out = record.extend(d.width)) return lay_out(d, value, kind, out);
  lay_out_past_end(d, value, kind, record);
}

void lay_out_field_at(const EditDescriptor& d, const Decimal& value, ValueKind kind, char* out) {
  lay_out(d, value, kind, out);
}

// The letter must be F: it is not checked here, and only the path past the record's end goes by
// it.
void lay_out_fixed(const EditDescriptor& d, const Decimal& value, OutputRecord& record) {
  if (char* out = record.extend(d.width)) [[likely]] {
    if (d.width <= kChunk && d.decimals <= 8) [[likely]] {
      DigitString ds(value);
      return lay_out_f_short(d.width, d.decimals, ds, out);
    }
    DigitString ds(value);
    return lay_out_f(d.width, d.decimals, ds, out);
  }
  lay_out_past_end(d, value, ValueKind::Real, record);
}

}  // namespace simeq
