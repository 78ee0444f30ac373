// FormatReader: reads a format text afresh for one output statement and hands
// out its edit descriptors one at a time, expanding repeat counts and groups
// and starting the text over when it is used up. A malformed text raises
// ILLEGAL FORMAT STATEMENT at the point where it is read, never earlier. The
// reader only reads: what a descriptor puts into a record is the writer's.
//
// The text, read one element per step; outside literals blanks are skipped
// (inside numbers too) and letters may be of either case:
//
//   format      ::= "(" element* ")"          -- nothing after it is read
//   element     ::= count | "," | "Z" | group | descriptor | literal
//   count       ::= number                    -- for the next group or descriptor
//   group       ::= "(" element* ")"          -- 4 levels deep at most, format included
//   descriptor  ::= real_field | plain_field | "X" | "/"
//   real_field  ::= ("F" | "E" | "D" | "G") width "." digit*
//   plain_field ::= ("I" | "T" | "A" | "L" | "K") width
//   width       ::= number                    -- 1 to 255
//   number      ::= digit+                    -- 0 to 255
//   literal     ::= "'" (other | "''" | "&&" | "&" other)* "'"
//   other       ::= any character but "'"
//
// A count before a comma or Z waits for what follows them; one before a
// literal is dropped; a count of 0 is none. When the closing ")" of the format
// is reached, a slash marked end_of_format is handed out and reading starts
// over just after the "(" of the last group opened directly inside the
// outermost pair, with all its passes, or else just after the outermost "(".
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "format/edit_descriptor.h"

namespace simeq {

class FormatReader {
 public:
  // Parentheses nest at most this deep, the outermost pair included.
  static constexpr int kMaxDepth = 4;

  explicit FormatReader(std::string_view text) : text_(text) {}

  EditDescriptor next_descriptor() {
    // The repeats of "7F13.7" come straight back, without reading.
    if (repeats_left_ > 0) [[likely]] {
      --repeats_left_;
      return last_;
    }
    return read_descriptor();
  }

  // The descriptor next_descriptor would hand out again unchanged, without
  // handing it out; null when it would read on.
  const EditDescriptor* pending_repeat() const { return repeats_left_ > 0 ? &last_ : nullptr; }
  // Hands out the pending repeat, as next_descriptor would.
  void take_repeat() { --repeats_left_; }

 private:
  struct Group {
    std::size_t start = 0;  // just after the left parenthesis
    std::uint8_t passes_left = 0;
  };

  // A descriptor read from `from` to `to` with no count pending and no
  // parenthesis on the way: reading there again gives the same, so the
  // reuses of a text take it from here instead of reading it anew.
  struct Read {
    std::size_t from;
    std::size_t to;
    EditDescriptor descriptor;
    std::uint8_t count;
  };
  static constexpr std::size_t kReads = 4;

  EditDescriptor read_descriptor();
  char take();
  void skip_blanks();
  std::uint8_t read_number();
  std::uint8_t read_width();
  EditDescriptor hand_out(EditDescriptor d);
  EditDescriptor hand_out_read(std::size_t from, bool plain, EditDescriptor d);
  void open_group();
  bool close_group();  // true when the outermost pair closed
  LiteralText read_literal();

  std::string_view text_;
  std::size_t pos_ = 0;
  std::uint8_t count_ = 0;  // pending repeat count; 0 for none
  EditDescriptor last_{};
  std::uint8_t repeats_left_ = 0;
  std::array<Group, kMaxDepth> groups_{};
  int depth_ = 0;
  Group remembered_{};
  bool has_remembered_ = false;
  // Only the first read_count_ entries (at most kReads) hold anything; the
  // rest are left unset, so that a statement of one record pays nothing.
  std::array<Read, kReads> reads_;
  std::size_t read_count_ = 0;
  bool reused_ = false;
};

}  // namespace simeq
