/*
 * Scripted keys leave in order through one shared cursor, next_, whichever read takes them;
 * type_key grows codes_ and after_output_ in step, so one index serves both.
 */
#include "testing/memory_console.h"

#include <algorithm>
#include <cstring>

#include "runtime/plain_keys.h"

namespace simeq::test_support {

void MemoryConsole::type(std::string_view typed) {
  for (char c : typed) type_key(static_cast<unsigned char>(c));
}

void MemoryConsole::type_key(unsigned char code, std::size_t after_output) {
  codes_.push_back(static_cast<char>(code));
  after_output_.push_back(after_output);
}

std::optional<unsigned char> MemoryConsole::read_key_now() {
  // A key due after 5 bytes stays hidden at 4, and holds back those behind it.
  if (next_ < codes_.size() && output_.size() >= after_output_[next_]) return code(next_++);
  return std::nullopt;
}

std::size_t MemoryConsole::read_plain_keys(char* keys, std::size_t room) {
  if (key_by_key_) return 0;
  // Output thresholds are not consulted here; with 5 keys left and room 3, at most 3 are scanned.
  const std::size_t end = next_ + std::min(room, codes_.size() - next_);
  const char* const codes = codes_.data();
  const std::size_t k =
      next_ + plain_run(reinterpret_cast<const unsigned char*>(codes) + next_, end - next_);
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
