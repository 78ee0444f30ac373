#include "format/write_list.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <span>
#include <string_view>
#include <vector>

#include "format/field_layout.h"
#include "format/format_reader.h"
#include "format/output_record.h"
#include "format/row_field.h"
#include "format/short_fixed.h"
#include "io/walk_list.h"
#include "runtime/output_buffer.h"
#include "runtime/run_fault.h"

namespace simeq {

namespace {

class FormatWriter final {
 public:
  FormatWriter(Console& con, CompiledFormat format) : con_(con), cursor_(format) {
    // Records are built in the console's own room only where the key checks
    // between entries never act: nothing but the records is written then.
    if (!con.keys_can_wait()) record_.build_in(con);
  }

  void text(std::string_view text) { record_.put_text(text); }

  void value(Decimal& v, ValueKind kind) {
    const EditDescriptor& d = cursor_.next_descriptor();
    // The repeats of a row's field ("7F13.7") come back as the same
    // descriptor, known already to be a short F. Such a value always follows
    // one whose field field_for found since the text last started over.
    if (&d == shuffled_) [[likely]]
      lay_out_shuffled(d, v);
    else
      lay_out_any(remembered(d) ? d : field_for(d), v, kind);
  }

  // The entries first, first + stride, ... of a column run, count of them
  // (at least one): the first as value lays it out, and those after it that
  // the repeats of its short F still take. With room in the record for all
  // of them none can fault, so they are laid out together, as value would
  // lay them out one by one. Returns how many it took.
  std::uint32_t values(Decimal* first, std::size_t stride, std::uint32_t count, ValueKind kind) {
    const EditDescriptor& next = cursor_.next_descriptor();
    const EditDescriptor& d = remembered(next) ? next : field_for(next);
    if (!remembered(d)) {
      lay_out_any(d, *first, kind);
      return 1;
    }
    const std::uint32_t n = std::min(count, std::uint32_t{cursor_.repeats_of(d)} + 1);
    char* out = record_.extend(std::size_t{n} * d.width);
    if (out == nullptr) [[unlikely]] {
      // The record overflows: one by one, to the fault.
      lay_out_fixed(d, *first, record_);
      return 1;
    }
    cursor_.take_repeats(static_cast<std::uint8_t>(n - 1));
    if (&d == shuffled_) {
      row_field_->lay_out_run(first, stride, n, out);
    } else {
      for (std::uint32_t k = 0; k < n; ++k, first += stride, out += d.width)
        lay_out_f_short_at(d, *first, out);
    }
    return n;
  }

  // After the last value: the text up to its next field or its end is still
  // written, then the record is ended, empty or not.
  void finish() {
    work_to_field(cursor_.next_descriptor(), true);
    record_.end_record(con_);
  }

 private:
  // A short F remembered since the text last started over: its repeats come
  // back as the same descriptor.
  bool remembered(const EditDescriptor& d) const { return &d == shuffled_ || &d == short_fixed_; }

  static void lay_out_f_short_at(const EditDescriptor& d, const Decimal& v, char* out) {
    DigitString ds(v);
    layout_detail::lay_out_f_short(d.width, d.decimals, ds, out);
  }

  // lay_out_fixed for a descriptor that is_short_fixed, inline: by the row
  // shuffle, or without it.
  void lay_out_shuffled(const EditDescriptor& d, const Decimal& v) {
    if (char* out = record_.extend(d.width)) [[likely]]
      row_field_->lay_out(v, out);
    else
      lay_out_fixed(d, v, record_);  // faults where the record overflows
  }

  void lay_out_short_fixed(const EditDescriptor& d, const Decimal& v) {
    if (char* out = record_.extend(d.width)) [[likely]]
      lay_out_f_short_at(d, v, out);
    else
      lay_out_fixed(d, v, record_);
  }

  // The field for the next value, `next` or the first field after it: the
  // text up to it is placed, and a short F is remembered for its repeats.
  const EditDescriptor& field_for(const EditDescriptor& next) {
    const EditDescriptor& d = next.letter == EditLetter::F ? next : work_to_field(next, false);
    // The first field of a row once the text has started over is the one
    // remembered already.
    if (!remembered(d) && is_short_fixed(d)) {
      row_field_ = RowField::for_field(d);
      if (row_field_ != nullptr)
        shuffled_ = &d;
      else
        short_fixed_ = &d;
    }
    field_since_restart_ = true;
    return d;
  }

  void lay_out_any(const EditDescriptor& d, const Decimal& v, ValueKind kind) {
    if (&d == shuffled_) {
      lay_out_shuffled(d, v);
    } else if (&d == short_fixed_) {
      lay_out_short_fixed(d, v);
    } else if (d.letter == EditLetter::F) {
      lay_out_fixed(d, v, record_);
    } else {
      // A, L and K are accepted by the reader, but lay_out_field refuses them.
      lay_out_field(d, v, kind, record_);
    }
  }

