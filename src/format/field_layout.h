// Field layouts: one value laid out under F, E, D, G or I into the record.
// A value its field cannot hold fills the field with asterisks; that is no
// error.
#pragma once

#include "format/edit_descriptor.h"
#include "format/output_record.h"
#include "io/io_list.h"

namespace simeq {

// Whether the letter lays out a value; A, L and K take one too but have no
// output defined.
constexpr bool is_field(EditLetter letter) {
  switch (letter) {
    case EditLetter::F:
    case EditLetter::E:
    case EditLetter::D:
    case EditLetter::G:
    case EditLetter::I:
      return true;
    default:
      return false;
  }
}

// `d` must be one of F, E, D, G, I (ILLEGAL FORMAT STATEMENT otherwise). The kind matters only
// under G.
void lay_out_field(const EditDescriptor& d, const Decimal& value, ValueKind kind,
                   OutputRecord& record);

// lay_out_field's layout alone, at `out`, which has room for d.width
// characters and OutputRecord::kSlack more: for a writer that has made sure
// the field fits its record. `d` must be one of F, E, D, G, I.
void lay_out_field_at(const EditDescriptor& d, const Decimal& value, ValueKind kind, char* out);

// lay_out_field for a `d` known to be F, without looking at its letter: the
// repeats of a row's field come this way.
void lay_out_fixed(const EditDescriptor& d, const Decimal& value, OutputRecord& record);

}  // namespace simeq
