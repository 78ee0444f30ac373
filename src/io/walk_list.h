// The walk over an IoList that input and output statements share, with the
// statement's visitor called directly: `Visitor` has text(std::string_view)
// and value(Decimal&, ValueKind).
//
// A visitor may also have values(Decimal* first, std::size_t stride,
// std::uint32_t count, ValueKind kind), for a stretch of a column run on a
// console whose key checks never act: the entries first, first + stride, ...,
// count of them (at least one). It takes the first as value would and as many
// of the rest as it likes, but only where none of those can fault, and
// returns how many it took.
#pragma once

#include <concepts>
#include <cstddef>
#include <cstdint>

#include "decimal/decimal.h"
#include "io/io_list.h"
#include "runtime/console.h"
#include "runtime/console_abort.h"
#include "runtime/run_fault.h"

namespace simeq {

namespace walk_detail {

template <class Visitor>
void walk_items(Console& con, IoList items, Visitor& visitor);

// The walk of a group as its definition reads, one entry and one step of the
// control at a time.
template <class Visitor>
void walk_group_plain(Console& con, const IoGroup& g, Visitor& visitor) {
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

// The column run a row is read or written as, (A(I,J), J=S,L) with a step of
// one: when nothing the walk touches can change I, L, the step or J but the
// walk itself, the whole numbers S, S+1, ... are walked as integers and J is
// given as a Decimal only where it can be seen: once the group ends, or when
// a fault or an abort leaves it mid-way. Every other group returns false and
// takes the plain walk.
class ColumnRun {
 public:
  // The run `g` is, or false when it is none.
  static bool of(const IoGroup& g, ColumnRun& run) {
    if (g.items.size() != 1) return false;
    const IoItem& item = g.items.front();
    const Target& t = item.target;
    if (item.type != IoItem::Type::Value || t.variable != nullptr || t.column != g.control ||
        t.row == g.control || *g.step != Decimal::from_int(1))
      return false;
    const Decimal* const begin = t.array.data;
    const Decimal* const end = begin + static_cast<std::size_t>(t.array.rows) * t.array.columns;
    const auto inside = [&](const Decimal* p) { return p >= begin && p < end; };
    if (inside(g.control) || inside(t.row) || inside(g.limit) || inside(g.step) ||
        g.limit == g.control || g.step == g.control)
      return false;
    // S itself must be a whole number a subscript can hold, so that adding
    // one is exact and to_index gives it back unchanged.
    run.first = whole_subscript(*g.start);
    if (run.first == 0) return false;
    // The last J the entry is taken for: the group runs at least once, and
    // past the last column the entry itself faults, so L counts only that far.
    const std::uint32_t past_array = std::uint32_t{t.array.columns} + 1;
    if (const std::uint32_t l = whole_subscript(*g.limit); l != 0)
      run.last = l < run.first ? run.first : (l < past_array ? l : past_array);
    else if (compare(*g.limit, *g.start) < 0)
      run.last = run.first;
    else if (compare(*g.limit, Decimal::from_int(static_cast<std::int32_t>(past_array))) >= 0)
      run.last = past_array;
    else
      run.last = to_index(*g.limit);
    run.item = &item;
    return true;
  }

  const IoItem* item = nullptr;
  std::uint32_t first = 0;
  std::uint32_t last = 0;
};

// J as the plain walk leaves it: at the entry in hand while the run is cut
// short, one past the last entry once it is done.
class ControlAt {
 public:
  ControlAt(Decimal& control, std::uint32_t j) : control_(control), j_(j) {}
  ControlAt(const ControlAt&) = delete;
  ControlAt& operator=(const ControlAt&) = delete;
  ~ControlAt() { control_ = Decimal::from_int(static_cast<std::int32_t>(j_)); }
  std::uint32_t& j() { return j_; }

 private:
  Decimal& control_;
  std::uint32_t j_;
};

template <class Visitor>
concept TakesStretch = requires(Visitor& v, Decimal* p, std::size_t stride, std::uint32_t n,
                                ValueKind kind) {
  { v.values(p, stride, n, kind) } -> std::same_as<std::uint32_t>;
};

// The entries of a column run, from `element` at column j on, for one kind
// of entry and one kind of console: with both settled here, the visitor's
// handling of the kind and the check's test of the console are made once,
// not at each entry. A console whose keys can never wait makes every check
// come to nothing, so it is not asked, and a visitor that takes stretches is
// given them.
template <ValueKind kKind, bool kKeysCanWait, class Visitor>
void walk_run_entries([[maybe_unused]] Console& con, Decimal* element, std::uint32_t& j,
                      std::uint32_t last, std::uint32_t columns, std::size_t rows,
                      Visitor& visitor) {
  for (;;) {
    if constexpr (!kKeysCanWait && TakesStretch<Visitor>) {
      // The entries up to the last that exists go to the visitor together.
      // j <= columns here.
      const std::uint32_t took =
          visitor.values(element, rows, (last < columns ? last : columns) - j + 1, kKind);
      j += took - 1;
      element += (took - 1) * rows;
    } else {
      visitor.value(*element, kKind);
    }
    if constexpr (kKeysCanWait) poll_console_abort(con);
    if (j == last) break;
    ++j;
    if constexpr (kKeysCanWait) poll_console_abort(con);
    if (j > columns) raise_fault(RunFault::ConvertFloatToInteger);
    element += rows;
  }
}

// The run walked as walk_group_plain walks it, with the same abort checks
// before and after every entry and the same fault at the same entry.
template <class Visitor>
void walk_column_run(Console& con, const IoGroup& g, const ColumnRun& run, Visitor& visitor) {
  const Target& t = run.item->target;
  ControlAt control(*g.control, run.first);
  std::uint32_t& j = control.j();
  *g.control = *g.start;
  poll_console_abort(con);
  // The first entry resolves its element in full, so a bad I faults there.
  Decimal* const element = &t.array.element(to_index(*t.row), static_cast<std::uint16_t>(j));
  const std::uint32_t last = run.last;
  const std::uint32_t columns = t.array.columns;
  const std::size_t rows = t.array.rows;
  const bool real = run.item->kind == ValueKind::Real;
  if (con.keys_can_wait()) {
    if (real)
      walk_run_entries<ValueKind::Real, true>(con, element, j, last, columns, rows, visitor);
    else
      walk_run_entries<ValueKind::Integer, true>(con, element, j, last, columns, rows, visitor);
  } else {
    if (real)
      walk_run_entries<ValueKind::Real, false>(con, element, j, last, columns, rows, visitor);
    else
      walk_run_entries<ValueKind::Integer, false>(con, element, j, last, columns, rows, visitor);
  }
  ++j;
}

template <class Visitor>
void walk_group(Console& con, const IoGroup& g, Visitor& visitor) {
  if (g.control == nullptr || g.start == nullptr || g.limit == nullptr || g.step == nullptr)
    raise_fault(RunFault::BadIoList);
  ColumnRun run;
  if (ColumnRun::of(g, run)) {
    walk_column_run(con, g, run, visitor);
  } else {
    walk_group_plain(con, g, visitor);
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

// A list that is one column run (see ColumnRun) whose entries all lie inside
// the array: the entries first, first + stride, ..., count of them. On a
// console whose keys never wait the walk of such a list can neither fault
// nor stop, so a statement may take its entries together, as the walk would
// hand them out, and then leave J as the walk leaves it.
struct WholeRun {
  Decimal* first = nullptr;
  std::size_t stride = 0;
  std::uint32_t count = 0;
  Decimal* control = nullptr;  // J
  std::uint32_t after = 0;     // J once the walk is done

  // The run `list` is, or false when it is none; also for a row subscript
  // or a column the walk would fault at.
  static bool of(IoList list, WholeRun& run) {
    if (list.size() != 1 || list.front().type != IoItem::Type::Group) return false;
    const IoGroup& g = list.front().group;
    if (g.control == nullptr || g.start == nullptr || g.limit == nullptr || g.step == nullptr)
      return false;
    walk_detail::ColumnRun column;
    if (!walk_detail::ColumnRun::of(g, column)) return false;
    const ArrayView& a = column.item->target.array;
    // A whole I is its own index; one with a fraction is left to the walk.
    const std::uint32_t i = whole_subscript(*column.item->target.row);
    if (i == 0 || i > a.rows || column.last > a.columns) return false;
    run.first = &a.data[(i - 1) + std::size_t{column.first - 1} * a.rows];
    run.stride = a.rows;
    run.count = column.last - column.first + 1;
    run.control = g.control;
    run.after = column.last + 1;
    return true;
  }

  // J one past the last entry, as the walk leaves it.
  void leave_control() const { *control = Decimal::from_int(static_cast<std::int32_t>(after)); }
};

// Walks `list` in order. poll_console_abort runs before each item (a group
// counts as one), before each test of a group's control, and once more at the
// end of the list. A group without its control entry raises I/O LIST.
template <class Visitor>
void walk_list_with(Console& con, IoList list, Visitor& visitor) {
  walk_detail::walk_items(con, list, visitor);
  poll_console_abort(con);
}

}  // namespace simeq
