// CompiledFormat: a format text as the format reader leaves it, a list of
// steps read once, and FormatCursor, the walk over them that hands out the
// edit descriptors of the text one at a time, as often as its records need.
//
// The steps keep what reading the text would find, in the order it would find
// it: counts, group parentheses and descriptors, and a fault where the text
// turns out to be malformed. What depends on the walk (the count a group or
// descriptor takes, the passes of a group, where the text starts over) is
// worked out by the cursor as it goes, so the descriptors come out as a fresh
// read of the text would hand them out, and a malformed text faults at the
// same descriptor, after the same output.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "format/edit_descriptor.h"

namespace simeq {

// Parentheses nest at most this deep, the outermost pair included.
inline constexpr int kMaxFormatDepth = 4;

enum class StepKind : std::uint8_t {
  Count,       // a number: the pending count of what follows
  Open,        // the left parenthesis of a group inside the outermost pair
  Close,       // its right parenthesis
  End,         // the outermost right parenthesis: the text is used up
  Fault,       // the text is malformed here: ILLEGAL FORMAT STATEMENT
  Literal,     // drops the pending count
  Blanks,      // X: as many blanks as the pending count, or one
  Z,           // leaves the pending count to what follows
  Descriptor,  // F E D G I T A L K or slash, handed out count times
};

struct FormatStep {
  StepKind kind = StepKind::Fault;
  std::uint8_t count = 0;       // of a Count
  EditDescriptor descriptor{};  // of a Literal, Z or Descriptor
};

// The steps of one text, ending with End or Fault. They refer to the text for
// the literals, which must outlive them.
class CompiledFormat {
 public:
  constexpr CompiledFormat(const FormatStep* steps, std::size_t size) : steps_(steps, size) {}
  constexpr std::span<const FormatStep> steps() const { return steps_; }

 private:
  std::span<const FormatStep> steps_;
};

// Room for the steps of a text of fewer than N characters, and the steps
// read into it: compile_format (format_reader.h) makes one from a text that
// is known when the program is built.
template <std::size_t N>
struct FormatSteps {
  constexpr operator CompiledFormat() const { return CompiledFormat(steps.data(), size); }

  std::array<FormatStep, N> steps{};
  std::size_t size = 0;
};

class FormatCursor {
 public:
  explicit FormatCursor(CompiledFormat format) : steps_(format.steps().data()) {}

  // The next descriptor of the text: a slash marked end_of_format where the
  // text is used up and starts over. The reference holds until the next call.
  const EditDescriptor& next_descriptor() {
    // The repeats of "7F13.7" come straight back.
    if (repeats_left_ > 0) [[likely]] {
      --repeats_left_;
      return *last_;
    }
    // A literal, a descriptor with no count before it and one with its own
    // count are handed out here as step_on hands them out: most steps of a
    // text are one of these.
    const FormatStep& step = steps_[next_];
    if (step.kind == StepKind::Descriptor && count_ == 0) {
      ++next_;
      last_ = &step.descriptor;  // and no repeats, as there are none left
      return step.descriptor;
    }
    if (step.kind == StepKind::Literal) {
      ++next_;
      count_ = 0;
      return step.descriptor;
    }
    // A count is never the last step.
    if (step.kind == StepKind::Count && steps_[next_ + 1].kind == StepKind::Descriptor) {
      const FormatStep& counted = steps_[next_ + 1];
      next_ += 2;
      count_ = 0;
      last_ = &counted.descriptor;
      repeats_left_ = step.count > 0 ? static_cast<std::uint8_t>(step.count - 1) : 0;
      return counted.descriptor;
    }
    return step_on();
  }

  // The same, every step taken by step_on: the walk that the quick ways of
  // next_descriptor are tested against.
  const EditDescriptor& next_descriptor_stepwise() {
    if (repeats_left_ > 0) {
      --repeats_left_;
      return *last_;
    }
    return step_on();
  }

  // How many more times `d`, just handed out, comes straight back, and the
  // taking of n of them (n at most that many) at once.
  std::uint8_t repeats_of(const EditDescriptor& d) const { return last_ == &d ? repeats_left_ : 0; }
  void take_repeats(std::uint8_t n) {
    repeats_left_ = static_cast<std::uint8_t>(repeats_left_ - n);
  }

 private:
  // Left unset until a group is opened: a statement's cursor is made anew
  // for every statement, and most texts open no group.
  struct Group {
    std::size_t start;  // the step after the group's Open
    std::uint8_t passes_left;
  };

  const EditDescriptor& step_on();

  const FormatStep* steps_;
  std::size_t next_ = 0;    // the step to take next
  std::uint8_t count_ = 0;  // pending count; 0 for none
  const EditDescriptor* last_ = nullptr;
  std::uint8_t repeats_left_ = 0;
  EditDescriptor blanks_{EditLetter::X, 1, 0, false};
  // The outermost pair is the bottom entry; it starts at step 0.
  std::array<Group, kMaxFormatDepth> groups_;
  int depth_ = 1;
  // The last group opened directly inside the outermost pair, as it was
  // opened: the text starts over there.
  Group remembered_;
  bool has_remembered_ = false;
};

}  // namespace simeq
