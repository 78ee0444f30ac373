// Test helpers for the input statement: keys that the user types while the
// line editor waits (so no key check sees them), and the screen that plain
// typed lines leave behind.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "testing/memory_console.h"

namespace simeq::test_support {

// A key held back "for ever" from the key checks; only a waiting read takes it.
constexpr std::size_t kWhileEditing = SIZE_MAX;

inline void type_lines(MemoryConsole& con, std::string_view keys) {
  for (char c : keys) con.type_key(static_cast<unsigned char>(c), kWhileEditing);
}

// The echo of lines made of ordinary characters: each Enter shows as CR LF.
inline std::string echo_of(std::string_view keys) {
  std::string out;
  for (char c : keys) {
    out.push_back(c);
    if (c == '\r') out.push_back('\n');
  }
  return out;
}

}  // namespace simeq::test_support
