// The keys of a Windows console: one key-down event of ReadConsoleInputW
// becomes the code the line editor and the abort check expect, by the rules
// of a Unix terminal. A pure function, tested on made-up events.
#pragma once

#include <windows.h>

#include <optional>

namespace simeq {

// The key of one event, or none (a key released, Shift, Ctrl, Alt or Caps
// Lock pressed alone, or a key that is neither a character nor one of the
// cursor and function keys). The event's repeat count is the caller's.
// - A character key gives its character, cut to eight bits.
// - Escape is 27 whatever character the event carries.
// - The Delete key is the rub-out key, 127, as Backspace is.
// - The cursor keys, Home, End, Page Up, Page Down, Insert and F1 to F10
//   give the second byte of the keyboard's two-byte code: the scan code.
std::optional<unsigned char> console_key_of(const KEY_EVENT_RECORD& event);

}  // namespace simeq
