// OutputRecord: the line an output statement is building. Characters are held
// back until the record ends, so a fault part-way through a line shows
// nothing of it; the record then goes to the console whole. A record may be
// built straight in room the console lends, past everything written so far:
// until it is sent that room is no part of the output, and ending it then
// costs no copy.
#pragma once

#include <array>
#include <cstddef>
#include <cstring>
#include <string_view>

#include "runtime/console.h"
#include "runtime/output_buffer.h"
#include "runtime/run_fault.h"

namespace simeq {

class OutputRecord {
 public:
  static constexpr std::size_t kCapacity = 249;
  // Room behind the last column: for the CR LF, and for a writer that
  // stores a few characters more than it places (see extend).
  static constexpr std::size_t kSlack = 16;

  OutputRecord() = default;
  // A copy is built apart, in room of its own.
  OutputRecord(const OutputRecord& other) { *this = other; }
  OutputRecord& operator=(const OutputRecord& other);

  // From now on each record is built in the free room of `con`'s buffer
  // while it has enough, and ended on `con` alone, with nothing else
  // written to it meanwhile.
  void build_in(Console& con) {
    buffer_ = con.record_buffer();
    borrow();
  }

  // Places c in the current column. The 250th character of a record raises
  // LINE LENGTH > 131 (the fault's text names the old limit, not this one).
  void put_char(char c) {
    if (column_ > kCapacity) [[unlikely]]
      raise_fault(RunFault::LineTooLong);
    at_[column_ - 1] = c;
    ++column_;
  }

  // Places the characters as put_char does one by one: together where they
  // fit, or else one by one up to the fault.
  void put_text(std::string_view text) {
    if (char* out = extend(text.size())) [[likely]] {
      // A record's first blank, the commonest text, without a call.
      if (text.size() == 1)
        *out = text[0];
      else if (!text.empty())
        std::memcpy(out, text.data(), text.size());
    } else {
      for (char c : text) put_char(c);
    }
  }

  // Room for the next n characters, which the caller then writes; the column
  // moves on by n. The caller may store up to kSlack characters past the n:
  // they are not part of the record and the next ones placed cover them.
  // Null, with nothing changed, when the n would run past the last column:
  // the caller places them with put_char, which faults where the record
  // overflows.
  char* extend(std::size_t n) {
    if (column_ - 1 + n > kCapacity) [[unlikely]]
      return nullptr;
    char* at = &at_[column_ - 1];
    column_ += n;
    return at;
  }

  // Sends the record, trailing blanks and all, then CR LF unless Z asked for
  // none, in one write, and starts an empty record.
  void end_record(Console& con);

  // Set by Z: this record ends without CR LF.
  void suppress_line_end() { no_line_end_ = true; }
  bool line_end_suppressed() const { return no_line_end_; }

  std::size_t column() const { return column_; }
  // The record so far. The column only moves on, so it ends where the
  // record does.
  std::string_view text() const { return {at_, column_ - 1}; }

 private:
  // The buffer's room for the next record, or else chars_.
  void borrow() {
    char* room = buffer_ != nullptr ? buffer_->room(kCapacity + kSlack) : nullptr;
    at_ = room != nullptr ? room : chars_.data();
  }

  std::array<char, kCapacity + kSlack> chars_;
  char* at_ = chars_.data();  // where the record is built
  OutputBuffer* buffer_ = nullptr;
  std::size_t column_ = 1;
  bool no_line_end_ = false;
};

}  // namespace simeq
