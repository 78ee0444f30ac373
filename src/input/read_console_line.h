// The line editor: fills an InputLine from the keyboard, echoing as it goes.
// Enter ends the line; Backspace or Delete removes the last character; Escape
// shows "!" and starts the line afresh; Ctrl-Z is the end of input. No key
// check is made here: Ctrl-C and Ctrl-S are characters of the line.
#pragma once

#include "input/input_line.h"
#include "runtime/console.h"

namespace simeq {

// Raises INPUT/OUTPUT ERROR for Ctrl-Z and LINE LENGTH > 131 when the 250th
// character is typed (after its echo).
void read_console_line(Console& con, InputLine& line);

}  // namespace simeq
