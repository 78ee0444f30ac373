#include "input/read_console_line.h"

#include "runtime/run_fault.h"

namespace simeq {

void read_console_line(Console& con, InputLine& line) {
  line.clear();
  for (;;) {
    const unsigned char code = console_get_key(con);
    // A zero is the first byte of a two-byte key; the code that follows counts.
    if (code == 0) continue;
    const auto c = static_cast<unsigned char>(code & 0x7F);
    switch (c) {
      case key::kEnter:
        console_echo(con, key::kEnter);
        return;
      case key::kBackspace:
      case key::kDelete:
        if (line.length > 0) {
          --line.length;
          const auto removed = static_cast<unsigned char>(line.positions[line.length]);
          line.positions[line.length] = ' ';
          console_echo_rubout(con, removed);
        }
        break;
      case key::kEscape:
        console_echo(con, '!');
        console_echo(con, key::kEnter);
        line.clear();
        break;
      case key::kCtrlZ:
        raise_fault(RunFault::InputOutputError);
      case key::kLineFeed:
        // Moves the cursor down only; the line does not hold it.
        console_echo(con, key::kLineFeed);
        break;
      default:
        console_echo_typed(con, c);
        line.positions[line.length++] = static_cast<char>(c);
        if (line.length == InputLine::kPositions) raise_fault(RunFault::LineTooLong);
        break;
    }
  }
}

}  // namespace simeq
