#include "format/output_record.h"

namespace simeq {

void OutputRecord::end_record(Console& con) {
  std::size_t n = column_ - 1;
  if (!no_line_end_) {
    chars_[n++] = static_cast<char>(key::kEnter);
    chars_[n++] = static_cast<char>(key::kLineFeed);
  }
  con.write_text(std::string_view(chars_.data(), n));
  column_ = 1;
  no_line_end_ = false;
}

}  // namespace simeq
