#include "input/read_list.h"

#include <cstring>

#include "input/next_input_char.h"
#include "input/scan_number.h"
#include "io/walk_list.h"
#include "runtime/output_buffer.h"

namespace simeq {

namespace {

// Writes a prompt as console_put_text does: one without a CR at its end
// goes straight into the console's buffer where write_text would put it.
void put_prompt(Console& con, std::string_view text) {
  OutputBuffer* const buffer = con.record_buffer();
  char* const out = buffer != nullptr && !text.empty() && text.back() != '\r'
                        ? buffer->room(text.size())
                        : nullptr;
  if (out == nullptr) return console_put_text(con, text);
  std::memcpy(out, text.data(), text.size());
  buffer->commit(text.size());
}

class InputStatement final {
 public:
  InputStatement(Console& con, InputState& state) : con_(con), state_(state) {
    begin_statement(state_);
  }

  // Written as it stands: the typed line's echo follows right behind it.
  void text(std::string_view text) { put_prompt(con_, text); }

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

// A prompt and one value named by its variable, as the program asks for N,
// M and EPS, on a console whose keys never wait: the walk's checks before
// each entry and at the end come to nothing there, so the statement is the
// prompt and the scan alone, the same calls in the same order.
bool read_one_value(Console& con, IoList list) {
  if (con.keys_can_wait() || list.size() != 2 || list[0].type != IoItem::Type::Text ||
      list[1].type != IoItem::Type::Value || list[1].target.variable == nullptr)
    return false;
  InputStatement statement(con, t_state);
  statement.text(list[0].text);
  statement.value(*list[1].target.variable, list[1].kind);
  return true;
}

}  // namespace

void read_list(RunContext& ctx, IoList list) {
  if (read_one_value(ctx.console, list)) return;
  InputStatement statement(ctx.console, t_state);
  walk_list_with(ctx.console, list, statement);
}

}  // namespace simeq
