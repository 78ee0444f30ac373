#include "format/output_record.h"

namespace simeq {

void OutputRecord::end_record(Console& con) {
  for (std::size_t i = 0; i < length_; ++i) console_put(con, static_cast<unsigned char>(chars_[i]));
  if (!no_line_end_) {
    console_put(con, key::kEnter);
    console_put(con, key::kLineFeed);
  }
  column_ = 1;
  length_ = 0;
  no_line_end_ = false;
}

}  // namespace simeq
