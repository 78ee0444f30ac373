// The field layouts stated plainly, for tests and benchmarks only: the digit
// string as characters with its carry digit in front, rounded digit by digit,
// and every character placed into the record on its own. It shares no code
// with field_layout.cpp, whose fields must match it character for character.
#pragma once

#include "format/edit_descriptor.h"
#include "format/output_record.h"
#include "io/io_list.h"

namespace simeq::test_support {

// As lay_out_field, for F, E, D, G and I.
void lay_out_field(const EditDescriptor& d, const Decimal& value, ValueKind kind,
                   OutputRecord& record);

}  // namespace simeq::test_support
