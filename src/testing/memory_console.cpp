#include "testing/memory_console.h"

namespace simeq {

void MemoryConsole::type(std::string_view typed) {
  for (char c : typed) type_key(static_cast<unsigned char>(c));
}

void MemoryConsole::type_key(unsigned char code, std::size_t after_output) {
  keys_.push_back(Key{code, after_output});
}

std::optional<unsigned char> MemoryConsole::read_key_now() {
  if (next_ < keys_.size() && output_.size() >= keys_[next_].after_output)
    return keys_[next_++].code;
  return std::nullopt;
}

unsigned char MemoryConsole::read_key() {
  if (next_ < keys_.size()) return keys_[next_++].code;
  return key::kCtrlZ;
}

}  // namespace simeq
