// The walk over an IoList that input and output statements share, with the
// statement's visitor called directly: `Visitor` has text(std::string_view)
// and value(Decimal&, ValueKind).
#pragma once

#include "decimal/decimal.h"
#include "io/io_list.h"
#include "runtime/console.h"
#include "runtime/console_abort.h"
#include "runtime/run_fault.h"

namespace simeq {

namespace walk_detail {

template <class Visitor>
void walk_items(Console& con, IoList items, Visitor& visitor);

template <class Visitor>
void walk_group(Console& con, const IoGroup& g, Visitor& visitor) {
  if (g.control == nullptr || g.start == nullptr || g.limit == nullptr || g.step == nullptr)
    raise_fault(RunFault::BadIoList);
  constexpr Decimal kOne = Decimal::from_int(1);
  // A group of one value, as a row is, has its entry walked here, with the
  // same check before it.
  const IoItem* const single = g.items.size() == 1 && g.items.front().type == IoItem::Type::Value
                                   ? &g.items.front()
                                   : nullptr;
  *g.control = *g.start;
  for (;;) {
    if (single != nullptr) {
      poll_console_abort(con);
      visitor.value(single->target.resolve(), single->kind);
    } else {
      walk_items(con, g.items, visitor);
    }
    poll_console_abort(con);
    // The usual step of one takes add's short way for a counted loop.
    const Decimal next = *g.step == kOne ? add_one(*g.control) : add(*g.control, *g.step);
    *g.control = next;
    const bool upward = !g.step->negative();
    const int order = compare(next, *g.limit);
    if (upward ? order > 0 : order < 0) return;
  }
}

template <class Visitor>
void walk_items(Console& con, IoList items, Visitor& visitor) {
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

}  // namespace walk_detail

// Walks `list` in order. poll_console_abort runs before each item (a group
// counts as one), before each test of a group's control, and once more at the
// end of the list. A group without its control entry raises I/O LIST.
template <class Visitor>
void walk_list_with(Console& con, IoList list, Visitor& visitor) {
  walk_detail::walk_items(con, list, visitor);
  poll_console_abort(con);
}

}  // namespace simeq
