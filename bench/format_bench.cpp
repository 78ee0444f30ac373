// Speed of laying out values under F13.7 and E14.6, beside the C library's
// snprintf("%13.7f") on the same values as doubles. Two ways in: the field
// layout alone (values into a record), and whole write_list statements on a
// row of seven values to the console of a piped run writing to /dev/null,
// with the format read when the program is built (as the solver's are) and
// read afresh for each statement (_Text). BM_WriteListMatrixRow writes a row
// as the program does, as a column run.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "decimal/decimal.h"
#include "format/field_layout.h"
#include "format/output_record.h"
#include "format/write_list.h"
#include "io/io_list.h"
#include "runtime/console.h"
#include "runtime/run_context.h"
#include "runtime/stream_console.h"
#include "testing/field_layout_reference.h"

namespace {

constexpr std::size_t kValues = 64;
constexpr int kRow = 7;

// Values of the sizes a solved system shows: 0.001 to 9999, both signs.
std::array<simeq::Decimal, kValues> make_values() {
  std::array<simeq::Decimal, kValues> v{};
  std::uint32_t state = 12345;
  for (simeq::Decimal& d : v) {
    state = state * 1664525u + 1013904223u;
    const std::uint32_t mantissa = 10000000u + (state >> 4) % 90000000u;
    const auto exponent =
        static_cast<std::uint8_t>(simeq::Decimal::kExponentBias - 2 + static_cast<int>(state % 7));
    d = simeq::Decimal::from_parts((state & 0x100) != 0, mantissa, exponent);
  }
  return v;
}

const std::array<simeq::Decimal, kValues> kDecimals = make_values();

double to_double(const simeq::Decimal& d) {
  const double m = static_cast<double>(d.mantissa()) * 1e-8;
  const double x = m * std::pow(10.0, d.exponent() - simeq::Decimal::kExponentBias);
  return d.negative() ? -x : x;
}

// A console whose keys can wait, as a terminal's can: the key check between
// list entries asks it for one. It discards what it is sent.
class NullConsole final : public simeq::Console {
 public:
  NullConsole() : Console(true) {}
  void write_byte(unsigned char c) override { benchmark::DoNotOptimize(c); }
  // A device with a buffer takes a record in one copy, as the real consoles do.
  void write_text(std::string_view text) override { benchmark::DoNotOptimize(text.data()); }
  std::optional<unsigned char> read_key_now() override { return std::nullopt; }
  unsigned char read_key() override { return simeq::key::kCtrlZ; }
};

void set_per_value(benchmark::State& state) {
  // Seconds per value, shown with its SI prefix (n for nanoseconds).
  state.counters["per_value"] =
      benchmark::Counter(static_cast<double>(kRow), benchmark::Counter::kIsIterationInvariantRate |
                                                        benchmark::Counter::kInvert);
}

using LayOut = void (*)(const simeq::EditDescriptor&, const simeq::Decimal&, simeq::ValueKind,
                        simeq::OutputRecord&);

void lay_out_rows(benchmark::State& state, simeq::EditDescriptor d,
                  LayOut lay_out = simeq::lay_out_field) {
  std::size_t i = 0;
  for (auto _ : state) {
    simeq::OutputRecord rec;
    for (int k = 0; k < kRow; ++k)
      lay_out(d, kDecimals[(i + static_cast<std::size_t>(k)) % kValues], simeq::ValueKind::Real,
              rec);
    benchmark::DoNotOptimize(rec.text().data());
    i += kRow;
  }
  set_per_value(state);
}

void BM_LayoutF13_7(benchmark::State& state) {
  lay_out_rows(state, {simeq::EditLetter::F, 13, 7, false});
}
BENCHMARK(BM_LayoutF13_7);

void BM_LayoutE14_6(benchmark::State& state) {
  lay_out_rows(state, {simeq::EditLetter::E, 14, 6, false});
}
BENCHMARK(BM_LayoutE14_6);

// The plain layouts the fast ones are tested against: one character at a time.
void BM_LayoutF13_7_Reference(benchmark::State& state) {
  lay_out_rows(state, {simeq::EditLetter::F, 13, 7, false}, simeq::test_support::lay_out_field);
}
BENCHMARK(BM_LayoutF13_7_Reference);

void BM_LayoutE14_6_Reference(benchmark::State& state) {
  lay_out_rows(state, {simeq::EditLetter::E, 14, 6, false}, simeq::test_support::lay_out_field);
}
BENCHMARK(BM_LayoutE14_6_Reference);

void BM_SnprintfF13_7(benchmark::State& state) {
  std::array<double, kValues> doubles{};
  for (std::size_t k = 0; k < kValues; ++k) doubles[k] = to_double(kDecimals[k]);
  std::size_t i = 0;
  char buf[kRow * 13 + 1];
  for (auto _ : state) {
    for (int k = 0; k < kRow; ++k)
      std::snprintf(buf + 13 * k, sizeof buf - 13 * static_cast<std::size_t>(k), "%13.7f",
                    doubles[(i + static_cast<std::size_t>(k)) % kValues]);
    benchmark::DoNotOptimize(buf);
    i += kRow;
  }
  set_per_value(state);
}
BENCHMARK(BM_SnprintfF13_7);

// The console of a piped run, writing to /dev/null: what reaches the
// descriptor goes through the output buffer as it does in a real run.
class DevNull {
 public:
  DevNull() : fd_(::open("/dev/null", O_WRONLY)), con_(0, fd_) {}
  ~DevNull() {
    con_.flush();
    ::close(fd_);
  }
  simeq::Console& console() { return con_; }

