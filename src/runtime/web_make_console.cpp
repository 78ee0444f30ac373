// The console in a web page: the page's terminal, always.
#include "runtime/make_console.h"
#include "runtime/web_console.h"

namespace simeq {

// Nothing to prepare: the page's terminal takes every byte as it is.
void prepare_standard_streams() {}

// A page has no files to read: every name is accepted and ignored, and the
// keys come from the terminal.
int open_input_file(const char* /*name*/) {
  return -1;
}

std::unique_ptr<Console> make_console(int /*in_fd*/, int /*out_fd*/) {
  return std::make_unique<WebConsole>();
}

}  // namespace simeq
