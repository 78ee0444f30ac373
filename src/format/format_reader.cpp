#include "format/format_reader.h"

#include "runtime/run_fault.h"

namespace simeq {

namespace {

[[noreturn]] void illegal() {
  raise_fault(RunFault::IllegalFormat);
}

constexpr bool is_digit(char c) {
  return c >= '0' && c <= '9';
}

}  // namespace

// Running off the end of the text can only mean it is malformed: a well-formed
// text starts over at its outermost right parenthesis.
char FormatReader::take() {
  if (pos_ >= text_.size()) illegal();
  return text_[pos_++];
}

void FormatReader::skip_blanks() {
  while (pos_ < text_.size() && text_[pos_] == ' ') ++pos_;
}

// A run of digits, blanks among them ignored; none at all reads as 0.
std::uint8_t FormatReader::read_number() {
  unsigned n = 0;
  for (;;) {
    skip_blanks();
    if (pos_ >= text_.size() || !is_digit(text_[pos_])) break;
    n = n * 10 + static_cast<unsigned>(text_[pos_++] - '0');
    if (n > 255) illegal();
  }
  return static_cast<std::uint8_t>(n);
}

std::uint8_t FormatReader::read_width() {
  const std::uint8_t w = read_number();
  if (w == 0) illegal();
  return w;
}

EditDescriptor FormatReader::hand_out(EditDescriptor d) {
  last_ = d;
  repeats_left_ = count_ > 0 ? static_cast<std::uint8_t>(count_ - 1) : 0;
  count_ = 0;
  return d;
}

// A literal leaves no count; the others take theirs as hand_out does.
EditDescriptor FormatReader::hand_out_read(std::size_t from, bool plain, EditDescriptor d) {
  if (plain) {
    reads_[read_count_ % kReads] = Read{from, pos_, d, count_};
    ++read_count_;
  }
  return d.letter == EditLetter::Literal ? d : hand_out(d);
}

void FormatReader::open_group() {
  if (depth_ == kMaxDepth) illegal();
  const std::uint8_t passes = count_ > 0 ? count_ : 1;
  count_ = 0;
  groups_[static_cast<std::size_t>(depth_)] = Group{pos_, passes};
  if (depth_ == 1) {
    remembered_ = groups_[1];
    has_remembered_ = true;
  }
  ++depth_;
}

bool FormatReader::close_group() {
  if (depth_ > 1) {
    Group& g = groups_[static_cast<std::size_t>(depth_ - 1)];
    if (--g.passes_left > 0)
      pos_ = g.start;
    else
      --depth_;
    return false;
  }
  // The text is used up: start over at the last group opened directly inside
  // the outermost pair, with all its passes, or else at the very beginning.
  reused_ = true;
  if (has_remembered_) {
    groups_[1] = remembered_;
    depth_ = 2;
    pos_ = remembered_.start;
  } else {
    pos_ = groups_[0].start;
  }
  return true;
}

EditDescriptor FormatReader::read_descriptor() {
  if (depth_ == 0) {
    skip_blanks();
    if (take() != '(') illegal();
    groups_[0] = Group{pos_, 0};
    depth_ = 1;
  }
  // Only a text that has started over reads the same again; a statement of
  // one record keeps nothing.
  const bool plain_start = reused_ && count_ == 0;
  if (plain_start) {
    const std::size_t known = read_count_ < kReads ? read_count_ : kReads;
    for (std::size_t k = 0; k < known; ++k) {
      const Read& r = reads_[k];
      if (r.from != pos_) continue;
      pos_ = r.to;
      count_ = r.count;
      return r.descriptor.letter == EditLetter::Literal ? r.descriptor : hand_out(r.descriptor);
    }
  }
  const std::size_t from = pos_;
  bool plain = plain_start;
  for (;;) {
    const char c = ascii_upper(take());
    // Separators and counts come first, ahead of the dispatch on the rest.
    if (c == ',' || c == ' ') continue;
    if (is_digit(c)) {
      --pos_;
      count_ = read_number();
      continue;
    }
    switch (c) {
      case 'Z':
        // Z leaves a pending count to what follows it.
        return EditDescriptor{EditLetter::Z, 1, 0, false};
      case '(':
        plain = false;
        open_group();
        break;
      case ')':
        plain = false;
        if (close_group()) return EditDescriptor{EditLetter::Slash, 1, 0, true};
        break;
      case '\'': {
        // A count in front of a literal has no meaning; it is dropped.
        count_ = 0;
        const LiteralText text = read_literal();
        return hand_out_read(from, plain, EditDescriptor{EditLetter::Literal, 1, 0, false, text});
      }
      case 'F':
      case 'E':
      case 'D':
      case 'G': {
        const std::uint8_t w = read_width();
        skip_blanks();
        if (take() != '.') illegal();
        const std::uint8_t d = read_number();
        return hand_out_read(from, plain, EditDescriptor{static_cast<EditLetter>(c), w, d, false});
      }
      case 'I':
      case 'T':
      case 'A':
      case 'L':
      case 'K':
        return hand_out_read(from, plain,
                             EditDescriptor{static_cast<EditLetter>(c), read_width(), 0, false});
      case 'X': {
        const std::uint8_t n = count_ > 0 ? count_ : 1;
        count_ = 0;
        return EditDescriptor{EditLetter::X, n, 0, false};
      }
      case '/':
        return hand_out_read(from, plain, EditDescriptor{EditLetter::Slash, 1, 0, false});
      default:
        illegal();
    }
  }
}

// The text up to the closing apostrophe, which is passed over: '' stands for
// one apostrophe and & takes the character after it, which must not be one.
LiteralText FormatReader::read_literal() {
  const std::size_t start = pos_;
  for (;;) {
    const char c = take();
    if (c == '\'') {
      if (pos_ >= text_.size() || text_[pos_] != '\'') break;
      ++pos_;
    } else if (c == '&') {
      if (take() == '\'') illegal();
    }
  }
  return LiteralText(text_.substr(start, pos_ - 1 - start));
}

}  // namespace simeq
