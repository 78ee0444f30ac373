#include "runtime/windows_keys.h"

#include "runtime/console.h"

namespace simeq {

namespace {

bool is_cursor_or_function_key(WORD virtual_key) {
  switch (virtual_key) {
    case VK_UP:
    case VK_DOWN:
    case VK_LEFT:
    case VK_RIGHT:
    case VK_HOME:
    case VK_END:
    case VK_PRIOR:
    case VK_NEXT:
    case VK_INSERT:
      return true;
    default:
      return virtual_key >= VK_F1 && virtual_key <= VK_F10;
  }
}

}  // namespace

std::optional<unsigned char> console_key_of(const KEY_EVENT_RECORD& event) {
  if (!event.bKeyDown) return std::nullopt;
  // A console may carry no character with Escape.
  if (event.wVirtualKeyCode == VK_ESCAPE) return key::kEscape;
  if (event.wVirtualKeyCode == VK_DELETE) return key::kDelete;
  if (is_cursor_or_function_key(event.wVirtualKeyCode)) {
    // The scan codes of these keys are the PC's second bytes (Up 72, F1 59).
    const auto code = static_cast<unsigned char>(event.wVirtualScanCode);
    if (code == 0) return std::nullopt;
    return code;
  }
  const auto character = static_cast<unsigned char>(event.uChar.UnicodeChar & 0xFF);
  if (character == 0) return std::nullopt;
  return character;
}

}  // namespace simeq