  // Places literals, blanks, Z and record ends, from `first` on, up to the
  // next descriptor that takes a value, which it returns unused. After the
  // last value the end of the text stops it too, and that slash is returned
  // unused as well.
  const EditDescriptor& work_to_field(const EditDescriptor& first, bool list_done) {
    for (const EditDescriptor* d = &first;; d = &cursor_.next_descriptor()) {
      switch (d->letter) {
        case EditLetter::Literal:
          // Without '' or & the characters are those written, placed at once.
          if (d->text.plain())
            record_.put_text(d->text.written());
          else
            for (char c : d->text) record_.put_char(c);
          break;
        case EditLetter::X:
          for (int i = 0; i < d->width; ++i) record_.put_char(' ');
          break;
        case EditLetter::Z:
          record_.suppress_line_end();
          break;
        case EditLetter::Slash:
          if (d->end_of_format) {
            if (list_done) return *d;
            // A whole pass of the text without a field would repeat for ever.
            if (!field_since_restart_) raise_fault(RunFault::IllegalFormat);
            field_since_restart_ = false;
          }
          record_.end_record(con_);
          break;
        case EditLetter::T:  // accepted by the reader, no output defined
          raise_fault(RunFault::IllegalFormat);
        default:
          return *d;
      }
    }
  }

  Console& con_;
  OutputRecord record_;
  FormatCursor cursor_;
  // The last short F handed out, laid out by row_field_'s shuffle, or
  // without one where the processor has none. The cursor hands out a
  // descriptor of the text by reference to its step, so the same address is
  // the same field.
  const EditDescriptor* shuffled_ = nullptr;
  const RowField* row_field_ = nullptr;
  const EditDescriptor* short_fixed_ = nullptr;
  bool field_since_restart_ = false;
};

// A text of one record for a row, as "(' ',7F13.7)": a literal without ''
// or &, then a count of one short F, then the end. A list that is one column
// run, on a console whose keys never wait, is written by it a record of as
// many entries as the count at a time: the literal, the fields, the line
// end. FormatWriter writes the same (the text starts over at the literal
// once its fields are used up), which the tests hold it to.
class RowRecord {
 public:
  // The record `format` is, or false when it is none.
  static bool of(CompiledFormat format, RowRecord& row) {
    const std::span<const FormatStep> s = format.steps();
    if (s.size() != 4 || s[0].kind != StepKind::Literal || !s[0].descriptor.text.plain() ||
        s[1].kind != StepKind::Count || s[2].kind != StepKind::Descriptor ||
        !is_short_fixed(s[2].descriptor) || s[3].kind != StepKind::End)
      return false;
    row.lead_ = s[0].descriptor.text.written();
    row.field_ = &s[2].descriptor;
    row.fields_ = s[1].count > 0 ? s[1].count : 1;  // a count of 0 is none
    return true;
  }

  // Writes the run, or says false with nothing done where a record of it
  // would not fit.
  bool write(Console& con, const WholeRun& run) const {
    const std::size_t width = field_->width;
    if (lead_.size() + std::size_t{std::min(run.count, fields_)} * width > OutputRecord::kCapacity)
      return false;
    const Decimal* v = run.first;
    for (std::uint32_t left = run.count; left > 0;) {
      const std::uint32_t n = std::min(left, fields_);
      write_record(con, v, run.stride, n);
      v += std::size_t{n} * run.stride;
      left -= n;
    }
    run.leave_control();
    return true;
  }

 private:
  // A record's room, its spill and line end included.
  static constexpr std::size_t kRoom = OutputRecord::kCapacity + OutputRecord::kSlack;

  // One record of n fields, which it holds: built where OutputRecord would
  // build it, in the console's free room, or apart where it has too little,
  // then sent whole.
  void write_record(Console& con, const Decimal* first, std::size_t stride, std::uint32_t n) const {
    const std::size_t length = lead_.size() + std::size_t{n} * field_->width;
    OutputBuffer* const buffer = con.record_buffer();
    char* const room = buffer != nullptr ? buffer->room(kRoom) : nullptr;
    char apart[kRoom];
    char* const at = room != nullptr ? room : apart;
    // A row's one blank, the commonest lead, without a call.
    if (lead_.size() == 1)
      *at = lead_[0];
    else
      std::memcpy(at, lead_.data(), lead_.size());
    char* out = at + lead_.size();
    if (const RowField* shuffle = RowField::for_field(*field_)) {
      shuffle->lay_out_run(first, stride, n, out);
    } else {
      for (std::uint32_t k = 0; k < n; ++k, first += stride, out += field_->width) {
        DigitString ds(*first);
        layout_detail::lay_out_f_short(field_->width, field_->decimals, ds, out);
      }
    }
    at[length] = static_cast<char>(key::kEnter);
    at[length + 1] = static_cast<char>(key::kLineFeed);
    if (room != nullptr)
      buffer->commit(length + 2);
    else
      con.write_text(std::string_view(apart, length + 2));
  }

