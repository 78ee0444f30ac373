// Sixteen positions of an input line at once, as bit masks: which hold no
// digit, which hold a digit other than 0, which the point and which the
// comma. The number scanner finds where a plainly typed value ends, what
// ends it, and where its first significant digit is, from them, without
// looking at one position after another. With SSE2 (every x86-64 processor)
// a few vector instructions make the masks; elsewhere the same by 64-bit
// arithmetic on the bytes.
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
  std::uint32_t point = 0;          // bit k: position k is '.'
  std::uint32_t comma = 0;          // bit k: position k is ','

  friend bool operator==(const LineWindow&, const LineWindow&) = default;
};

namespace line_window_detail {

constexpr std::uint64_t kLowBits = 0x0101010101010101u;
constexpr std::uint64_t kHighBits = 0x8080808080808080u;
constexpr std::uint64_t kZeros = 0x3030303030303030u;
constexpr std::uint64_t kLowSeven = 0x7F7F7F7F7F7F7F7Fu;

// Bit k of the result is the high bit of byte k of x.
inline std::uint32_t high_bits(std::uint64_t x) {
  return static_cast<std::uint32_t>((((x & kHighBits) >> 7) * 0x0102040810204080u) >> 56);
}

// The high bit of each byte of x that is c, and no other bit.
inline std::uint64_t bytes_equal(std::uint64_t x, char c) {
  const std::uint64_t y = x ^ (kLowBits * static_cast<unsigned char>(c));
  // Adding 0x7F to the low seven bits carries into the high bit unless they
  // are all zero; or-ing y adds a high bit of its own.
  return ~(((y & kLowSeven) + kLowSeven) | y) & kHighBits;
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
    w.point |= high_bits(bytes_equal(x, '.')) << (8 * half);
    w.comma |= high_bits(bytes_equal(x, ',')) << (8 * half);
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
  const auto equal = [bytes](char c) {
    return static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, _mm_set1_epi8(c))));
  };
  return LineWindow{~digits & 0xFFFFu, digits & ~equal('0'), equal('.'), equal(',')};
#else
  return line_window_portable(p);
#endif
}

// Bit k: position k of the 64 at `p` is a comma.
inline std::uint64_t commas_of_64(const char* p) {
  std::uint64_t commas = 0;
#if defined(__SSE2__)
  const __m128i comma = _mm_set1_epi8(',');
  for (unsigned k = 0; k < 4; ++k) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * k));
    const auto m = static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, comma)));
    commas |= std::uint64_t{m} << (16 * k);
  }
#else
  using namespace line_window_detail;
  for (unsigned k = 0; k < 8; ++k) {
    std::uint64_t x;
    std::memcpy(&x, p + 8 * k, sizeof x);
    commas |= std::uint64_t{high_bits(bytes_equal(x, ','))} << (8 * k);
  }
#endif
  return commas;
}

}  // namespace simeq
