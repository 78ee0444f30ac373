#include "testing/memory_console.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

namespace simeq::test_support {

void MemoryConsole::type(std::string_view typed) {
  for (char c : typed) type_key(static_cast<unsigned char>(c));
}

void MemoryConsole::type_key(unsigned char code, std::size_t after_output) {
  codes_.push_back(static_cast<char>(code));
  after_output_.push_back(after_output);
}

std::optional<unsigned char> MemoryConsole::read_key_now() {
  if (next_ < codes_.size() && output_.size() >= after_output_[next_]) return code(next_++);
  return std::nullopt;
}

std::size_t MemoryConsole::read_plain_keys(char* keys, std::size_t room) {
  if (key_by_key_) return 0;
  const std::size_t end = next_ + std::min(room, codes_.size() - next_);
  const char* const codes = codes_.data();
  std::size_t k = next_;
  // Eight codes at a time: a byte is plain when, without its high bit, it is
  // at least 32 and below 127, and its high bit is clear. Forcing the high
  // bit keeps each subtraction inside its byte.
  constexpr std::uint64_t kHigh = 0x8080808080808080u;
  bool stopped = false;
  while (end - k >= 8) {
    std::uint64_t x;
    std::memcpy(&x, codes + k, sizeof x);
    const std::uint64_t low = (x & ~kHigh) | kHigh;
    const std::uint64_t other =
        (x | ~(low - 0x2020202020202020u) | (low - 0x7F7F7F7F7F7F7F7Fu)) & kHigh;
    if (other != 0) {
      k += static_cast<std::size_t>(std::countr_zero(other) / 8);
      stopped = true;
      break;
    }
    k += 8;
  }
  if (!stopped)
    while (k < end && code(k) >= 32 && code(k) <= 126) ++k;
  const std::size_t n = k - next_;
  std::memcpy(keys, codes + next_, n);
  next_ = k;
  return n;
}

unsigned char MemoryConsole::read_key() {
  if (next_ < codes_.size()) return code(next_++);
  return key::kCtrlZ;
}

}  // namespace simeq::test_support
