// The layout of a short F field (at most 16 characters, at most 8
// decimals: the row's F13.7), kept here so that a writer laying out a row of
// them can have it inline. field_layout.h is the way in for any other field.
#pragma once

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>

#include "format/digit_string.h"
#include "format/edit_descriptor.h"
#include "format/output_record.h"

namespace simeq {

namespace layout_detail {

// Every layout below places exactly w characters, asterisks included, so a
// field is built straight into the record's storage (or into a scratch copy
// when the record cannot hold it, see lay_out_field). Short runs and digits
// are stored a whole chunk at a time; the record has room behind its last
// column for what spills over, and the next character placed covers it.
inline constexpr int kChunk = 16;
static_assert(OutputRecord::kSlack >= kChunk);

inline char* put_run(char* out, char c, int n) {
  if (n <= kChunk) {
    std::array<char, kChunk> chunk;
    chunk.fill(c);
    std::memcpy(out, chunk.data(), kChunk);
  } else {
    std::memset(out, c, static_cast<std::size_t>(n));
  }
  return out + n;
}

inline constexpr std::uint64_t kZeros = DigitString::kZeros;

inline void put8(char* out, std::uint64_t chars) {
  std::memcpy(out, &chars, 8);
}

// The digits moved `back` places toward the front (0 to 15), then `on`
// places toward the end (0 to 8), zero digits coming in. Each shift is made
// in two halves, so that 8 places or more shift all out.
inline std::uint64_t shift_digits(std::uint64_t digits, int back, int on) {
  const int b = 4 * back;
  const int o = 4 * on;
  if constexpr (std::endian::native == std::endian::little)
    return ((digits >> b) >> b << o) << o;
  else
    return ((digits << b) << b >> o) >> o;
}

// Fw.d for a field of at most kChunk characters with at most 8 decimals (the
// row's F13.7, and G's fixed form of it), with no branch on the value but
// for asterisks, since fields of mixed sizes and signs would mispredict
// them. The point always stands at w - d - 1 and the integer part ends just
// before it: so the field is covered with blanks, and the sign, the integer
// part (its digits, or "0" below 1), the point and the fraction are stored
// over it a word at a time, each covering what the one before stored too
// much.
[[gnu::always_inline]] inline void lay_out_f_short(int w, int d, DigitString& ds, char* out) {
  ds.round(d);
  const int s = ds.negative() ? 1 : 0;
  const int e = ds.exponent();
  const bool whole = e >= 1;
  const int first = w - d - 1 - (whole ? e : 1);  // of the integer part
  if (first - s < 0) [[unlikely]] {
    put_run(out, '*', w);
    return;
  }
  const std::uint64_t digits = ds.digits();
  put_run(out, ' ', kChunk);
  // A blank when there is no sign; first is 0 only then.
  out[first - 1 + (first == 0 ? 1 : 0)] = static_cast<char>(' ' + s * ('-' - ' '));
  // Below 1 the integer part is "0": no digit of the value is kept.
  const std::uint64_t keep = std::uint64_t{0} - static_cast<std::uint64_t>(whole);
  put8(out + first, (digits & keep) | kZeros);
  put8(out + first + 8, kZeros);  // an integer part of more than 8 digits
  out[w - d - 1] = '.';
  // The fraction starts at digit e + 1, or after -e zeros. Zero shows one
  // "0" after the point, then blanks (the rest of its word).
  constexpr std::uint64_t kZeroFraction =
      std::endian::native == std::endian::little ? 0x2020202020202030u : 0x3020202020202020u;
  const int on = -e < 8 ? -e : 8;
  const std::uint64_t fraction = shift_digits(digits, whole ? e : 0, on > 0 ? on : 0) | kZeros;
  const std::uint64_t zero = std::uint64_t{0} - static_cast<std::uint64_t>(ds.zero());
  put8(out + (w - d), (kZeroFraction & zero) | (fraction & ~zero));
}

}  // namespace layout_detail

// Whether d is an F field that lay_out_f_short lays out.
constexpr bool is_short_fixed(const EditDescriptor& d) {
  return d.letter == EditLetter::F && d.width <= layout_detail::kChunk && d.decimals <= 8;
}

}  // namespace simeq
