#include "input/read_list.h"

#include "input/next_input_char.h"
#include "input/scan_number.h"
#include "io/walk_list.h"

namespace simeq {

namespace {

class InputStatement final {
 public:
  explicit InputStatement(Console& con) : con_(con) {}

  // Written as it stands: the typed line's echo follows right behind it.
  void text(std::string_view text) { console_put_text(con_, text); }

  void value(Decimal& target, ValueKind kind) { target = scan_number(con_, state_, kind); }

 private:
  Console& con_;
  InputState state_;  // no line until the first value asks for a character
};

}  // namespace

void read_list(RunContext& ctx, IoList list) {
  InputStatement statement(ctx.console);
  walk_list_with(ctx.console, list, statement);
}

}  // namespace simeq