  std::string_view lead_;
  const EditDescriptor* field_ = nullptr;
  std::uint32_t fields_ = 0;
};

// A text read straight through once: literals without '' or &, fields with
// no count before them and slashes, records that the record holds, and a
// field for each of the list's values, each a variable, with none to spare.
// FormatWriter places such a text step by step as it stands (a slash ends a
// record, and once the last value is placed the rest of the text is written
// up to its end) and none of it can fault, so on a console whose keys never
// wait, where the checks between the entries never act, the same records
// are made here from the steps themselves: each built where OutputRecord
// would build it, in the console's free room, or apart where it has too
// little, then sent whole.
bool is_straight_text(std::span<const FormatStep> steps, IoList list) {
  std::size_t fields = 0;
  std::size_t length = 0;  // of the record so far
  for (const FormatStep& s : steps) {
    if (s.kind == StepKind::End) break;
    if (s.kind == StepKind::Literal) {
      if (!s.descriptor.text.plain()) return false;
      length += s.descriptor.text.written().size();
    } else if (s.kind != StepKind::Descriptor) {
      return false;
    } else if (is_field(s.descriptor.letter)) {
      if (fields == list.size() || list[fields].type != IoItem::Type::Value ||
          list[fields].target.variable == nullptr)
        return false;
      ++fields;
      length += s.descriptor.width;
    } else if (s.descriptor.letter == EditLetter::Slash) {
      length = 0;
    } else {
      return false;
    }
    if (length > OutputRecord::kCapacity) return false;
  }
  return fields == list.size();
}

// Writes a text that is_straight_text, with its list.
[[gnu::noinline]] void write_straight_text(Console& con, const FormatStep* s, IoList list) {
  // A record's room, its spill and line end included.
  constexpr std::size_t kRoom = OutputRecord::kCapacity + OutputRecord::kSlack;
  OutputBuffer* const buffer = con.record_buffer();
  char apart[kRoom];
  const IoItem* item = list.data();
  for (;;) {
    char* const room = buffer != nullptr ? buffer->room(kRoom) : nullptr;
    char* const at = room != nullptr ? room : apart;
    char* out = at;
    for (;; ++s) {
      if (s->kind == StepKind::Literal) {
        const std::string_view text = s->descriptor.text.written();
        if (!text.empty()) std::memcpy(out, text.data(), text.size());
        out += text.size();
      } else if (s->kind == StepKind::End || s->descriptor.letter == EditLetter::Slash) {
        break;
      } else {
        lay_out_field_at(s->descriptor, *item->target.variable, item->kind, out);
        out += s->descriptor.width;
        ++item;
      }
    }
    *out++ = static_cast<char>(key::kEnter);
    *out++ = static_cast<char>(key::kLineFeed);
    const auto n = static_cast<std::size_t>(out - at);
    if (room != nullptr)
      buffer->commit(n);
    else
      con.write_text(std::string_view(apart, n));
    if (s->kind == StepKind::End) return;
    ++s;
  }
}

// The steps of a text this long or longer are kept on the heap; the
// program's own texts are read when it is built and need no room here.
constexpr std::size_t kStepsAtHand = 64;

}  // namespace

void write_list(RunContext& ctx, int unit, CompiledFormat format, IoList list) {
  if (unit != 0 && unit != 1) raise_fault(RunFault::IllegalIoUnit);
  if (!ctx.console.keys_can_wait()) {
    WholeRun run;
    RowRecord row;
    if (WholeRun::of(list, run) && RowRecord::of(format, row) && row.write(ctx.console, run))
      return;
    if (is_straight_text(format.steps(), list))
      return write_straight_text(ctx.console, format.steps().data(), list);
  }
  FormatWriter writer(ctx.console, format);
  walk_list_with(ctx.console, list, writer);
  writer.finish();
}

void write_list(RunContext& ctx, int unit, std::string_view format, IoList list) {
  const std::size_t room = FormatReader::room_for(format);
  if (room <= kStepsAtHand) {
    // Left unset: the reader makes the few steps it needs.
    union AtHand {
      AtHand() {}
      FormatStep steps[kStepsAtHand];
    } at_hand;
    write_list(ctx, unit, read_format(format, at_hand.steps), list);
  } else {
    std::vector<FormatStep> steps(room);
    write_list(ctx, unit, read_format(format, steps), list);
  }
}

}  // namespace simeq
