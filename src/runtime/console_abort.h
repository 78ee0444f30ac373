// The abort and pause check made between the entries of every input and
// output statement.
#pragma once

#include "runtime/console.h"

namespace simeq {

// Acts on the key just found waiting (in `pending`): Ctrl-C raises CONSOLE
// ABORT; Ctrl-S waits for the next key, which aborts if it is Ctrl-C and is
// dropped otherwise; any other key is dropped. Pasted text ends a pause and
// is never taken here.
void take_waiting_key(Console& con);

// The check itself, made inline so that a pipe, which never has a key
// waiting, costs only the test, and a console that is asked costs only the
// asking when no key waits, as is nearly always so.
inline void poll_console_abort(Console& con) {
  if (con.keys_can_wait() && console_key_waiting(con)) [[unlikely]]
    take_waiting_key(con);
}

}  // namespace simeq
