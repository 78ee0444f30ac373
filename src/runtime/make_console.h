// The start-up of the console: the standard streams made ready, and the
// choice of console. Each platform has its own definitions in a file of its
// own.
#pragma once

#include <memory>

#include "runtime/console.h"

namespace simeq {

// The standard streams' descriptors, the same on every platform.
constexpr int kStandardInput = 0;
constexpr int kStandardOutput = 1;
constexpr int kStandardError = 2;

// Makes standard input and output ready before anything is read or written:
// output that cannot be written shows up as a failed write (no signal ends
// the run silently), and no byte is translated on its way.
void prepare_standard_streams();

// Opens the file `name` for reading as the run's input, when it names a
// regular file; otherwise -1, and nothing is left open. The file is never a
// controlling terminal and is not inherited by other programs.
int open_input_file(const char* name);

// The console for this run: terminal mode when `in_fd` is a terminal (a Unix
// terminal, or a Windows console) that takes raw mode, stream mode otherwise.
std::unique_ptr<Console> make_console(int in_fd, int out_fd);

}  // namespace simeq
