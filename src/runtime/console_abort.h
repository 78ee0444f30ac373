// The abort and pause check made between the entries of every input and
// output statement.
#pragma once

#include "runtime/console.h"

namespace simeq {

// Takes one waiting key, if any: Ctrl-C raises CONSOLE ABORT; Ctrl-S waits for
// the next key, which aborts if it is Ctrl-C and is dropped otherwise; any
// other key is dropped. Pasted text ends a pause and is never taken here.
void poll_console_abort(Console& con);

}  // namespace simeq
