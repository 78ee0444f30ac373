// FormatReader: reads a format text once, from its first character to its
// outermost right parenthesis, into the steps of a CompiledFormat, which
// FormatCursor walks for every record. The reader only reads: it raises no
// fault itself. Where the text is malformed it leaves a Fault step and stops,
// so that ILLEGAL FORMAT STATEMENT comes when the walk gets there, never
// earlier, as it would from a text read a descriptor at a time.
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

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>

#include "format/compiled_format.h"
#include "format/edit_descriptor.h"

namespace simeq {

class FormatReader {
 public:
  constexpr explicit FormatReader(std::string_view text) : text_(text) {}

  // Every step a text can give takes at least one of its characters, but for
  // a Fault at its very end.
  static constexpr std::size_t room_for(std::string_view text) { return text.size() + 1; }

  // Reads the text into `room`, which holds room_for(text) steps at least,
  // and returns how many it made there.
  constexpr std::size_t read(std::span<FormatStep> room) {
    room_ = room;
    used_ = 0;
    skip_blanks();
    if (!take('(')) return fault();
    int depth = 1;
    for (;;) {
      if (pos_ >= text_.size()) return fault();
      const char c = ascii_upper(text_[pos_++]);
      if (c == ',' || c == ' ') continue;
      if (is_digit(c)) {
        --pos_;
        std::uint8_t n = 0;
        if (!read_number(n)) return fault();
        add(FormatStep{StepKind::Count, n, {}});
        continue;
      }
      switch (c) {
        case 'Z':
          add_descriptor(StepKind::Z, EditLetter::Z);
          break;
        case '(':
          if (depth == kMaxFormatDepth) return fault();
          ++depth;
          add(FormatStep{StepKind::Open, 0, {}});
          break;
        case ')':
          if (depth == 1) {
            add(FormatStep{StepKind::End, 0, {}});
            return used_;
          }
          --depth;
          add(FormatStep{StepKind::Close, 0, {}});
          break;
        case '\'': {
          LiteralText text{};
          if (!read_literal(text)) return fault();
          add(FormatStep{StepKind::Literal, 0, {EditLetter::Literal, 1, 0, false, text}});
          break;
        }
        case 'F':
        case 'E':
        case 'D':
        case 'G': {
          std::uint8_t w = 0;
          std::uint8_t d = 0;
          if (!read_width(w)) return fault();
          skip_blanks();
          if (!take('.') || !read_number(d)) return fault();
          add(FormatStep{StepKind::Descriptor, 0, {static_cast<EditLetter>(c), w, d, false}});
          break;
        }
        case 'I':
        case 'T':
        case 'A':
        case 'L':
        case 'K': {
          std::uint8_t w = 0;
          if (!read_width(w)) return fault();
          add(FormatStep{StepKind::Descriptor, 0, {static_cast<EditLetter>(c), w, 0, false}});
          break;
        }
        case 'X':
          add_descriptor(StepKind::Blanks, EditLetter::X);
          break;
        case '/':
          add_descriptor(StepKind::Descriptor, EditLetter::Slash);
          break;
        default:
          return fault();
      }
    }
  }

 private:
  static constexpr bool is_digit(char c) { return c >= '0' && c <= '9'; }

  // The room may be left unset: each step is made in its place.
  constexpr void add(const FormatStep& step) { std::construct_at(&room_[used_++], step); }
  constexpr void add_descriptor(StepKind kind, EditLetter letter) {
    add(FormatStep{kind, 0, {letter, 1, 0, false}});
  }
  constexpr std::size_t fault() {
    add(FormatStep{StepKind::Fault, 0, {}});
    return used_;
  }

  constexpr void skip_blanks() {
    while (pos_ < text_.size() && text_[pos_] == ' ') ++pos_;
  }

  // Takes the next character if it is c. The end of the text is never what
  // is wanted: a well-formed text ends at its outermost right parenthesis.
  constexpr bool take(char c) {
    if (pos_ >= text_.size() || text_[pos_] != c) return false;
    ++pos_;
    return true;
  }

  // A run of digits, blanks among them ignored; none at all reads as 0. False
  // past 255.
  constexpr bool read_number(std::uint8_t& n) {
    unsigned v = 0;
    for (;;) {
      skip_blanks();
      if (pos_ >= text_.size() || !is_digit(text_[pos_])) break;
      v = v * 10 + static_cast<unsigned>(text_[pos_++] - '0');
      if (v > 255) return false;
    }
    n = static_cast<std::uint8_t>(v);
    return true;
  }

  constexpr bool read_width(std::uint8_t& w) { return read_number(w) && w != 0; }

  // The text up to the closing apostrophe, which is passed over: '' stands
  // for one apostrophe and & takes the character after it, which must not be
  // one.
  constexpr bool read_literal(LiteralText& text) {
    const std::size_t start = pos_;
    for (;;) {
      if (pos_ >= text_.size()) return false;
      const char c = text_[pos_++];
      if (c == '\'') {
        if (!take('\'')) break;
      } else if (c == '&') {
        if (pos_ >= text_.size() || text_[pos_++] == '\'') return false;
      }
    }
    text = LiteralText(text_.substr(start, pos_ - 1 - start));
    return true;
  }

  std::string_view text_;
  std::size_t pos_ = 0;
  std::span<FormatStep> room_;
  std::size_t used_ = 0;
};

// The text read into `room`, which holds FormatReader::room_for(text) steps
// at least.
constexpr CompiledFormat read_format(std::string_view text, std::span<FormatStep> room) {
  return CompiledFormat(room.data(), FormatReader(text).read(room));
}

// A format text that is known when the program is built, read then.
template <std::size_t N>
consteval FormatSteps<N> compile_format(const char (&text)[N]) {
  FormatSteps<N> f;
  f.size = FormatReader(std::string_view(text, N - 1)).read(f.steps);
  return f;
}

}  // namespace simeq
