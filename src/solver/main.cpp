// Start-up: reads the command line, prepares the run state (the debugging
// option, no current line) and runs MAIN inside the program frame, which turns
// the fault that ends every run into its report and exit status 255.
#include <unistd.h>

#include <memory>
#include <string_view>

#include "runtime/debug_option.h"
#include "runtime/fault_report.h"
#include "runtime/make_console.h"
#include "runtime/output_buffer.h"
#include "solver/main_program.h"

namespace {

constexpr std::string_view kUsage =
    "Usage: simeq [FILE]\n"
    "\n"
    "Solves simultaneous linear equations with one or more right-hand sides in\n"
    "eight-digit decimal arithmetic. It asks for the number of equations, the number\n"
    "of solution vectors and the smallest pivot magnitude, then for each row of the\n"
    "augmented matrix (values separated by commas), and writes the determinant and\n"
    "the reduced matrix, whose last columns are the solutions. It then asks again.\n"
    "\n"
    "Keys on an input line: Enter ends the line, Backspace or Delete removes the\n"
    "last character, Escape starts the line again, Ctrl-Z ends the run.\n"
    "While it writes: Ctrl-C ends the run, Ctrl-S pauses until the next key.\n"
    "Input may come from a pipe or a file: each line is one typed line.\n"
    "\n"
    "A FILE name whose extension begins with '?' (such as x.?) adds the place of\n"
    "the failing operation to the error report.\n"
    "\n"
    "Exit status: 255 after an error report (every run ends with one, for instance\n"
    "after Ctrl-Z or the end of the input); 0 for --help and --version.\n";

constexpr std::string_view kVersion = "simeq " SIMEQ_VERSION "\n";

int print(std::string_view text) {
  simeq::write_all_or_exit(STDOUT_FILENO, text);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  simeq::prepare_standard_streams();

  const std::string_view argument = argc > 1 ? argv[1] : "";
  if (argument == "--help") return print(kUsage);
  if (argument == "--version") return print(kVersion);

  // Terminal mode when standard input is a terminal, stream mode otherwise.
  const std::unique_ptr<simeq::Console> console = simeq::make_console(STDIN_FILENO, STDOUT_FILENO);
  simeq::RunContext ctx(*console);
  ctx.debugging = argc > 1 && simeq::debugging_requested(argument);
  return simeq::run_program(ctx, simeq::MAIN);
}
