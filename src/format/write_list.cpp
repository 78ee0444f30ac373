#include "format/write_list.h"

#include "format/field_layout.h"
#include "format/format_reader.h"
#include "format/output_record.h"
#include "io/walk_list.h"
#include "runtime/run_fault.h"

namespace simeq {

namespace {

class FormatWriter final : public IoListVisitor {
 public:
  FormatWriter(Console& con, std::string_view format) : con_(con), reader_(format) {}

  void text(std::string_view text) override {
    for (char c : text) record_.put_char(c);
  }

  void value(Decimal& v, ValueKind kind) override {
    // The repeats of a field ("7F13.7") are laid out straight from the
    // reader: nothing stands between them.
    if (const EditDescriptor* repeat = reader_.pending_repeat()) {
      if (repeat->letter == EditLetter::F) [[likely]] {
        reader_.take_repeat();
        lay_out_fixed(*repeat, v, record_);
        field_since_restart_ = true;
        return;
      }
      if (is_field(repeat->letter)) {
        reader_.take_repeat();
        lay_out_field(*repeat, v, kind, record_);
        field_since_restart_ = true;
        return;
      }
    }
    // A, L and K are accepted by the reader, but lay_out_field refuses them.
    lay_out_field(work_to_field(false), v, kind, record_);
    field_since_restart_ = true;
  }

  // After the last value: the text up to its next field or its end is still
  // written, then the record is ended, empty or not.
  void finish() {
    work_to_field(true);
    record_.end_record(con_);
  }

 private:
  // Places literals, blanks, Z and record ends up to the next descriptor that
  // takes a value, which it returns unused. After the last value the end of
  // the text stops it too, and that slash is returned unused as well.
  EditDescriptor work_to_field(bool list_done) {
    for (;;) {
      const EditDescriptor d = reader_.next_descriptor();
      switch (d.letter) {
        case EditLetter::Literal:
          for (char c : d.text) record_.put_char(c);
          break;
        case EditLetter::X:
          for (int i = 0; i < d.width; ++i) record_.put_char(' ');
          break;
        case EditLetter::Z:
          record_.suppress_line_end();
          break;
        case EditLetter::Slash:
          if (d.end_of_format) {
            if (list_done) return d;
            // A whole pass of the text without a field would repeat for ever.
            if (!field_since_restart_) raise_fault(RunFault::IllegalFormat);
            field_since_restart_ = false;
          }
          record_.end_record(con_);
          break;
        case EditLetter::T:  // accepted by the reader, no output defined
          raise_fault(RunFault::IllegalFormat);
        default:
          return d;
      }
    }
  }

  Console& con_;
  OutputRecord record_;
  FormatReader reader_;
  bool field_since_restart_ = false;
};

}  // namespace

void write_list(RunContext& ctx, int unit, std::string_view format, IoList list) {
  if (unit != 0 && unit != 1) raise_fault(RunFault::IllegalIoUnit);
  FormatWriter writer(ctx.console, format);
  // The writer is final: the walk calls it directly, a value at a time.
  walk_list_with(ctx.console, list, writer);
  writer.finish();
}

}  // namespace simeq
