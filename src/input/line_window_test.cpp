// The masks of sixteen line positions: a table of windows, and the vector
// form against the portable one on every byte value.
#include "input/line_window.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string_view>

namespace simeq {
namespace {

// The bits of the positions of `s` that hold one of `chars`.
std::uint32_t bits_of(std::string_view s, std::string_view chars) {
  std::uint32_t bits = 0;
  for (std::size_t k = 0; k < s.size(); ++k)
    if (chars.find(s[k]) != std::string_view::npos) bits |= 1u << k;
  return bits;
}

TEST(LineWindowTest, MasksOfSixteenPositions) {
  const struct {
    int line;
    std::string_view bytes;  // sixteen of them
  } cases[] = {
      {__LINE__, "-0.12345678,9   "},       // a value, the next and blanks
      {__LINE__, "0000000000000000"},       // digits, none significant
      {__LINE__, "9999999999999999"},       // the highest digit
      {__LINE__, "                "},       // the blanks behind a line
      {__LINE__, "/0:9.E,-+D1e \t\r\x7F"},  // the neighbours of the digits
      // Points and commas, and the same bytes with the high bit set.
      {__LINE__, "\xAE\xAC\xB0\xB1.,..,,\x2E\x2C-/+*"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    ASSERT_EQ(c.bytes.size(), 16u);
    const LineWindow w = line_window(c.bytes.data());
    EXPECT_EQ(w.non_digit, 0xFFFFu & ~bits_of(c.bytes, "0123456789"));
    EXPECT_EQ(w.nonzero_digit, bits_of(c.bytes, "123456789"));
    EXPECT_EQ(w.point, bits_of(c.bytes, "."));
    EXPECT_EQ(w.comma, bits_of(c.bytes, ","));
    EXPECT_EQ(line_window_portable(c.bytes.data()), w);
  }
}

// Every byte value at every position, the high ones among them.
TEST(LineWindowTest, VectorFormAsPortableForm) {
  std::array<char, 16> bytes{};
  std::uint32_t state = 7;
  for (int trial = 0; trial < 20000; ++trial) {
    for (char& b : bytes) {
      state = state * 1664525u + 1013904223u;
      // Half of the bytes near the digits, where the edges are.
      const std::uint32_t r = state >> 8;
      b = static_cast<char>((r & 1) != 0 ? '.' + (r >> 1) % 16 : (r >> 1) % 256);
    }
    const LineWindow w = line_window(bytes.data());
    ASSERT_EQ(line_window_portable(bytes.data()), w) << trial;
    for (std::size_t k = 0; k < bytes.size(); ++k) {
      const auto b = static_cast<unsigned char>(bytes[k]);
      ASSERT_EQ((w.non_digit >> k) & 1, b < '0' || b > '9' ? 1u : 0u) << trial << " at " << k;
      ASSERT_EQ((w.nonzero_digit >> k) & 1, b >= '1' && b <= '9' ? 1u : 0u) << trial << " at " << k;
      ASSERT_EQ((w.point >> k) & 1, b == '.' ? 1u : 0u) << trial << " at " << k;
      ASSERT_EQ((w.comma >> k) & 1, b == ',' ? 1u : 0u) << trial << " at " << k;
    }
  }
}

}  // namespace
}  // namespace simeq
