#include "runtime/console_abort.h"

#include <optional>

#include "runtime/run_fault.h"

namespace simeq {

void take_waiting_key(Console& con) {
  unsigned char k = console_get_key(con);
  if (k == key::kCtrlS) {
    // The Ctrl-S was the pending key: the key that ends the pause is read anew.
    const std::optional<unsigned char> next = con.read_pause_key();
    if (!next) return;  // ended by a paste, which is the line editor's
    k = *next;
  }
  if (k == key::kCtrlC) raise_fault(RunFault::ConsoleAbort);
}

}  // namespace simeq
