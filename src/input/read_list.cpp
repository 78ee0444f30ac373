#include "input/read_list.h"

#include "input/next_input_char.h"
#include "input/scan_number.h"
#include "io/walk_list.h"

namespace simeq {

namespace {

class InputStatement final {
 public:
  InputStatement(Console& con, InputState& state) : con_(con), state_(state) {
    begin_statement(state_);
  }

  // Written as it stands: the typed line's echo follows right behind it.
  void text(std::string_view text) { console_put_text(con_, text); }

  void value(Decimal& target, ValueKind kind) { target = scan_number(con_, state_, kind); }

  // A row's entries: the first as value takes it, the rest while the line
  // holds them typed plainly, where nothing can fault.
  std::uint32_t values(Decimal* first, std::size_t stride, std::uint32_t count, ValueKind kind) {
    value(*first, kind);
    if (count == 1) return 1;
    return 1 + scan_short_values(state_, kind, first + stride, stride, count - 1);
  }

 private:
  Console& con_;
  InputState& state_;  // no line until the first value asks for a character
};

// Kept from statement to statement: a line made afresh would blank all its
// positions at every statement, where this one has only those typed on it
// blanked again, by the line editor.
constinit thread_local InputState t_state;

}  // namespace

void read_list(RunContext& ctx, IoList list) {
  InputStatement statement(ctx.console, t_state);
  walk_list_with(ctx.console, list, statement);
}

}  // namespace simeq
