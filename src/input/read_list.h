// One input statement on the console: the list's texts are shown as prompts,
// its values are scanned from typed lines and stored at once, with the abort
// check before every entry of the list. Whatever is left of the last line is
// dropped when the list ends; the next statement starts on a new line.
#pragma once

#include "io/io_list.h"
#include "runtime/run_context.h"

namespace simeq {

// Does not return on a fault; values stored before the fault stay stored.
void read_list(RunContext& ctx, IoList list);

}  // namespace simeq
