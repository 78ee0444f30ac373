/*
 * Gives a copied record storage of its own, and ends a record by writing it to the console or,
 * where it stands in lent room, by committing it there.
 */
#include "format/output_record.h"

#include <algorithm>

namespace simeq {

OutputRecord& OutputRecord::operator=(const OutputRecord& other) {
  if (this != &other) {
    std::copy_n(other.at_, other.column_ - 1, chars_.data());
    at_ = chars_.data();
    buffer_ = nullptr;
    column_ = other.column_;
    no_line_end_ = other.no_line_end_;
  }
  return *this;
}

void OutputRecord::end_record(Console& con) {
  std::size_t n = column_ - 1;
  if (!no_line_end_) {
    // After 249 characters these two land at indexes 249 and 250, within the slack.
    at_[n++] = static_cast<char>(key::kEnter);
    at_[n++] = static_cast<char>(key::kLineFeed);
  }
  if (at_ == chars_.data())
    con.write_text(std::string_view(at_, n));
  else
    buffer_->commit(n);  // in place already
  column_ = 1;
  no_line_end_ = false;
  borrow();
}

}  // namespace simeq
