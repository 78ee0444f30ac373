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
  // Positions of `line` already given out; without a line all of them, so
  // that no line reads as a line used up.
  std::size_t read = InputLine::kPositions;
  bool value_begun = false;  // a non-blank character was given for this value
};

// Makes `state` as a statement finds it: no line, and nothing of a value.
// The line's positions stay as the last statement left them, blanks behind
// what was typed, and read_console_line blanks that before it types anew.
inline void begin_statement(InputState& state) {
  state.has_line = false;
  state.read = InputLine::kPositions;
  state.value_begun = false;
}

// Given instead of a character when the line ends a value that has begun.
constexpr int kLineEnd = -1;

// Clears the begun mark: the next character starts a new value.
inline void begin_value(InputState& state) {
  state.value_begun = false;
}

// Reads a line, as start_line does when there is none.
void read_line(Console& con, InputState& state);

// Reads a line when there is none, as next_input_char would before giving
// its first character.
inline void start_line(Console& con, InputState& state) {
  if (!state.has_line) read_line(con, state);
}

// next_input_char when the current line is used up, or there is none.
int next_input_char_on_new_line(Console& con, InputState& state);

// The next character (0 to 127) of the current line, reading lines as needed,
// or kLineEnd.
inline int next_input_char(Console& con, InputState& state) {
  if (state.has_line && state.read < InputLine::kPositions) [[likely]] {
    const char c = state.line.positions[state.read++];
    if (c != ' ') state.value_begun = true;
    return static_cast<unsigned char>(c);
  }
  return next_input_char_on_new_line(con, state);
}

// When all that is left of the current line is the blanks behind its typed
// characters, gives them out at once: returns how many, and next_input_char
// goes on at the line's end. Otherwise gives out none and returns 0.
inline std::size_t take_blank_tail(InputState& state) {
  if (!state.has_line || state.read < state.line.length) return 0;
  const std::size_t n = InputLine::kPositions - state.read;
  state.read = InputLine::kPositions;
  return n;
}

}  // namespace simeq
