// The main program's counted loop: the control variable starts at the start
// value (through to_integer, as an INTEGER), the body runs, the control steps
// by 1 with plain addition and is compared with the limit, read afresh each
// time. The body therefore runs at least once, even when the start already
// exceeds the limit. Written as
//
//   CountedLoop loop(ctx, K, kOne, N, {CallSite::PivotLoopStart, CallSite::PivotLoopStep});
//   do { ... } while (loop.next());
#pragma once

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
    control_ = add_one(control_);
    return compare(control_, limit_) <= 0;
  }

 private:
  RunContext& ctx_;
  Decimal& control_;
  const Decimal& limit_;
  CallSite step_site_;
};

}  // namespace simeq
