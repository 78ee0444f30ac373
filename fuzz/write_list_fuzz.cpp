// Fuzz target for the output statement: arbitrary format texts and up to
// eight values (valid Decimal parts taken from the input) go through
// write_list, which must either finish or raise a fault, never read outside
// the text or loop for ever. Each value is also laid out under every short F
// field by the row shuffle and by lay_out_field, which must agree, and the
// values are written once more as a column run, (A(1,J), J=1,N), to a
// console whose keys are asked for between the entries and to one of a pipe,
// whose run goes to the writer a stretch at a time: the two must leave the
// same output, the same fault and the same J. The format cursor's quick
// walk must hand out the descriptors its stepwise walk does, and fault at
// the same one.
//
// Input: byte 0 the number of values (mod 9), byte 1 their kinds (one bit
// each, 1 = INTEGER), byte 2 their signs, five bytes per value (exponent
// byte, then four bytes for the mantissa), and the rest is the format text.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "decimal/decimal.h"
#include "format/compiled_format.h"
#include "format/field_layout.h"
#include "format/format_reader.h"
#include "format/output_record.h"
#include "format/row_field.h"
#include "format/write_list.h"
#include "io/io_list.h"
#include "runtime/console.h"
#include "runtime/run_context.h"
#include "runtime/run_fault.h"

namespace {

constexpr std::size_t kMaxValues = 8;
// A text may legitimately ask for a great deal of work ("255(255(255(,)))"
// is 16 million passes over a comma); texts whose worst case exceeds this
// many steps per pass are skipped so that each run stays short.
constexpr std::uint64_t kMaxStepsPerPass = 1u << 22;
// Output past this is cut off by ending the run with a fault of our own.
constexpr std::size_t kMaxOutput = 1u << 20;

class CountingConsole final : public simeq::Console {
 public:
  void write_byte(unsigned char) override {
    if (++written_ > kMaxOutput) simeq::raise_fault(simeq::RunFault::DiskFull);
  }
  std::optional<unsigned char> read_key_now() override { return std::nullopt; }
  unsigned char read_key() override { return simeq::key::kCtrlZ; }

 private:
  std::size_t written_ = 0;
};

// Keeps what it is sent, to the same limit.
class KeepingConsole final : public simeq::Console {
 public:
  explicit KeepingConsole(bool keys_can_wait) : Console(keys_can_wait) {}
  void write_byte(unsigned char c) override {
    if (output.size() >= kMaxOutput) simeq::raise_fault(simeq::RunFault::DiskFull);
    output.push_back(static_cast<char>(c));
  }
  std::optional<unsigned char> read_key_now() override { return std::nullopt; }
  unsigned char read_key() override { return simeq::key::kCtrlZ; }

