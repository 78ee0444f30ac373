// FormatReader: reads a format text afresh for one output statement and hands
// out its edit descriptors one at a time, expanding repeat counts and groups
// and starting the text over when it is used up. A malformed text raises
// ILLEGAL FORMAT STATEMENT at the point where it is read, never earlier.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "format/edit_descriptor.h"
#include "format/output_record.h"

namespace simeq {

class FormatReader {
 public:
  // Parentheses nest at most this deep, the outermost pair included.
  static constexpr int kMaxDepth = 4;

  // Z in the text marks `record`, and literals are placed into it.
  FormatReader(std::string_view text, OutputRecord& record) : text_(text), record_(&record) {}

  EditDescriptor next_descriptor();

  // Places the text of the literal just handed out into the record and moves
  // past its closing apostrophe.
  void place_literal() { read_literal(record_); }

 private:
  struct Group {
    std::size_t start = 0;  // just after the left parenthesis
    std::uint8_t passes_left = 0;
    std::uint8_t passes_written = 0;
  };

  char take();
  void skip_blanks();
  std::uint8_t read_number();
  std::uint8_t read_width();
  EditDescriptor hand_out(EditDescriptor d);
  void open_group();
  bool close_group();  // true when the outermost pair closed
  void read_literal(OutputRecord* sink);

  std::string_view text_;
  OutputRecord* record_;
  std::size_t pos_ = 0;
  std::uint8_t count_ = 0;  // pending repeat count; 0 for none
  EditDescriptor last_{};
  std::uint8_t repeats_left_ = 0;
  std::array<Group, kMaxDepth> groups_{};
  int depth_ = 0;
  Group remembered_{};
  bool has_remembered_ = false;
  bool literal_open_ = false;
};

}  // namespace simeq
