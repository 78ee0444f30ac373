// The abort and pause check made between the entries of every input and
// output statement.
#pragma once

#include "runtime/console.h"

namespace simeq {

// Takes one waiting key, if any: Ctrl-C raises CONSOLE ABORT; Ctrl-S waits for
// the next key, which aborts if it is Ctrl-C and is dropped otherwise; any
// other key is dropped. Pasted text ends a pause and is never taken here.
void take_waiting_key(Console& con);

// The check itself, made inline so that a pipe, which never has a key
// waiting, costs only the test.
inline void poll_console_abort(Console& con) {
  if (con.keys_can_wait()) take_waiting_key(con);
}

}  // namespace simeq