  std::string output;
};

struct RunOutcome {
  std::optional<simeq::RunFault> fault;
  simeq::Decimal j;
};

RunOutcome write_column_run(simeq::Console& con, std::string_view format, simeq::Decimal* row,
                            std::size_t count) {
  const simeq::ArrayView a{row, 1, static_cast<std::uint16_t>(count)};
  const simeq::Decimal one = simeq::Decimal::from_int(1);
  const simeq::Decimal limit = simeq::Decimal::from_int(static_cast<std::int32_t>(count));
  RunOutcome out;
  const simeq::IoItem element[] = {
      simeq::IoItem::make_value(simeq::Target::element(a, one, out.j), simeq::ValueKind::Real)};
  const simeq::IoItem group =
      simeq::IoItem::make_group(simeq::IoGroup{&out.j, &one, &limit, &one, element});
  simeq::RunContext ctx(con);
  try {
    simeq::write_list(ctx, 1, format, simeq::IoList(&group, 1));
  } catch (const simeq::FaultRaised& f) {
    out.fault = f.fault;
  }
  return out;
}

// A bound on the steps of one pass over the text: its length times the four
// largest numbers in it (three levels of groups and a repeat count inside
// them). Digits separated by blanks count as one number, as the reader reads
// them.
std::uint64_t worst_case_steps(std::string_view text) {
  std::uint64_t largest[4] = {1, 1, 1, 1};
  std::size_t i = 0;
  while (i < text.size()) {
    if (text[i] < '0' || text[i] > '9') {
      ++i;
      continue;
    }
    std::uint64_t n = 0;
    while (i < text.size() && ((text[i] >= '0' && text[i] <= '9') || text[i] == ' ')) {
      if (text[i] != ' ' && n <= 255) n = n * 10 + static_cast<std::uint64_t>(text[i] - '0');
      ++i;
    }
    if (n > 255) n = 255;
    for (std::uint64_t& l : largest) {
      if (n > l) {
        const std::uint64_t t = l;
        l = n;
        n = t;
      }
    }
  }
  return (text.size() + 1) * largest[0] * largest[1] * largest[2] * largest[3];
}

// The row shuffle (where the processor has one) against the field layout.
void check_row_fields(const simeq::Decimal& v) {
  for (std::uint8_t w = 1; w <= 16; ++w) {
    for (std::uint8_t d = 0; d <= 8; ++d) {
      const simeq::EditDescriptor f{simeq::EditLetter::F, w, d, false};
      const simeq::RowField* row = simeq::RowField::for_field(f);
      if (row == nullptr) return;
      simeq::OutputRecord got;
      row->lay_out(v, got.extend(w));
      got.put_char('|');
      simeq::OutputRecord want;
      simeq::lay_out_field(f, v, simeq::ValueKind::Real, want);
      want.put_char('|');
      if (got.text() != want.text()) __builtin_trap();
    }
  }
}

// The first descriptors the cursor hands out, or the fault it raises among
// them, by the quick walk and by the stepwise one. The same address is the
// same descriptor of the text.
void check_cursor(std::string_view format) {
  constexpr int kDescriptors = 200;
  std::vector<simeq::FormatStep> steps(simeq::FormatReader::room_for(format));
  const simeq::CompiledFormat compiled = simeq::read_format(format, steps);
  simeq::FormatCursor quick(compiled);
  simeq::FormatCursor stepwise(compiled);
  for (int k = 0; k < kDescriptors; ++k) {
    const simeq::EditDescriptor* a = nullptr;
    const simeq::EditDescriptor* b = nullptr;
    bool quick_faulted = false;
    bool stepwise_faulted = false;
    try {
      a = &quick.next_descriptor();
    } catch (const simeq::FaultRaised&) {
      quick_faulted = true;
    }
    try {
      b = &stepwise.next_descriptor_stepwise();
    } catch (const simeq::FaultRaised&) {
      stepwise_faulted = true;
    }
    if (quick_faulted != stepwise_faulted) __builtin_trap();
    if (quick_faulted) return;
    // X's blanks are each cursor's own; the rest are the text's steps.
    if (a->letter == simeq::EditLetter::X ? *a != *b : a != b) __builtin_trap();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 3) return 0;
  const std::size_t count = data[0] % (kMaxValues + 1);
  const std::uint8_t kinds = data[1];
  const std::uint8_t signs = data[2];
  std::size_t pos = 3;
  if (size < pos + 5 * count) return 0;

  simeq::Decimal values[kMaxValues];
  simeq::IoItem items[kMaxValues];
  for (std::size_t k = 0; k < count; ++k) {
    const std::uint8_t exponent = data[pos];
    const std::uint32_t raw = static_cast<std::uint32_t>(data[pos + 1]) |
                              static_cast<std::uint32_t>(data[pos + 2]) << 8 |
                              static_cast<std::uint32_t>(data[pos + 3]) << 16 |
                              static_cast<std::uint32_t>(data[pos + 4]) << 24;
    pos += 5;
    const std::uint32_t mantissa = exponent == 0 ? 0 : 10000000u + raw % 90000000u;
    values[k] = simeq::Decimal::from_parts((signs >> k & 1) != 0, mantissa, exponent);
    check_row_fields(values[k]);
    items[k] = simeq::IoItem::make_value(
        simeq::Target::of(values[k]),
        (kinds >> k & 1) != 0 ? simeq::ValueKind::Integer : simeq::ValueKind::Real);
  }
  // The text is the tail of the input itself, so a read past it is caught.
  const std::string_view format(reinterpret_cast<const char*>(data + pos), size - pos);
  if (worst_case_steps(format) > kMaxStepsPerPass) return 0;
  // Each descriptor may take a whole pass: only texts of short passes.
  if (worst_case_steps(format) <= kMaxStepsPerPass / 64) check_cursor(format);

  CountingConsole con;
  simeq::RunContext ctx(con);
  try {
    simeq::write_list(ctx, 1, format, simeq::IoList(items, count));
  } catch (const simeq::FaultRaised& f) {
    switch (f.fault) {
      case simeq::RunFault::IllegalFormat:
      case simeq::RunFault::LineTooLong:
      case simeq::RunFault::DiskFull:
        break;
      default:
        __builtin_trap();  // no other fault belongs to an output statement here
    }
  }

  if (count > 0) {
    KeepingConsole asked(true);
    KeepingConsole piped(false);
    const RunOutcome one_by_one = write_column_run(asked, format, values, count);
    const RunOutcome stretches = write_column_run(piped, format, values, count);
    if (asked.output != piped.output || one_by_one.fault != stretches.fault ||
        one_by_one.j != stretches.j)
      __builtin_trap();
  }
  return 0;
}
