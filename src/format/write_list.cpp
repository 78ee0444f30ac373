#include "format/write_list.h"

#include "format/field_layout.h"
#include "format/format_reader.h"
#include "format/output_record.h"
#include "runtime/run_fault.h"

namespace simeq {

namespace {

class FormatWriter final : public IoListVisitor {
 public:
  FormatWriter(Console& con, std::string_view format) : con_(con), reader_(format, record_) {}

  void text(std::string_view text) override {
    for (char c : text) record_.put_char(c);
  }

  // Works through the text up to the next field and lays the value out in it.
  void value(Decimal& v, ValueKind kind) override {
    for (;;) {
      const EditDescriptor d = reader_.next_descriptor();
      switch (d.letter) {
        case EditLetter::Literal:
          reader_.place_literal();
          break;
        case EditLetter::X:
          put_blanks(d.width);
          break;
        case EditLetter::Slash:
          // A whole pass of the text without a field would repeat for ever.
          if (d.end_of_format) {
            if (!field_since_restart_) raise_fault(RunFault::IllegalFormat);
            field_since_restart_ = false;
          }
          record_.end_record(con_);
          break;
        case EditLetter::F:
        case EditLetter::E:
        case EditLetter::D:
        case EditLetter::G:
        case EditLetter::I:
          lay_out_field(d, v, kind, record_);
          field_since_restart_ = true;
          return;
        default:  // T, A, L, K: accepted by the reader, no output defined
          raise_fault(RunFault::IllegalFormat);
      }
    }
  }

  // After the last value: the text up to its next field or its end is still
  // written, then the record is ended, empty or not.
  void finish() {
    for (;;) {
      const EditDescriptor d = reader_.next_descriptor();
      if (d.letter == EditLetter::Literal) {
        reader_.place_literal();
      } else if (d.letter == EditLetter::X) {
        put_blanks(d.width);
      } else if (d.letter == EditLetter::Slash && !d.end_of_format) {
        record_.end_record(con_);
      } else if (d.letter == EditLetter::Slash || takes_value(d.letter)) {
        break;
      } else {
        raise_fault(RunFault::IllegalFormat);
      }
    }
    record_.end_record(con_);
  }

 private:
  void put_blanks(int n) {
    for (int i = 0; i < n; ++i) record_.put_char(' ');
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
  walk_list(ctx.console, list, writer);
  writer.finish();
}

}  // namespace simeq
