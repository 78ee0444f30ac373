// write_list: one formatted output statement, from its list of values and its
// format text to finished records on the console.
#pragma once

#include <string_view>

#include "format/compiled_format.h"
#include "format/format_reader.h"
#include "io/io_list.h"
#include "runtime/run_context.h"

namespace simeq {

// Unit 0 or 1 is the console; any other unit raises ILLEGAL I/O UNIT. The
// list is walked as input walks it, with the abort check before each entry.
// Records go out as they end; a fault loses only the record being built.
void write_list(RunContext& ctx, int unit, CompiledFormat format, IoList list);

// The same for a format text read as the statement starts. A text known when
// the program is built is better read then, by compile_format.
void write_list(RunContext& ctx, int unit, std::string_view format, IoList list);

}  // namespace simeq
