// Sixteen positions of an input line at once, as bit masks: which hold no
// digit, and which hold a digit other than 0. The number scanner finds where
// a plainly typed value ends, and where its first significant digit is, from
// them. With SSE2 (every x86-64 processor) a few vector instructions make the
// masks; elsewhere the same by 64-bit arithmetic on the bytes.
#pragma once

#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace simeq {

struct LineWindow {
  std::uint32_t non_digit = 0;      // bit k: position k is not '0' to '9'
  std::uint32_t nonzero_digit = 0;  // bit k: position k is '1' to '9'

  friend bool operator==(const LineWindow&, const LineWindow&) = default;
};

namespace line_window_detail {

constexpr std::uint64_t kLowBits = 0x0101010101010101u;
constexpr std::uint64_t kHighBits = 0x8080808080808080u;
constexpr std::uint64_t kZeros = 0x3030303030303030u;

// Bit k of the result is the high bit of byte k of x.
inline std::uint32_t high_bits(std::uint64_t x) {
  return static_cast<std::uint32_t>((((x & kHighBits) >> 7) * 0x0102040810204080u) >> 56);
}

}  // namespace line_window_detail

// The masks of the sixteen bytes at `p`, by 64-bit arithmetic.
inline LineWindow line_window_portable(const char* p) {
  using namespace line_window_detail;
  LineWindow w;
  for (unsigned half = 0; half < 2; ++half) {
    std::uint64_t x;
    std::memcpy(&x, p + 8 * half, sizeof x);
    // Each byte XOR '0' is 0 to 9 exactly for a digit, and 0 exactly for
    // '0'; forcing the high bit keeps each subtraction inside its byte.
    const std::uint64_t y = x ^ kZeros;
    const std::uint64_t other = ((y | kHighBits) - 0x0A0A0A0A0A0A0A0Au) | y;
    const std::uint64_t nonzero = (y | kHighBits) - kLowBits;
    w.non_digit |= high_bits(other) << (8 * half);
    w.nonzero_digit |= high_bits(nonzero & ~other) << (8 * half);
  }
  return w;
}

// The masks of the sixteen bytes at `p`.
inline LineWindow line_window(const char* p) {
#if defined(__SSE2__)
  const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  // A digit is a byte whose distance above '0' is at most 9, unsigned.
  const __m128i above = _mm_sub_epi8(bytes, _mm_set1_epi8('0'));
  const __m128i digit = _mm_cmpeq_epi8(_mm_min_epu8(above, _mm_set1_epi8(9)), above);
  const auto digits = static_cast<std::uint32_t>(_mm_movemask_epi8(digit));
  const auto zeros =
      static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('0'))));
  return LineWindow{~digits & 0xFFFFu, digits & ~zeros};
#else
  return line_window_portable(p);
#endif
}

}  // namespace simeq
