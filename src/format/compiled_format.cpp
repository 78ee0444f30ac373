#include "format/compiled_format.h"

#include "runtime/run_fault.h"

namespace simeq {

const EditDescriptor& FormatCursor::step_on() {
  static constexpr EditDescriptor kEndOfFormat{EditLetter::Slash, 1, 0, true};
  for (;;) {
    const FormatStep& step = steps_[next_++];
    switch (step.kind) {
      case StepKind::Count:
        count_ = step.count;
        break;
      case StepKind::Open: {
        const std::uint8_t passes = count_ > 0 ? count_ : 1;
        count_ = 0;
        groups_[static_cast<std::size_t>(depth_)] = Group{next_, passes};
        if (depth_ == 1) {
          remembered_ = groups_[1];
          has_remembered_ = true;
        }
        ++depth_;
        break;
      }
      case StepKind::Close: {
        Group& g = groups_[static_cast<std::size_t>(depth_ - 1)];
        if (--g.passes_left > 0)
          next_ = g.start;
        else
          --depth_;
        break;
      }
      case StepKind::End:
        // Start over at the last group opened directly inside the outermost
        // pair, with all its passes, or else at the very beginning. A count
        // left before the parenthesis still waits.
        if (has_remembered_) {
          groups_[1] = remembered_;
          depth_ = 2;
          next_ = remembered_.start;
        } else {
          next_ = 0;
        }
        return kEndOfFormat;
      case StepKind::Fault:
        raise_fault(RunFault::IllegalFormat);
      case StepKind::Literal:
        // A count in front of a literal has no meaning; it is dropped.
        count_ = 0;
        return step.descriptor;
      case StepKind::Blanks:
        blanks_.width = count_ > 0 ? count_ : 1;
        count_ = 0;
        return blanks_;
      case StepKind::Z:
        return step.descriptor;
      case StepKind::Descriptor:
        last_ = &step.descriptor;
        repeats_left_ = count_ > 0 ? static_cast<std::uint8_t>(count_ - 1) : 0;
        count_ = 0;
        return step.descriptor;
    }
  }
}

}  // namespace simeq
