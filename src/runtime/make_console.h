// The choice of console at start-up. Each platform has its own definition in
// a file of its own.
#pragma once

#include <memory>

#include "runtime/console.h"

namespace simeq {

// The console for this run: terminal mode when `in_fd` is a terminal that
// takes raw mode, stream mode otherwise.
std::unique_ptr<Console> make_console(int in_fd, int out_fd);

}  // namespace simeq
