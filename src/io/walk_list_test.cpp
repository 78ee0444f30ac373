#include "io/walk_list.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "runtime/run_fault.h"

namespace simeq {
namespace {

// Keys can wait, so every check between entries asks the device; the
// `abort_at`-th ask finds Ctrl-C. Each ask is logged. A device whose keys
// cannot wait, as a pipe, is never asked.
class PollLog final : public Console {
 public:
  PollLog(std::string& log, int abort_at, bool keys_can_wait = true)
      : Console(keys_can_wait), log_(log), abort_at_(abort_at) {}
  void write_byte(unsigned char) override {}
  std::optional<unsigned char> read_key_now() override {
    log_ += 'P';
    if (++polls_ == abort_at_) return key::kCtrlC;
    return std::nullopt;
  }
  unsigned char read_key() override { return key::kCtrlZ; }

 private:
  std::string& log_;
  int abort_at_;
  int polls_ = 0;
};

// Logs which element each entry is and stores into it, as input does; the
// `fault_at`-th entry faults, as a bad number would.
struct EntryLog {
  std::string& log;
  const Decimal* cells;
  int fault_at;
  int entries = 0;
  void text(std::string_view t) { log.append(t); }
  void value(Decimal& target, ValueKind kind) {
    log += (kind == ValueKind::Real ? "V" : "I") + std::to_string(&target - cells);
    if (++entries == fault_at) raise_fault(RunFault::Overflow);
    target = Decimal::from_int(entries);
  }
};

struct Outcome {
  std::string log;
  Decimal j;
  std::optional<RunFault> fault;
  std::array<Decimal, 12> cells{};
};

Decimal dec(double v) {
  // Test values with at most a few decimals, exact in eight digits.
  if (v == 0) return Decimal{};
  const bool negative = v < 0;
  double m = negative ? -v : v;
  int e = Decimal::kMantissaBias;
  while (m < 1e7) {
    m *= 10;
    --e;
  }
  while (m >= 1e8) {
    m /= 10;
    ++e;
  }
  return Decimal::from_parts(negative, static_cast<std::uint32_t>(m + 0.5),
                             static_cast<std::uint8_t>(e));
}

// How the entries are read or written: their kind, and whether the device
// can have keys waiting.
struct Setting {
  ValueKind kind = ValueKind::Real;
  bool keys_can_wait = true;
};

// One run of (A(I,J), J=S,L,K) over a 3 x 4 array, through the walk the
// program uses or through the plain one.
Outcome run(bool plain, double i, double s, double l, double k, int abort_at, int fault_at,
            Setting setting) {
  Outcome out;
  const ArrayView a{out.cells.data(), 3, 4};
  const Decimal row = dec(i), start = dec(s), limit = dec(l), step = dec(k);
  out.j = dec(-7);
  const std::array entry{IoItem::make_value(Target::element(a, row, out.j), setting.kind)};
  const IoGroup g{&out.j, &start, &limit, &step, entry};
  PollLog con(out.log, abort_at, setting.keys_can_wait);
  EntryLog visitor{out.log, out.cells.data(), fault_at};
  try {
    if (plain) {
      walk_detail::walk_group_plain(con, g, visitor);
    } else {
      walk_detail::walk_group(con, g, visitor);
    }
  } catch (const FaultRaised& f) {
    out.fault = f.fault;
  }
  return out;
}

void expect_same(double i, double s, double l, double k, int abort_at, int fault_at,
                 Setting setting = {}) {
  SCOPED_TRACE(testing::Message() << "I=" << i << " J=" << s << "," << l << "," << k
                                  << " abort at poll " << abort_at << " fault at entry " << fault_at
                                  << (setting.kind == ValueKind::Real ? "" : " INTEGER")
                                  << (setting.keys_can_wait ? "" : " keys never wait"));
  const Outcome fast = run(false, i, s, l, k, abort_at, fault_at, setting);
  const Outcome plain = run(true, i, s, l, k, abort_at, fault_at, setting);
  EXPECT_EQ(fast.log, plain.log);
  EXPECT_EQ(fast.j, plain.j);
  EXPECT_EQ(fast.fault, plain.fault);
  EXPECT_EQ(fast.cells, plain.cells);
}

TEST(WalkList, ColumnRunsWalkAsThePlainWalk) {
  struct Case {
    int line;
    double i, s, l, k;
  };
  const Case cases[] = {
      {__LINE__, 2, 1, 4, 1},          // a whole row
      {__LINE__, 1, 2, 3, 1},          // part of one
      {__LINE__, 3, 3, 3, 1},          // one entry
      {__LINE__, 1, 3, 1, 1},          // reversed: still once
      {__LINE__, 1, 2, 3.5, 1},        // a limit between two columns
      {__LINE__, 1, 1, 0.5, 1},        // a limit below one
      {__LINE__, 1, 1, -3, 1},         // a minus limit
      {__LINE__, 1, 1, 5, 1},          // past the last column
      {__LINE__, 1, 3, 1e9, 1},        // far past it
      {__LINE__, 1, 5, 6, 1},          // starting past it
      {__LINE__, 1, 65535, 65536, 1},  // at the end of a subscript's range
      {__LINE__, 4, 1, 4, 1},          // I past the last row
      {__LINE__, 0, 1, 4, 1},          // I of zero
      {__LINE__, -1, 1, 4, 1},         // a minus I
      {__LINE__, 1.5, 1, 4, 1},        // I with a fraction
      {__LINE__, 1, 0, 2, 1},          // J from zero
      {__LINE__, 1, 1.5, 4, 1},        // J with a fraction: the plain walk
      {__LINE__, 1, -1, 2, 1},         // a minus start
      {__LINE__, 1, 1, 4, 2},          // a step of two: the plain walk
      {__LINE__, 1, 4, 1, -1},         // a step of minus one
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    for (int abort_at = 0; abort_at <= 12; ++abort_at)
      for (int fault_at = 0; fault_at <= 5; ++fault_at)
        expect_same(c.i, c.s, c.l, c.k, abort_at, fault_at);
    // The entries' kind and a device that is never asked: the run takes its
    // loop for each of them.
    for (const Setting setting :
         {Setting{ValueKind::Integer, true}, Setting{ValueKind::Real, false},
          Setting{ValueKind::Integer, false}})
      for (int fault_at = 0; fault_at <= 5; ++fault_at)
        expect_same(c.i, c.s, c.l, c.k, 0, fault_at, setting);
  }
}

TEST(WalkList, RandomColumnRunsWalkAsThePlainWalk) {
  std::mt19937 rng(20261225);
  const double values[] = {-2,   -0.5, 0,   0.25, 1,   1.5,   2,     3,
                           3.75, 4,    4.5, 5,    100, 65535, 65536, 1e8};
  std::uniform_int_distribution<std::size_t> pick(0, std::size(values) - 1);
  std::uniform_int_distribution<int> at(0, 14);
  for (int n = 0; n < 3000; ++n) {
    const double i = values[pick(rng)], s = values[pick(rng)], l = values[pick(rng)];
    expect_same(i, s, l, 1, at(rng), at(rng) / 2);
  }
}

// A list taken as a whole run must be what the walk comes to on a console
// whose keys never wait: the same entries, no fault, the same J. A list the
// walk faults in is never one.
TEST(WalkList, WholeRunIsWhatTheWalkComesTo) {
  const double values[] = {-1, 0, 0.5, 1, 1.5, 2, 3, 3.5, 4, 5, 65536};
  int whole_runs = 0;
  for (const double i : values) {
    for (const double s : values) {
      for (const double l : values) {
        SCOPED_TRACE(testing::Message() << "I=" << i << " J=" << s << "," << l);
        const Outcome plain = run(true, i, s, l, 1, 0, 0, {ValueKind::Real, false});
        std::array<Decimal, 12> cells{};
        const ArrayView a{cells.data(), 3, 4};
        const Decimal row = dec(i), start = dec(s), limit = dec(l), one = dec(1);
        Decimal j = dec(-7);
        const std::array entry{IoItem::make_value(Target::element(a, row, j), ValueKind::Real)};
        const std::array list{IoItem::make_group(IoGroup{&j, &start, &limit, &one, entry})};
        WholeRun whole;
        if (!WholeRun::of(list, whole)) {
          EXPECT_EQ(j, dec(-7));
          continue;
        }
        ++whole_runs;
        EXPECT_EQ(plain.fault, std::nullopt);
        std::string log;
        for (std::uint32_t k = 0; k < whole.count; ++k)
          log += "V" + std::to_string(whole.first + k * whole.stride - cells.data());
        EXPECT_EQ(log, plain.log);
        whole.leave_control();
        EXPECT_EQ(j, plain.j);
      }
    }
  }
  EXPECT_GT(whole_runs, 20);
}

// Only a list of the one group, and that group a column run, is a whole run.
TEST(WalkList, WholeRunIsOneColumnRunAlone) {
  std::array<Decimal, 12> cells{};
  const ArrayView a{cells.data(), 3, 4};
  Decimal j;
  const Decimal one = dec(1), two = dec(2), four = dec(4);
  const std::array entry{IoItem::make_value(Target::element(a, one, j), ValueKind::Real)};
  const IoItem run = IoItem::make_group(IoGroup{&j, &one, &four, &one, entry});
  WholeRun whole;
  EXPECT_TRUE(WholeRun::of(std::array{run}, whole));
  EXPECT_EQ(whole.count, 4u);
  EXPECT_FALSE(WholeRun::of(std::array{IoItem::make_text("A"), run}, whole));
  EXPECT_FALSE(WholeRun::of(std::array{run, run}, whole));
  EXPECT_FALSE(WholeRun::of(entry, whole));
  EXPECT_FALSE(WholeRun::of(IoList{}, whole));
  EXPECT_FALSE(
      WholeRun::of(std::array{IoItem::make_group(IoGroup{&j, &one, &four, &two, entry})}, whole));
  EXPECT_FALSE(WholeRun::of(
      std::array{IoItem::make_group(IoGroup{&j, &one, &four, nullptr, entry})}, whole));
}

// The row's subscript, its limit or its step being J itself, or lying inside
// the array the entries are stored to, can change as the walk goes on: such a
// group is no column run.
TEST(WalkList, ColumnRunOnlyWhenNothingElseMoves) {
  std::array<Decimal, 12> cells{};
  const ArrayView a{cells.data(), 3, 4};
  Decimal j, i = Decimal::from_int(1);
  const Decimal one = Decimal::from_int(1), four = Decimal::from_int(4);
  const auto is_run = [&](const Decimal& row, const Decimal* limit, const Decimal* step) {
    const std::array entry{IoItem::make_value(Target::element(a, row, j), ValueKind::Real)};
    walk_detail::ColumnRun r;
    return walk_detail::ColumnRun::of(IoGroup{&j, &one, limit, step, entry}, r);
  };
  EXPECT_TRUE(is_run(i, &four, &one));
  EXPECT_FALSE(is_run(j, &four, &one));
  EXPECT_FALSE(is_run(cells[0], &four, &one));
  EXPECT_FALSE(is_run(i, &j, &one));
  EXPECT_FALSE(is_run(i, &cells[11], &one));
  EXPECT_FALSE(is_run(i, &four, &cells[3]));
  EXPECT_FALSE(is_run(i, &four, &four));
}

// An entry that stores into the array's own limit cell changes the limit the
// plain walk reads next time round.
TEST(WalkList, ALimitInsideTheArrayIsReadAfresh) {
  for (int abort_at = 0; abort_at < 4; ++abort_at) {
    std::array<Outcome, 2> out;
    for (int plain = 0; plain < 2; ++plain) {
      Outcome& o = out[plain];
      const ArrayView a{o.cells.data(), 3, 4};
      o.cells[10] = Decimal::from_int(4);  // A(2,4), stored to as the second entry
      const Decimal row = Decimal::from_int(2), one = Decimal::from_int(1);
      const std::array entry{IoItem::make_value(Target::element(a, row, o.j), ValueKind::Real)};
      const IoGroup g{&o.j, &one, &o.cells[10], &one, entry};
      PollLog con(o.log, abort_at);
      EntryLog visitor{o.log, o.cells.data(), 0};
      try {
        if (plain != 0) {
          walk_detail::walk_group_plain(con, g, visitor);
        } else {
          walk_detail::walk_group(con, g, visitor);
        }
      } catch (const FaultRaised& f) {
        o.fault = f.fault;
      }
    }
    EXPECT_EQ(out[0].log, out[1].log);
    EXPECT_EQ(out[0].j, out[1].j);
    EXPECT_EQ(out[0].fault, out[1].fault);
  }
}

}  // namespace
}  // namespace simeq
