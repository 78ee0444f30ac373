// Start-up: picks the console, sets the run state and enters the program frame.
#include <unistd.h>

#include <csignal>

#include "runtime/fault_report.h"
#include "runtime/stream_console.h"

int main() {
  // A closed pipe must show up as a failed write, not kill the run silently.
  std::signal(SIGPIPE, SIG_IGN);
  simeq::StreamConsole console(STDIN_FILENO, STDOUT_FILENO);
  simeq::RunContext ctx(console);
  return simeq::run_program(ctx, [](simeq::RunContext&) {});
}
