#include "format/row_field.h"

#include "format/digit_string.h"
#include "format/short_fixed.h"

// -DSIMEQ_ROW_SHUFFLE=0 builds the program without it, as on other processors.
#ifndef SIMEQ_ROW_SHUFFLE
#if (defined(__x86_64__) || defined(__i386__)) && (defined(__GNUC__) || defined(__clang__))
#define SIMEQ_ROW_SHUFFLE 1
#else
#define SIMEQ_ROW_SHUFFLE 0
#endif
#endif
#if SIMEQ_ROW_SHUFFLE
#include <tmmintrin.h>

#include "runtime/processor_features.h"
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

RowField::RowField(int w, int d)
    : width_(static_cast<std::uint8_t>(w)), decimals_(static_cast<std::uint8_t>(d)) {
  for (int shape = 0; shape < kShapes; ++shape)
    for (int s = 0; s < 2; ++s)
      for (int j = 0; j < 16; ++j)
        control_[static_cast<std::size_t>(shape)][static_cast<std::size_t>(s)]
                [static_cast<std::size_t>(j)] =
                    source(w, d, shape == 0, shape - 1 + kMinExponent, s != 0, j);
  for (int byte = 1; byte < 256; ++byte) {
    const int e = byte - Decimal::kExponentBias;
    half_unit_[static_cast<std::size_t>(byte)] = DigitString::half_unit((e > 0 ? e : 0) + d);
  }
  for (int byte = 1; byte < 257; ++byte) {
    const int e = byte - Decimal::kExponentBias;
    const int clamped = e < kMinExponent ? kMinExponent : (e > kMaxExponent ? kMaxExponent : e);
    shape_[static_cast<std::size_t>(byte)] = static_cast<std::uint8_t>(clamped - kMinExponent + 1);
  }
}

#if SIMEQ_ROW_SHUFFLE

const bool RowField::has_shuffle_ = processor_has(X86Feature::Ssse3);

std::unique_ptr<RowField> RowField::made_[17][9];

const RowField* RowField::make(const EditDescriptor& d) {
  std::unique_ptr<RowField>& f = made_[d.width][d.decimals];
  f.reset(new RowField(d.width, d.decimals));
  return f.get();
}

namespace {

// DigitString::digits, in a register: the halves by one multiply, each
// half then divided by 1000, 100, 10 and 1 side by side in 16-bit lanes
// (each a multiply and shift exact below 10000), the tens taken off.
[[gnu::target("ssse3")]] inline __m128i digits(std::uint32_t mantissa) {
  const __m128i v = _mm_cvtsi32_si128(static_cast<int>(mantissa));
  const __m128i high =  // mantissa / 10000, as the compiler makes it
      _mm_srli_epi64(_mm_mul_epu32(v, _mm_set1_epi32(static_cast<int>(0xD1B71759u))), 45);
  const __m128i low = _mm_sub_epi32(v, _mm_mul_epu32(high, _mm_set1_epi32(10000)));
  // Four times each half, in four lanes each: [h h h h l l l l].
  const __m128i halves = _mm_slli_epi64(_mm_unpacklo_epi16(high, low), 2);
  const __m128i spread =
      _mm_unpacklo_epi32(_mm_unpacklo_epi16(halves, halves), _mm_unpacklo_epi16(halves, halves));
  // x / 1000, / 100, / 10, / 1 of each: x * 4 * c >> 16, then >> 9, 5, 3, 2.
  const __m128i c = _mm_set_epi16(-32768, 13108, 5243, 8389, -32768, 13108, 5243, 8389);
  const __m128i s =
      _mm_set_epi16(-32768, 1 << 13, 1 << 11, 1 << 7, -32768, 1 << 13, 1 << 11, 1 << 7);
  const __m128i leading = _mm_mulhi_epu16(_mm_mulhi_epu16(spread, c), s);  // a, ab, abc, abcd
  const __m128i tens = _mm_slli_epi64(_mm_mullo_epi16(leading, _mm_set1_epi16(10)), 16);
  return _mm_packus_epi16(_mm_sub_epi16(leading, tens), _mm_setzero_si128());
}

}  // namespace

// One field at `out`, as lay_out describes it.
[[gnu::target("ssse3"), gnu::always_inline]] inline void RowField::lay_out_one(const Decimal& value,
                                                                               char* out) const {
  // Rounded as DigitString::round rounds, by the tables. Zero (byte 0) gets
  // nothing added, and its shape shows no digit.
  const std::size_t byte = value.exponent();
  std::uint32_t m = value.mantissa() + half_unit_[byte];
  const bool carry = m >= Decimal::kMantissaEnd;
  m = carry ? Decimal::kMantissaMin : m;
  const std::size_t shape = shape_[byte + (carry ? 1 : 0)];
  // The characters a field is made of, at the places Source names.
  constexpr std::uint64_t kOthers = 0x2020202A302E2D20u;  // " -.0*   " from byte 8
  const __m128i from = _mm_or_si128(
      digits(m),
      _mm_set_epi64x(static_cast<long long>(kOthers), static_cast<long long>(DigitString::kZeros)));
  const __m128i control = _mm_load_si128(
      reinterpret_cast<const __m128i*>(control_[shape][value.negative() ? 1 : 0].data()));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_shuffle_epi8(from, control));
}

[[gnu::target("ssse3")]] void RowField::lay_out(const Decimal& value, char* out) const {
  lay_out_one(value, out);
}

[[gnu::target("ssse3")]] void RowField::lay_out_run(const Decimal* first, std::size_t stride,
                                                    std::size_t count, char* out) const {
  // The same fields as count calls of lay_out, with the loop and the
  // constants kept in one place. The width is held apart, as the stores
  // could otherwise be taken to change it.
  const std::size_t w = width_;
  for (std::size_t k = 0; k < count; ++k, first += stride, out += w) lay_out_one(*first, out);
}

#else

const bool RowField::has_shuffle_ = false;
std::unique_ptr<RowField> RowField::made_[17][9];

const RowField* RowField::make(const EditDescriptor&) {
  return nullptr;
}

// Not reached: for_field hands out none here.
void RowField::lay_out(const Decimal& value, char* out) const {
  DigitString ds(value);
  layout_detail::lay_out_f_short(width_, decimals_, ds, out);
}

void RowField::lay_out_run(const Decimal* first, std::size_t stride, std::size_t count,
                           char* out) const {
  for (std::size_t k = 0; k < count; ++k, first += stride, out += width_) lay_out(*first, out);
}

#endif

}  // namespace simeq
