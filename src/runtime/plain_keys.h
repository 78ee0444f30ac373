// Plain keys: printable ASCII, 32 to 126, the bytes that no rule of the line
// editor treats apart. Consoles hand a run of them over at once, so that a
// typed row costs a copy instead of a call per key.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace simeq {

constexpr bool is_plain_key(unsigned char b) {
  return b >= 32 && b <= 126;
}

// How many of the bytes at p, up to len, are plain before the first that is
// not: is_plain_key applied byte after byte, sixteen bytes at a time with
// SSE2 (a typed row is a hundred of them), then eight.
inline std::size_t plain_run(const unsigned char* p, std::size_t len) {
  std::size_t k = 0;
#if defined(__SSE2__)
  for (; len - k >= 16; k += 16) {
    const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + k));
    // One more than a plain byte is 33 to 127, as a signed byte; one more
    // than any other is at most 32, or wraps below zero (127 and the high
    // ones).
    const __m128i plain = _mm_cmpgt_epi8(_mm_add_epi8(x, _mm_set1_epi8(1)), _mm_set1_epi8(32));
    const auto other = ~static_cast<std::uint32_t>(_mm_movemask_epi8(plain)) & 0xFFFFu;
    if (other != 0) return k + static_cast<std::size_t>(std::countr_zero(other));
  }
#endif
  if constexpr (std::endian::native == std::endian::little) {
    // A byte is plain when, without its high bit, it is at least 32 and below
    // 127, and its high bit is clear. Forcing the high bit keeps each
    // subtraction inside its byte, so the lowest flag is the first stop.
    constexpr std::uint64_t kHigh = 0x8080808080808080u;
    for (; len - k >= 8; k += 8) {
      std::uint64_t x;
      std::memcpy(&x, p + k, sizeof x);
      const std::uint64_t low = (x & ~kHigh) | kHigh;
      const std::uint64_t other =
          (x | ~(low - 0x2020202020202020u) | (low - 0x7F7F7F7F7F7F7F7Fu)) & kHigh;
      if (other != 0) return k + static_cast<std::size_t>(std::countr_zero(other) / 8);
    }
  }
  while (k < len && is_plain_key(p[k])) ++k;
  return k;
}

}  // namespace simeq
