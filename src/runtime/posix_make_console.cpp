// The console on a POSIX system: a terminal in raw mode, or a stream.
#include <unistd.h>

#include <csignal>

#include "runtime/make_console.h"
#include "runtime/stream_console.h"
#include "runtime/terminal_console.h"

namespace simeq {

void prepare_standard_streams() {
  // A closed pipe must show up as a failed write, not kill the run silently.
  std::signal(SIGPIPE, SIG_IGN);
}

std::unique_ptr<Console> make_console(int in_fd, int out_fd) {
  if (::isatty(in_fd)) {
    if (auto terminal = TerminalConsole::open(in_fd, out_fd)) return terminal;
  }
  return std::make_unique<StreamConsole>(in_fd, out_fd);
}

}  // namespace simeq
