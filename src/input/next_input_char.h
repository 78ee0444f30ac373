// The characters of one input statement, line by line. A statement starts
// without a line and reads one only when a value needs a character. A value
// that has not begun when its line runs out goes on with the next line (so
// empty lines are passed over); a value that has begun is ended by the line
// end as by a comma, and the next value then starts on a new line.
#pragma once

#include <cstddef>

#include "input/input_line.h"
#include "runtime/console.h"

namespace simeq {

// The reading state of one input statement.
struct InputState {
  InputLine line;
  bool has_line = false;
  std::size_t read = 0;      // positions of `line` already given out
  bool value_begun = false;  // a non-blank character was given for this value
};

// Given instead of a character when the line ends a value that has begun.
constexpr int kLineEnd = -1;

// Clears the begun mark: the next character starts a new value.
inline void begin_value(InputState& state) {
  state.value_begun = false;
}

// The next character (0 to 127) of the current line, reading lines as needed,
// or kLineEnd.
int next_input_char(Console& con, InputState& state);

}  // namespace simeq
