#include "input/read_console_line.h"

#include <cstring>
#include <string_view>

#include "runtime/run_fault.h"

namespace simeq {

namespace {

// Plain keys are stored and shown as themselves, so a run of them that the
// console has at hand is taken, stored and echoed in one step, exactly as
// the keys one by one would be. The run stops before a key that is not
// plain, or where the console has no more at hand: either way the next key
// is one for console_get_key.
void take_plain_run(Console& con, InputLine& line) {
  if (con.pending) return;  // console_get_key gives that key first
  char* at = &line.positions[line.length];
  const std::size_t n = con.read_plain_keys(at, InputLine::kPositions - line.length);
  if (n == 0) return;
  con.write_text(std::string_view(at, n));
  line.length += n;
  if (line.length == InputLine::kPositions) raise_fault(RunFault::LineTooLong);
}

}  // namespace

void read_console_line(Console& con, InputLine& line) {
  // A line of plain keys that the console has whole is taken, stored and
  // echoed at once, as the keys one by one below would be: each of them
  // goes to the default case, and the Enter ends the line. The keys are
  // stored over the line before, so only what is left of it behind them
  // is blanked.
  if (!con.pending) {
    const std::size_t n = con.take_plain_line(line.positions.data(), InputLine::kPositions);
    if (n < InputLine::kPositions) {
      if (line.length > n) std::memset(line.positions.data() + n, ' ', line.length - n);
      line.length = n;
      return;
    }
  }
  line.clear();
  for (;;) {
    take_plain_run(con, line);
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
