#include "input/next_input_char.h"

#include "input/read_console_line.h"

namespace simeq {

void read_line(Console& con, InputState& state) {
  read_console_line(con, state.line);
  state.has_line = true;
  state.read = 0;
}

int next_input_char_on_new_line(Console& con, InputState& state) {
  for (;;) {
    start_line(con, state);
    if (state.read < InputLine::kPositions) {
      const char c = state.line.positions[state.read++];
      if (c != ' ') state.value_begun = true;
      return static_cast<unsigned char>(c);
    }
    state.has_line = false;
    if (state.value_begun) return kLineEnd;
    // Nothing of the value yet: it continues on the next line, unprompted.
  }
}

}  // namespace simeq
