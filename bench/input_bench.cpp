// Speed of one input statement: typed keys through the line editor, its echo
// and the number scanner into the targets, as read_list runs it on keys held
// in memory, and as the program runs it on a file. A row is typed as the
// solver's workload types it: 51 values of eight digits, ten to a line.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "decimal/decimal.h"
#include "input/read_list.h"
#include "input/short_value.h"
#include "io/io_list.h"
#include "runtime/console.h"
#include "runtime/plain_keys.h"
#include "runtime/run_context.h"
#include "runtime/stream_console.h"

namespace {

constexpr std::uint16_t kRows = 50;
constexpr std::uint16_t kColumns = 51;

// Ten values to a line, of the shapes "0.12345678" and "-0.12345678".
std::string typed_row(int values) {
  std::string keys;
  std::uint32_t state = 2024;
  for (int k = 0; k < values; ++k) {
    state = state * 1664525u + 1013904223u;
    if ((state & 0x100) != 0) keys += '-';
    keys += "0.";
    keys += std::to_string(10000000u + (state >> 4) % 90000000u);
    keys += (k % 10 == 9 || k + 1 == values) ? '\r' : ',';
  }
  return keys;
}

// Keys held in memory that answer as a pipe does: no key is ever waiting, so
// the checks between entries cost what they cost a piped run (a test of
// keys_can_wait), not a call per check as the tests' scripted console pays.
class PipedKeys final : public simeq::Console {
 public:
  explicit PipedKeys(std::string keys) : Console(false), keys_(std::move(keys)) {}
  void rewind() {
    next_ = 0;
    output_.clear();
  }

  void write_byte(unsigned char c) override { output_.push_back(static_cast<char>(c)); }
  void write_text(std::string_view text) override { output_.append(text); }
  std::optional<unsigned char> read_key_now() override { return std::nullopt; }
  unsigned char read_key() override {
    if (next_ == keys_.size()) return simeq::key::kCtrlZ;
    return static_cast<unsigned char>(keys_[next_++]);
  }
  std::size_t read_plain_keys(char* keys, std::size_t room) override {
    const auto* const at = reinterpret_cast<const unsigned char*>(keys_.data()) + next_;
    const std::size_t n = simeq::plain_run(at, std::min(room, keys_.size() - next_));
    std::memcpy(keys, at, n);
    next_ += n;
    return n;
  }

  // A line at hand, as the stream console takes one.
  std::size_t take_plain_line(char* keys, std::size_t room) override {
    const auto* const at = reinterpret_cast<const unsigned char*>(keys_.data()) + next_;
    const std::size_t n = simeq::plain_run(at, std::min(room, keys_.size() - next_));
    if (n == room || next_ + n == keys_.size() || at[n] != simeq::key::kEnter) return room;
    std::memcpy(keys, at, n);
    output_.append(reinterpret_cast<const char*>(at), n);
    output_.append("\r\n");
    next_ += n + 1;
    return n;
  }

  const std::string& output() const { return output_; }

