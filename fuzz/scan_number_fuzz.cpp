// Fuzz target for the input statement: arbitrary bytes are typed as keys into
// three statements (an INTEGER, a REAL, and a row of a small matrix through a
// group), which must fault or store valid values, never touch memory outside
// their buffers. The first byte picks the row, its length and whether the
// key checks find keys waiting. The same bytes as one typed line are also
// scanned value by value both by the scanner's short way and by its rules,
// which must agree wherever the short way takes a value.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>

#include "decimal/decimal.h"
#include "input/next_input_char.h"
#include "input/read_list.h"
#include "input/scan_number.h"
#include "io/io_list.h"
#include "runtime/console.h"
#include "runtime/run_context.h"
#include "runtime/run_fault.h"

namespace {

class FuzzConsole final : public simeq::Console {
 public:
  FuzzConsole(const std::uint8_t* data, std::size_t size, bool keys_wait)
      : data_(data), size_(size), keys_wait_(keys_wait) {}

  void write_byte(unsigned char) override { ++written_; }
  std::optional<unsigned char> read_key_now() override {
    // Every other check finds a key, so typed-ahead keys and Ctrl-C/Ctrl-S
    // between entries get their share of the input.
    toggle_ = !toggle_;
    if (!keys_wait_ || !toggle_ || pos_ == size_) return std::nullopt;
    return data_[pos_++];
  }
  unsigned char read_key() override {
    if (pos_ == size_) return simeq::key::kCtrlZ;
    return data_[pos_++];
  }
  bool exhausted() const { return pos_ == size_; }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t pos_ = 0;
  bool keys_wait_;
  bool toggle_ = false;
  std::size_t written_ = 0;
};

void check_valid(const simeq::Decimal& d) {
  if (!simeq::Decimal::valid_bytes(d.bytes())) __builtin_trap();
}

// The values of one line of the input's bytes (each cut to seven bits, as
// the line editor keeps them), scanned one after another by the rules; each
// first by the short way too, from the same place. Where it takes a value it
// must make what the rules make and leave the line where they leave it;
// where it does not, it must have read nothing.
void check_short_way(const std::uint8_t* data, std::size_t size, simeq::ValueKind kind) {
  simeq::InputState state;
  const std::size_t n = std::min(size, simeq::InputLine::kMaxTyped);
  for (std::size_t k = 0; k < n; ++k) state.line.positions[k] = static_cast<char>(data[k] & 0x7F);
  state.line.length = n;
  state.has_line = true;
  state.read = 0;
  FuzzConsole no_keys(nullptr, 0, false);  // a further line would be Ctrl-Z
  while (state.has_line && state.read <= state.line.length) {
    simeq::InputState shorter = state;
    simeq::Decimal taken;
    const bool short_way = simeq::scan_short_value(shorter, kind, taken);
    if (!short_way && shorter.read != state.read) __builtin_trap();
    simeq::Decimal ruled;
    try {
      ruled = simeq::scan_number_by_rules(no_keys, state, kind);
    } catch (const simeq::FaultRaised&) {
      if (short_way) __builtin_trap();
      return;
    }
    if (short_way &&
        (taken != ruled || shorter.read != state.read || shorter.has_line != state.has_line))
      __builtin_trap();
  }
}

void run(simeq::RunContext& ctx, simeq::IoList list) {
  try {
    simeq::read_list(ctx, list);
  } catch (const simeq::FaultRaised&) {
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using simeq::Decimal;
  using simeq::IoItem;
  if (size == 0) return 0;
  const std::uint8_t flags = data[0];
  check_short_way(data + 1, size - 1, simeq::ValueKind::Real);
  check_short_way(data + 1, size - 1, simeq::ValueKind::Integer);
  FuzzConsole con(data + 1, size - 1, (flags & 1) != 0);
  simeq::RunContext ctx(con);

  Decimal n, eps;
  const IoItem count[] = {IoItem::make_text("N? "),
                          IoItem::make_value(simeq::Target::of(n), simeq::ValueKind::Integer)};
  const IoItem limit[] = {IoItem::make_text("EPS? "),
                          IoItem::make_value(simeq::Target::of(eps), simeq::ValueKind::Real)};

  // Two rows of eight columns; the row may run past the last column, which
  // must fault rather than store outside the array.
  constexpr std::uint16_t kRows = 2, kColumns = 8;
  Decimal a[kRows * kColumns];
  const Decimal i = Decimal::from_int(1 + ((flags >> 1) & 1));
  const Decimal one = Decimal::from_int(1);
  const Decimal nm = Decimal::from_int((flags >> 2) & 15);
  Decimal j;
  const IoItem element[] = {IoItem::make_value(
      simeq::Target::element(simeq::ArrayView{a, kRows, kColumns}, i, j), simeq::ValueKind::Real)};
  const IoItem row[] = {IoItem::make_text("ROW? "),
                        IoItem::make_group(simeq::IoGroup{&j, &one, &nm, &one, element})};

  // Later statements go on with whatever keys are left, for more coverage
  // per input than a real run (which ends at the first fault) would give.
  run(ctx, count);
  run(ctx, limit);
  while (!con.exhausted()) run(ctx, row);

  check_valid(n);
  check_valid(eps);
  for (const Decimal& d : a) check_valid(d);
  return 0;
}
