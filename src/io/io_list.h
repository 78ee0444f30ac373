// IoList: the items of one input or output statement (texts, values and
// counted groups). walk_list.h has the walk over them that both kinds of
// statement share, with the abort check before every entry.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "decimal/decimal.h"
#include "io/array_view.h"
#include "runtime/console.h"

namespace simeq {

enum class ValueKind : std::uint8_t { Integer, Real };

// Where a value goes to (input) or comes from (output): a variable, or an
// array element whose subscripts are read when the item is reached.
struct Target {
  Decimal* variable = nullptr;
  ArrayView array{};
  const Decimal* row = nullptr;
  const Decimal* column = nullptr;

  static Target of(Decimal& v) { return Target{&v, {}, nullptr, nullptr}; }
  static Target element(ArrayView a, const Decimal& i, const Decimal& j) {
    return Target{nullptr, a, &i, &j};
  }

  // The storage the target names now. Subscripts pass through to_index, then
  // ArrayView::element, which keeps every access inside the array.
  Decimal& resolve() const {
    if (variable != nullptr) return *variable;
    const std::uint16_t i = to_index(*row);
    return array.element(i, to_index(*column));
  }
};

struct IoItem;

// A counted repetition: control = start; items; control += step; repeat while
// not past limit (limit and step read afresh each time). Runs at least once.
struct IoGroup {
  Decimal* control = nullptr;
  const Decimal* start = nullptr;
  const Decimal* limit = nullptr;
  const Decimal* step = nullptr;
  std::span<const IoItem> items;
};

struct IoItem {
  enum class Type : std::uint8_t { Text, Value, Group };

  Type type = Type::Text;
  std::string_view text;
  Target target{};
  ValueKind kind = ValueKind::Real;
  IoGroup group{};

  static IoItem make_text(std::string_view t) {
    IoItem item;
    item.type = Type::Text;
    item.text = t;
    return item;
  }
  static IoItem make_value(Target t, ValueKind k) {
    IoItem item;
    item.type = Type::Value;
    item.target = t;
    item.kind = k;
    return item;
  }
  static IoItem make_group(IoGroup g) {
    IoItem item;
    item.type = Type::Group;
    item.group = g;
    return item;
  }
};

using IoList = std::span<const IoItem>;

}  // namespace simeq