 private:
  std::string keys_;
  std::size_t next_ = 0;
  std::string output_;
};

void set_per_value(benchmark::State& state, int values) {
  state.counters["per_value"] = benchmark::Counter(
      static_cast<double>(values),
      benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// READ (A(I,J), J=1,NM) with its prompt, for a row of NM values.
void BM_ReadListRow(benchmark::State& state) {
  const int nm = static_cast<int>(state.range(0));
  PipedKeys con(typed_row(nm));
  simeq::RunContext ctx(con);
  std::array<simeq::Decimal, kRows * kColumns> cells{};
  const simeq::ArrayView a{cells.data(), kRows, kColumns};
  const simeq::Decimal one = simeq::Decimal::from_int(1);
  const simeq::Decimal limit = simeq::Decimal::from_int(nm);
  simeq::Decimal i = one;
  simeq::Decimal j{};
  const std::array element{
      simeq::IoItem::make_value(simeq::Target::element(a, i, j), simeq::ValueKind::Real)};
  const std::array items{
      simeq::IoItem::make_text("ROW? "),
      simeq::IoItem::make_group(simeq::IoGroup{&j, &one, &limit, &one, element})};
  for (auto _ : state) {
    con.rewind();
    simeq::read_list(ctx, items);
    benchmark::DoNotOptimize(cells.data());
  }
  set_per_value(state, nm);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(con.output().size()));
}
BENCHMARK(BM_ReadListRow)->Arg(51)->Arg(10);

// Typed keys in a temporary file, and the stream console that reads them from
// their start and writes to /dev/null, as the program reads a file or a pipe.
class TypedFile {
 public:
  explicit TypedFile(const std::string& typed)
      : input_(std::tmpfile()), output_(std::fopen("/dev/null", "wb")) {
    ok_ = input_ != nullptr && output_ != nullptr &&
          std::fwrite(typed.data(), 1, typed.size(), input_) == typed.size() &&
          std::fflush(input_) == 0;
  }
  TypedFile(const TypedFile&) = delete;
  TypedFile& operator=(const TypedFile&) = delete;
  ~TypedFile() {
    if (input_ != nullptr) std::fclose(input_);
    if (output_ != nullptr) std::fclose(output_);
  }

  [[nodiscard]] bool ok() const { return ok_; }
  simeq::StreamConsole console() {
    ::lseek(::fileno(input_), 0, SEEK_SET);
    return simeq::StreamConsole(::fileno(input_), ::fileno(output_));
  }

 private:
  std::FILE* input_;
  std::FILE* output_;
  bool ok_ = false;
};

// The same rows as the program reads them from a pipe or a file: the stream
// console, whose key checks cost only an inline test, its reads of the
// input file and its writes to /dev/null. A whole matrix of 50 rows per
// iteration, each read by its own statement, on a console made afresh.
void BM_ReadListRowsFromFile(benchmark::State& state) {
  const int nm = static_cast<int>(state.range(0));
  std::string typed;
  for (int row = 0; row < kRows; ++row) typed += typed_row(nm);
  TypedFile file(typed);
  if (!file.ok()) {
    state.SkipWithError("no input file");
    return;
  }
  std::array<simeq::Decimal, kRows * kColumns> cells{};
  const simeq::ArrayView a{cells.data(), kRows, kColumns};
  const simeq::Decimal one = simeq::Decimal::from_int(1);
  const simeq::Decimal limit = simeq::Decimal::from_int(nm);
  simeq::Decimal i{};
  simeq::Decimal j{};
  const std::array element{
      simeq::IoItem::make_value(simeq::Target::element(a, i, j), simeq::ValueKind::Real)};
  const std::array items{
      simeq::IoItem::make_text("ROW? "),
      simeq::IoItem::make_group(simeq::IoGroup{&j, &one, &limit, &one, element})};
  for (auto _ : state) {
    simeq::StreamConsole con = file.console();
    simeq::RunContext ctx(con);
    for (i = one; simeq::compare(i, simeq::Decimal::from_int(kRows)) <= 0; i = simeq::add_one(i))
      simeq::read_list(ctx, items);
    benchmark::DoNotOptimize(cells.data());
  }
  set_per_value(state, nm * kRows);
}
BENCHMARK(BM_ReadListRowsFromFile)->Arg(51);

// A prompt and one INTEGER typed alone on its line, as N and M are.
void BM_ReadListInteger(benchmark::State& state) {
  PipedKeys con("50\r");
  simeq::RunContext ctx(con);
  simeq::Decimal n{};
  const std::array items{
      simeq::IoItem::make_text("N? "),
      simeq::IoItem::make_value(simeq::Target::of(n), simeq::ValueKind::Integer)};
  for (auto _ : state) {
    con.rewind();
    simeq::read_list(ctx, items);
    benchmark::DoNotOptimize(n);
  }
  set_per_value(state, 1);
}
BENCHMARK(BM_ReadListInteger);

// The three questions of a problem (N, M and EPS, each with its prompt) as
// the program asks them on a pipe or a file: the stream console, its reads
// of the input file and its writes to /dev/null, and answers typed as the
// workload types them, "5", "1" and "0" on lines of their own. A thousand
// problems' questions per iteration, on a console made afresh.
void BM_ReadListQuestionsFromFile(benchmark::State& state) {
  constexpr int kProblems = 1000;
  std::string typed;
  for (int k = 0; k < kProblems; ++k) typed += "5\n1\n0\n";
  TypedFile file(typed);
  if (!file.ok()) {
    state.SkipWithError("no input file");
    return;
  }
  simeq::Decimal n{};
  simeq::Decimal m{};
  simeq::Decimal eps{};
  const std::array ask_n{
      simeq::IoItem::make_text("TYPE IN THE NUMBER OF EQUATIONS "),
      simeq::IoItem::make_value(simeq::Target::of(n), simeq::ValueKind::Integer)};
  const std::array ask_m{
      simeq::IoItem::make_text("WHAT IS THE NUMBER OF SOLUTION VECTORS "),
      simeq::IoItem::make_value(simeq::Target::of(m), simeq::ValueKind::Integer)};
  const std::array ask_eps{
      simeq::IoItem::make_text("MINIMUM ALLOWABLE MAGNITUDE FOR PIVOT POINT? "),
      simeq::IoItem::make_value(simeq::Target::of(eps), simeq::ValueKind::Real)};
  for (auto _ : state) {
    simeq::StreamConsole con = file.console();
    simeq::RunContext ctx(con);
    for (int k = 0; k < kProblems; ++k) {
      simeq::read_list(ctx, ask_n);
      simeq::read_list(ctx, ask_m);
      simeq::read_list(ctx, ask_eps);
    }
    benchmark::DoNotOptimize(n);
    benchmark::DoNotOptimize(m);
    benchmark::DoNotOptimize(eps);
  }
  set_per_value(state, 3 * kProblems);
}
BENCHMARK(BM_ReadListQuestionsFromFile);

// The scanner alone on a line in hand: a line of ten values, as a row's
// stretch takes them.
void BM_ScanShortValues(benchmark::State& state) {
  std::string typed = typed_row(10);
  typed.pop_back();
  simeq::InputState line;
  std::memcpy(line.line.positions.data(), typed.data(), typed.size());
  line.line.length = typed.size();
  std::array<simeq::Decimal, 10> cells{};
  for (auto _ : state) {
    line.has_line = true;
    line.read = 0;
    benchmark::DoNotOptimize(
        simeq::scan_short_values(line, simeq::ValueKind::Real, cells.data(), 1, 10));
    benchmark::DoNotOptimize(cells.data());
  }
  set_per_value(state, 10);
}
BENCHMARK(BM_ScanShortValues);

}  // namespace

BENCHMARK_MAIN();
