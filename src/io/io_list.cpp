#include "io/io_list.h"

#include "runtime/console_abort.h"
#include "runtime/run_fault.h"

namespace simeq {

Decimal& Target::resolve() const {
  if (variable != nullptr) return *variable;
  const std::uint16_t i = to_index(*row);
  return array.element(i, to_index(*column));
}

namespace {

constexpr Decimal kOne = Decimal::from_int(1);

void walk_items(Console& con, IoList items, IoListVisitor& visitor);

void walk_group(Console& con, const IoGroup& g, IoListVisitor& visitor) {
  if (g.control == nullptr || g.start == nullptr || g.limit == nullptr || g.step == nullptr)
    raise_fault(RunFault::BadIoList);
  *g.control = *g.start;
  for (;;) {
    walk_items(con, g.items, visitor);
    poll_console_abort(con);
    // The usual step of one takes add's short way for a counted loop.
    const Decimal next = *g.step == kOne ? add_one(*g.control) : add(*g.control, *g.step);
    *g.control = next;
    const bool upward = !g.step->negative();
    const int order = compare(next, *g.limit);
    if (upward ? order > 0 : order < 0) return;
  }
}

void walk_items(Console& con, IoList items, IoListVisitor& visitor) {
  for (const IoItem& item : items) {
    poll_console_abort(con);
    switch (item.type) {
      case IoItem::Type::Text:
        visitor.text(item.text);
        break;
      case IoItem::Type::Value:
        visitor.value(item.target.resolve(), item.kind);
        break;
      case IoItem::Type::Group:
        walk_group(con, item.group, visitor);
        break;
    }
  }
}

}  // namespace

void walk_list(Console& con, IoList list, IoListVisitor& visitor) {
  walk_items(con, list, visitor);
  poll_console_abort(con);
}

}  // namespace simeq
