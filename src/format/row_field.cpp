#include "format/row_field.h"

#include <cstring>
#include <memory>

#include "format/digit_string.h"
#include "format/short_fixed.h"

#if (defined(__x86_64__) || defined(__i386__)) && (defined(__GNUC__) || defined(__clang__))
#define SIMEQ_ROW_SHUFFLE 1
#include <tmmintrin.h>
#else
#define SIMEQ_ROW_SHUFFLE 0
#endif

namespace simeq {

RowField::Source RowField::source(int w, int d, bool zero, int exponent, bool negative, int j) {
  // As lay_out_f_short: the point at w - d - 1, the integer part just before
  // it (its digits, or "0" below 1), the sign just before that.
  const int point = w - d - 1;
  const int e = zero ? 0 : exponent;
  const bool whole = e >= 1;
  const int first = point - (whole ? e : 1);
  const int s = negative ? 1 : 0;
  if (first - s < 0) return j < w ? kStar : kBlank;
  if (j >= w) return kBlank;  // spill
  if (j < first - 1) return kBlank;
  if (j == first - 1) return negative ? kMinus : kBlank;
  if (j < point) {
    if (!whole) return kZero;
    const int k = j - first;
    return k < 8 ? static_cast<Source>(k) : kZero;
  }
  if (j == point) return kPoint;
  const int f = j - point - 1;  // of the fraction
  // Zero shows one "0" after the point, then blanks.
  if (zero) return f == 0 ? kZero : kBlank;
  // The fraction starts at digit e + 1, or after -e zeros.
  const int k = whole ? e + f : f - (-e < 8 ? -e : 8);
  return k >= 0 && k < 8 ? static_cast<Source>(k) : kZero;
}

RowField::RowField(int w, int d) : decimals_(static_cast<std::uint8_t>(d)) {
  for (int shape = 0; shape < kShapes; ++shape)
    for (int s = 0; s < 2; ++s)
      for (int j = 0; j < 16; ++j)
        control_[static_cast<std::size_t>(shape)][static_cast<std::size_t>(s)]
                [static_cast<std::size_t>(j)] =
                    source(w, d, shape == 0, shape - 1 + kMinExponent, s != 0, j);
}

#if SIMEQ_ROW_SHUFFLE

const RowField* RowField::for_field(const EditDescriptor& d) {
  static const bool has_shuffle = __builtin_cpu_supports("ssse3");
  if (!has_shuffle) return nullptr;
  constexpr int kDecimals = 9;
  static std::unique_ptr<RowField> made[layout_detail::kChunk + 1][kDecimals];
  std::unique_ptr<RowField>& f = made[d.width][d.decimals];
  if (!f) f.reset(new RowField(d.width, d.decimals));
  return f.get();
}

[[gnu::target("ssse3")]] void RowField::lay_out(const Decimal& value, char* out) const {
  DigitString ds(value);
  ds.round(decimals_);
  const int e = ds.exponent();
  const int clamped = e < kMinExponent ? kMinExponent : (e > kMaxExponent ? kMaxExponent : e);
  const int shape = ds.zero() ? 0 : clamped - kMinExponent + 1;
  // The characters a field is made of, at the places Source names.
  constexpr std::uint64_t kOthers = 0x2020202A302E2D20u;  // " -.0*   " from byte 8
  const __m128i from =
      _mm_set_epi64x(static_cast<long long>(kOthers), static_cast<long long>(ds.characters()));
  const __m128i control = _mm_load_si128(reinterpret_cast<const __m128i*>(
      control_[static_cast<std::size_t>(shape)][ds.negative() ? 1 : 0].data()));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_shuffle_epi8(from, control));
}

#else

const RowField* RowField::for_field(const EditDescriptor&) {
  return nullptr;
}

void RowField::lay_out(const Decimal&, char*) const {}

#endif

}  // namespace simeq
