// The main program's counted loop: the control variable starts at the start
// value (through to_integer, as an INTEGER), the body runs, the control steps
// by 1 with plain addition and is compared with the limit, read afresh each
// time. The body therefore runs at least once, even when the start already
// exceeds the limit. Written as
//
//   CountedLoop loop(ctx, K, kOne, N, {CallSite::PivotLoopStart, CallSite::PivotLoopStep});
//   do { ... } while (loop.next());
#pragma once

#include <cstdint>

#include "decimal/decimal.h"
#include "runtime/run_context.h"
#include "solver/call_site.h"

namespace simeq {

struct LoopSites {
  CallSite start;
  CallSite step;
};

class CountedLoop {
 public:
  CountedLoop(RunContext& ctx, Decimal& control, const Decimal& start, const Decimal& limit,
              LoopSites sites)
      : ctx_(ctx), control_(control), limit_(limit), step_site_(sites.step) {
    at(ctx_, sites.start);
    control_ = to_integer(start);
  }

  // Steps the control variable; true when the body is to run again.
  bool next() {
    at(ctx_, step_site_);
    control_ = step(control_);
    return compare(control_, limit_) <= 0;
  }

 private:
  // add(x, 1). For a plus x from 1 to below 10^8 the 1 aligns exactly (to
  // 10^(136 - E(x)) in x's digits, nothing falling off): the sum is x's
  // mantissa plus that unit, as long as it keeps eight digits. Every other x,
  // and a sum that gains a digit, takes the full addition.
  static Decimal step(const Decimal& x) {
    const unsigned places = x.exponent() - 129u;  // the unit's place, counted from d1
    if (!x.negative() && places < 8) {
      const std::uint32_t sum = x.mantissa() + kUnit[places];
      if (sum < 100000000u) return Decimal::from_parts(false, sum, x.exponent());
    }
    return add(x, Decimal::from_int(1));
  }
  static constexpr std::uint32_t kUnit[8] = {10000000u, 1000000u, 100000u, 10000u,
                                             1000u,     100u,     10u,     1u};

  RunContext& ctx_;
  Decimal& control_;
  const Decimal& limit_;
  CallSite step_site_;
};

}  // namespace simeq
