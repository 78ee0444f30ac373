#include "runtime/console_abort.h"

#include "runtime/run_fault.h"

namespace simeq {

void poll_console_abort(Console& con) {
  if (!console_key_waiting(con)) return;
  unsigned char k = console_get_key(con);
  if (k == key::kCtrlS) k = console_get_key(con);
  if (k == key::kCtrlC) raise_fault(RunFault::ConsoleAbort);
}

}  // namespace simeq