 private:
  int fd_;
  simeq::StreamConsole con_;
};

// A row of seven values named one by one, to the console of a piped run,
// or to one whose keys are asked for at every check between the entries.
template <class Format>
void write_rows(benchmark::State& state, Format format, bool keys_asked = false) {
  DevNull out;
  NullConsole asked;
  simeq::RunContext ctx(keys_asked ? static_cast<simeq::Console&>(asked) : out.console());
  std::array<simeq::Decimal, kRow> values{};
  std::array<simeq::IoItem, kRow> row{};
  for (std::size_t k = 0; k < kRow; ++k) {
    values[k] = kDecimals[k];
    row[k] = simeq::IoItem::make_value(simeq::Target::of(values[k]), simeq::ValueKind::Real);
  }
  for (auto _ : state) simeq::write_list(ctx, 1, format, row);
  set_per_value(state);
}

constexpr auto kRowF13_7 = simeq::compile_format("(' ',7F13.7)");
constexpr auto kRowE14_6 = simeq::compile_format("(' ',7E14.6)");

void BM_WriteListRowF13_7(benchmark::State& state) {
  write_rows(state, simeq::CompiledFormat(kRowF13_7));
}
BENCHMARK(BM_WriteListRowF13_7);

// As a terminal writes it: a key is asked for at every check.
void BM_WriteListRowF13_7_KeysAsked(benchmark::State& state) {
  write_rows(state, simeq::CompiledFormat(kRowF13_7), true);
}
BENCHMARK(BM_WriteListRowF13_7_KeysAsked);

void BM_WriteListRowF13_7_Text(benchmark::State& state) {
  write_rows(state, std::string_view("(' ',7F13.7)"));
}
BENCHMARK(BM_WriteListRowF13_7_Text);

// As BM_WriteListRowF13_7, but each statement writes the next seven of 4096
// values of mixed sizes and signs, as the rows of a solved system do: no
// short cycle of values lets the branch predictor learn the fields.
void BM_WriteListRowF13_7_Varied(benchmark::State& state) {
  constexpr std::size_t kCount = 4096;
  // Followed by copies of the first kRow, so that a row never wraps.
  static const std::vector<simeq::Decimal> kMany = [] {
    std::vector<simeq::Decimal> v(kCount + kRow);
    std::uint32_t seed = 2024;
    for (simeq::Decimal& d : v) {
      seed = seed * 1664525u + 1013904223u;
      const std::uint32_t mantissa = 10000000u + (seed >> 4) % 90000000u;
      const auto exponent =
          static_cast<std::uint8_t>(simeq::Decimal::kExponentBias - 2 + static_cast<int>(seed % 7));
      d = simeq::Decimal::from_parts((seed & 0x100) != 0, mantissa, exponent);
    }
    for (std::size_t k = 0; k < kRow; ++k) v[kCount + k] = v[k];
    return v;
  }();
  DevNull out;
  simeq::RunContext ctx(out.console());
  std::array<simeq::Decimal, kRow> values{};
  std::array<simeq::IoItem, kRow> row{};
  for (std::size_t k = 0; k < kRow; ++k)
    row[k] = simeq::IoItem::make_value(simeq::Target::of(values[k]), simeq::ValueKind::Real);
  std::size_t next = 0;
  for (auto _ : state) {
    for (std::size_t k = 0; k < kRow; ++k) values[k] = kMany[next + k];
    next = next + kRow < kCount ? next + kRow : next + kRow - kCount;
    simeq::write_list(ctx, 1, kRowF13_7, row);
  }
  set_per_value(state);
}
BENCHMARK(BM_WriteListRowF13_7_Varied);

void BM_WriteListRowE14_6(benchmark::State& state) {
  write_rows(state, simeq::CompiledFormat(kRowE14_6));
}
BENCHMARK(BM_WriteListRowE14_6);

void BM_WriteListRowE14_6_Text(benchmark::State& state) {
  write_rows(state, std::string_view("(' ',7E14.6)"));
}
BENCHMARK(BM_WriteListRowE14_6_Text);

// WRITE (A(I,J), J=1,NM) under (' ',7F13.7) for one row of a 50 x 51
// matrix, as the program writes its rows: a column run, to the console of a
// piped run. NM is the argument: 7 is one record, 51 eight records, 687
// bytes with their line ends.
void BM_WriteListMatrixRow(benchmark::State& state) {
  constexpr std::uint16_t kRows = 50;
  constexpr std::uint16_t kColumns = 51;
  const auto columns = static_cast<std::int32_t>(state.range(0));
  DevNull out;
  simeq::RunContext ctx(out.console());
  std::array<simeq::Decimal, kRows * kColumns> cells{};
  for (std::size_t k = 0; k < cells.size(); ++k) cells[k] = kDecimals[k % kValues];
  const simeq::ArrayView a{cells.data(), kRows, kColumns};
  const simeq::Decimal one = simeq::Decimal::from_int(1);
  const simeq::Decimal limit = simeq::Decimal::from_int(columns);
  simeq::Decimal i = one;
  simeq::Decimal j{};
  const std::array element{
      simeq::IoItem::make_value(simeq::Target::element(a, i, j), simeq::ValueKind::Real)};
  const simeq::IoItem group =
      simeq::IoItem::make_group(simeq::IoGroup{&j, &one, &limit, &one, element});
  for (auto _ : state) simeq::write_list(ctx, 1, kRowF13_7, std::span(&group, 1));
  state.counters["per_value"] = benchmark::Counter(
      columns, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  const std::int64_t records = (columns + 6) / 7;
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          (13 * columns + 3 * records));
}
BENCHMARK(BM_WriteListMatrixRow)->Arg(6)->Arg(7)->Arg(51);

// The report's heading, as the program writes it after each solution: three
// records from literals, an E field and two I fields, to the console of a
// piped run. Short statements of several records are most of a piped run of
// small systems.
void BM_WriteListReportHeading(benchmark::State& state) {
  static constexpr auto kHeading =
      simeq::compile_format("('0DETER  = ',E14.6/'0         A(1,1)...A(',I2,',',I2,')'/' ')");
  DevNull out;
  simeq::RunContext ctx(out.console());
  simeq::Decimal deter = kDecimals[3];
  simeq::Decimal n = simeq::Decimal::from_int(5);
  simeq::Decimal nm = simeq::Decimal::from_int(6);
  const std::array items{
      simeq::IoItem::make_value(simeq::Target::of(deter), simeq::ValueKind::Real),
      simeq::IoItem::make_value(simeq::Target::of(n), simeq::ValueKind::Integer),
      simeq::IoItem::make_value(simeq::Target::of(nm), simeq::ValueKind::Integer)};
  for (auto _ : state) simeq::write_list(ctx, 1, kHeading, items);
}
BENCHMARK(BM_WriteListReportHeading);

// One full record of the row format sent to the piped console byte by byte,
// as console_put sends it, and in one write_text: the cost of the way out
// alone.
const std::string kRecord = [] {
  std::string r = " ";
  for (int k = 0; k < 7; ++k) r += "   -0.1234567";
  return r + "\r\n";
}();

void BM_SendRecordPerByte(benchmark::State& state) {
  DevNull out;
  for (auto _ : state)
    for (char c : kRecord) simeq::console_put(out.console(), static_cast<unsigned char>(c));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kRecord.size()));
}
BENCHMARK(BM_SendRecordPerByte);

void BM_SendRecordWhole(benchmark::State& state) {
  DevNull out;
  for (auto _ : state) out.console().write_text(kRecord);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kRecord.size()));
}
BENCHMARK(BM_SendRecordWhole);

}  // namespace

BENCHMARK_MAIN();
