// Start-up: reads the command line, prepares the run state (the debugging
// option, no current line) and runs MAIN inside the program frame, which turns
// the fault that ends every run into its report and exit status 255.
#include <memory>
#include <string>
#include <string_view>

#include "runtime/debug_option.h"
#include "runtime/fault_report.h"
#include "runtime/make_console.h"
#include "runtime/output_buffer.h"
#include "solver/main_program.h"

namespace {

constexpr int kUsageExitStatus = 2;

constexpr std::string_view kUsage =
    "Usage: simeq [--debug | NAME.? | [--] FILE]\n"
    "\n"
    "Solves simultaneous linear equations with one or more right-hand sides in\n"
    "eight-digit decimal arithmetic. It asks for the number of equations, the number\n"
    "of solution vectors and the smallest pivot magnitude, then for each row of the\n"
    "augmented matrix, and writes the determinant and the reduced matrix, whose\n"
    "last columns are the solutions. It then asks again.\n"
    "Values are separated by commas; an exponent takes a capital E or D (1.5E-3).\n"
    "Input may come from a pipe or a file: each line is one typed line.\n"
    "\n"
    "Options:\n"
    "  -d, --debug    add the place of the failing operation to the error report\n"
    "  NAME.?         the same, the older way: a first argument whose extension\n"
    "                 begins with '?' or is '*' (quote it from the shell)\n"
    "  FILE           read the input from FILE, as 'simeq < FILE' does, when it is\n"
    "                 a regular file; any other name (and '-') is accepted and\n"
    "                 ignored, and the input is standard input\n"
    "  --             end of the options: the argument after it is a name\n"
    "  -h, --help     show this text and exit\n"
    "  -V, --version  show the version and exit\n"
    "\n"
    "Keys on an input line: Enter ends the line, Backspace or Delete removes the\n"
    "last character, Escape starts the line again, Ctrl-Z ends the run.\n"
    "While it writes: Ctrl-C ends the run, Ctrl-S pauses until the next key.\n"
    "\n"
    "Exit status: 255 after an error report (every run ends with one, for instance\n"
    "after Ctrl-Z or the end of the input); 0 for --help and --version; 2 for a\n"
    "wrong command line.\n"
    "\n"
    "The number rules, the limits and every error report: man simeq.\n";

constexpr std::string_view kVersion = "simeq " SIMEQ_VERSION "\n";

int print(std::string_view text) {
  simeq::write_all_or_exit(simeq::kStandardOutput, text);
  return 0;
}

// One line naming what is wrong, and where to look; nothing else happens.
int refuse(std::string_view what, std::string_view argument) {
  const std::string text =
      "simeq: " + std::string(what) + " '" + std::string(argument) + "'\nTry 'simeq --help'.\n";
  // Nothing better to do when standard error cannot take it.
  (void)simeq::write_all(simeq::kStandardError, text.data(), text.size());
  return kUsageExitStatus;
}

}  // namespace

int main(int argc, char** argv) {
  simeq::prepare_standard_streams();

  // At most one argument, an option or a name ("-" alone is a name), after
  // a "--" that ends the options.
  const int first = argc > 1 && std::string_view(argv[1]) == "--" ? 2 : 1;
  const bool has_argument = argc > first;
  const std::string_view argument = has_argument ? argv[first] : "";
  const bool option = first == 1 && argument.size() > 1 && argument[0] == '-';
  const bool debug_option = option && (argument == "--debug" || argument == "-d");
  const bool help = option && (argument == "--help" || argument == "-h");
  const bool version = option && (argument == "--version" || argument == "-V");
  if (option && !debug_option && !help && !version) return refuse("unknown option", argument);
  if (argc > first + 1) return refuse("unexpected argument", argv[first + 1]);
  if (help) return print(kUsage);
  if (version) return print(kVersion);

  const bool name = has_argument && !option;
  const bool debug_name = name && simeq::debugging_requested(argument);
  // A name that is a regular file is the input, as if redirected; "-" is
  // standard input itself, and any other name is accepted and ignored.
  int input = simeq::kStandardInput;
  if (name && !debug_name && argument != "-") {
    if (const int file = simeq::open_input_file(argv[first]); file >= 0) input = file;
  }

  // Terminal mode when the input is a terminal, stream mode otherwise.
  const std::unique_ptr<simeq::Console> console =
      simeq::make_console(input, simeq::kStandardOutput);
  simeq::RunContext ctx(*console);
  ctx.debugging = debug_option || debug_name;
  return simeq::run_program(ctx, simeq::MAIN);
}
