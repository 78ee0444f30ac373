// RowField: a short F field (see short_fixed.h) laid out with one byte
// shuffle where the processor has one: the digits of the value and the few
// other characters a field holds go into one 16-byte register, and a control
// chosen by the field's shape (the exponent after rounding, the sign, zero)
// picks each character of the field from it. The controls of one field width
// are made once, from the plain statement of where each character goes.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "decimal/decimal.h"
#include "format/edit_descriptor.h"

namespace simeq {

class RowField {
 public:
  // Zero, then the exponents after rounding from -8 (and below: no digit
  // reaches the field) to 16 (and above: asterisks, the point being at most
  // 15 places in).
  static constexpr int kMinExponent = -8;
  static constexpr int kMaxExponent = 16;
  static constexpr int kShapes = 1 + kMaxExponent - kMinExponent + 1;

  // Where a character of the field is taken from: d1 to d8 are 0 to 7.
  enum Source : std::uint8_t { kBlank = 8, kMinus, kPoint, kZero, kStar };

  // The controls of `d`, which must be is_short_fixed; none where the
  // processor has no byte shuffle. The first call for a width and decimals
  // makes them (the program runs on one thread).
  static const RowField* for_field(const EditDescriptor& d) {
    const RowField* f = made_[d.width][d.decimals].get();
    return f != nullptr || !has_shuffle_ ? f : make(d);
  }

  // d as F of w.d, its 16 characters stored at `out` (those past w are
  // spill, as in lay_out_f_short).
  void lay_out(const Decimal& value, char* out) const;
  // The fields of count values, first, first + stride, ..., one after
  // another from `out`, as lay_out lays out each.
  void lay_out_run(const Decimal* first, std::size_t stride, std::size_t count, char* out) const;

 private:
  RowField(int w, int d);
  static const RowField* make(const EditDescriptor& d);
  void lay_out_one(const Decimal& value, char* out) const;

  static const bool has_shuffle_;
  // By width and decimals, made as they are first needed.
  static std::unique_ptr<RowField> made_[17][9];  // short F: w up to 16, d up to 8

  // The plain statement: where character j of the field comes from for a
  // value of this shape.
  static Source source(int w, int d, bool zero, int exponent, bool negative, int j);

  alignas(16) std::array<std::array<std::array<std::uint8_t, 16>, 2>, kShapes> control_{};
  // By exponent byte: what rounding adds to the mantissa (DigitString::round
  // for these decimals), and the shape of the rounded value, whose byte may
  // be one greater after a carry.
  std::array<std::uint32_t, 256> half_unit_{};
  std::array<std::uint8_t, 257> shape_{};
  std::uint8_t width_ = 0;
  [[maybe_unused]] std::uint8_t decimals_ = 0;  // read only where there is no shuffle
};

}  // namespace simeq
