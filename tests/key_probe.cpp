// A test-only program on the console that the solver uses: it shows the code
// of every key it reads, so that raw mode, the decoding of keys, the Escape
// wait and the restore on every way out can be seen through a pseudo-terminal
// without the solver. It says first which console it got; Ctrl-Z ends it
// with the INPUT/OUTPUT ERROR report (status 255), "!" with abort(); "#"
// stops it, and once it is continued it writes the digits 0 to 9 three times
// on each of 1000 lines.
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <string>
#include <string_view>

#include "runtime/console.h"
#include "runtime/fault_report.h"
#include "runtime/make_console.h"
#include "runtime/terminal_console.h"

namespace {

constexpr std::string_view kLongLine = "012345678901234567890123456789\r";

// Stops itself, as a job control shell would stop it, then writes more than
// the output buffer holds, with no key read in between.
void write_after_a_stop(simeq::Console& con) {
  std::raise(SIGTSTP);
  for (int i = 0; i < 1000; ++i) simeq::console_put_text(con, kLongLine);
}

}  // namespace

int main() {
  simeq::prepare_standard_streams();
  const auto console = simeq::make_console(STDIN_FILENO, STDOUT_FILENO);
  const bool terminal = dynamic_cast<simeq::TerminalConsole*>(console.get()) != nullptr;
  simeq::RunContext ctx(*console);
  simeq::enter_unit(ctx, "PROBE");
  return simeq::run_program(ctx, [terminal](simeq::RunContext& run) {
    simeq::console_put_text(run.console, terminal ? "terminal\r" : "stream\r");
    for (;;) {
      const unsigned char k = simeq::console_get_key(run.console);
      if (k == '!') std::abort();
      simeq::console_put_text(run.console, "key " + std::to_string(k) + "\r");
      if (k == '#') write_after_a_stop(run.console);
      if (k == simeq::key::kCtrlZ) simeq::raise_fault(simeq::RunFault::InputOutputError);
    }
  });
}
