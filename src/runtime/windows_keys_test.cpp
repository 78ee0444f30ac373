// Keys of the Windows console from made-up key events: no console needed.
#include "runtime/windows_keys.h"

#include <gtest/gtest.h>

#include <optional>

#include "runtime/console.h"

namespace simeq {
namespace {

KEY_EVENT_RECORD event(bool down, WORD virtual_key, WORD scan_code, wchar_t character,
                       DWORD control_state = 0) {
  KEY_EVENT_RECORD e{};
  e.bKeyDown = down;
  e.wRepeatCount = 1;
  e.wVirtualKeyCode = virtual_key;
  e.wVirtualScanCode = scan_code;
  e.uChar.UnicodeChar = character;
  e.dwControlKeyState = control_state;
  return e;
}

TEST(WindowsKeysTest, KeyDownEvents) {
  const struct {
    int line;
    WORD virtual_key;
    WORD scan_code;
    wchar_t character;
    DWORD control_state;
    std::optional<unsigned char> key;
  } cases[] = {
      // Character keys give their character.
      {__LINE__, 'A', 30, L'a', 0, 'a'},
      {__LINE__, 'A', 30, L'A', SHIFT_PRESSED, 'A'},
      {__LINE__, '1', 2, L'1', 0, '1'},
      {__LINE__, VK_OEM_COMMA, 51, L',', 0, ','},
      {__LINE__, VK_DECIMAL, 83, L'.', NUMLOCK_ON, '.'},  // keypad point, not Delete
      {__LINE__, VK_RETURN, 28, L'\r', 0, key::kEnter},
      {__LINE__, VK_RETURN, 28, L'\r', ENHANCED_KEY, key::kEnter},  // keypad Enter
      {__LINE__, VK_BACK, 14, L'\b', 0, key::kBackspace},
      {__LINE__, VK_TAB, 15, L'\t', 0, key::kTab},
      // Cut to eight bits: the line editor then keeps seven.
      {__LINE__, 'E', 18, L'\u00e9', 0, 0xE9},
      {__LINE__, 'E', 18, L'\u20ac', RIGHT_ALT_PRESSED | LEFT_CTRL_PRESSED, 0xAC},
      // With processed input off, the control keys are characters.
      {__LINE__, 'C', 46, L'\x03', LEFT_CTRL_PRESSED, key::kCtrlC},
      {__LINE__, 'S', 31, L'\x13', LEFT_CTRL_PRESSED, key::kCtrlS},
      {__LINE__, 'Z', 44, L'\x1a', RIGHT_CTRL_PRESSED, key::kCtrlZ},
      // Escape, with or without its character.
      {__LINE__, VK_ESCAPE, 1, L'\x1b', 0, key::kEscape},
      {__LINE__, VK_ESCAPE, 1, L'\0', 0, key::kEscape},
      // Delete rubs out, from the main block and from the keypad alike.
      {__LINE__, VK_DELETE, 83, L'\0', ENHANCED_KEY, key::kDelete},
      {__LINE__, VK_DELETE, 83, L'\0', 0, key::kDelete},
      // Cursor and function keys: the second byte is the scan code.
      {__LINE__, VK_UP, 72, L'\0', ENHANCED_KEY, key::kUp},
      {__LINE__, VK_DOWN, 80, L'\0', ENHANCED_KEY, key::kDown},
      {__LINE__, VK_LEFT, 75, L'\0', ENHANCED_KEY, key::kLeft},
      {__LINE__, VK_RIGHT, 77, L'\0', ENHANCED_KEY, key::kRight},
      {__LINE__, VK_HOME, 71, L'\0', ENHANCED_KEY, key::kHome},
      {__LINE__, VK_END, 79, L'\0', ENHANCED_KEY, key::kEnd},
      {__LINE__, VK_PRIOR, 73, L'\0', ENHANCED_KEY, key::kPageUp},
      {__LINE__, VK_NEXT, 81, L'\0', ENHANCED_KEY, key::kPageDown},
      {__LINE__, VK_INSERT, 82, L'\0', ENHANCED_KEY, key::kInsert},
      {__LINE__, VK_UP, 72, L'\0', 0, key::kUp},  // keypad 8 with Num Lock off
      {__LINE__, VK_F1, 59, L'\0', 0, key::kF1},
      {__LINE__, VK_F5, 63, L'\0', SHIFT_PRESSED, 63},
      {__LINE__, VK_F10, 68, L'\0', 0, key::kF10},
      // No key: modifiers alone, keys beyond F10, and events without a code.
      {__LINE__, VK_SHIFT, 42, L'\0', SHIFT_PRESSED, std::nullopt},
      {__LINE__, VK_CONTROL, 29, L'\0', LEFT_CTRL_PRESSED, std::nullopt},
      {__LINE__, VK_MENU, 56, L'\0', LEFT_ALT_PRESSED, std::nullopt},
      {__LINE__, VK_CAPITAL, 58, L'\0', CAPSLOCK_ON, std::nullopt},
      {__LINE__, VK_NUMLOCK, 69, L'\0', ENHANCED_KEY, std::nullopt},
      {__LINE__, VK_LWIN, 91, L'\0', ENHANCED_KEY, std::nullopt},
      {__LINE__, VK_F11, 87, L'\0', 0, std::nullopt},
      {__LINE__, VK_F12, 88, L'\0', 0, std::nullopt},
      {__LINE__, '2', 3, L'\0', LEFT_CTRL_PRESSED, std::nullopt},  // Ctrl-2: code 0
      {__LINE__, 0, 0, L'\0', 0, std::nullopt},  // a key the console could not name
      {__LINE__, VK_HOME, 0, L'\0', 0, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(console_key_of(event(true, c.virtual_key, c.scan_code, c.character, c.control_state)),
              c.key);
  }
}

TEST(WindowsKeysTest, KeyUpEventsAreNoKeys) {
  for (const KEY_EVENT_RECORD& e :
       {event(false, 'A', 30, L'a'), event(false, VK_RETURN, 28, L'\r'),
        event(false, 'C', 46, L'\x03', LEFT_CTRL_PRESSED), event(false, VK_ESCAPE, 1, L'\x1b'),
        event(false, VK_DELETE, 83, L'\0'), event(false, VK_UP, 72, L'\0', ENHANCED_KEY),
        event(false, VK_F1, 59, L'\0')}) {
    SCOPED_TRACE(e.wVirtualKeyCode);
    EXPECT_EQ(console_key_of(e), std::nullopt);
  }
}

}  // namespace
}  // namespace simeq
