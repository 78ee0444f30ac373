// The elimination of lines 10 to 24 as the statements read, one operation
// at a time: every subscript through Matrix::element, the loops as counted
// loops of Decimal controls, the line and call site marked before each
// statement and service call. It is the readable statement of what
// eliminate() must do, and the measure the fast one is tested against.
#include "solver/reference_elimination.h"

#include "format/write_list.h"
#include "solver/call_site.h"
#include "solver/counted_loop.h"
#include "solver/program_texts.h"

namespace simeq {

namespace {

using program::kConsoleUnit;
using program::kOne;
using program::kSmallPivotFormat;
constexpr Decimal kZero{};

}  // namespace

bool reference_eliminate(RunContext& ctx, MainVariables& v) {
  Matrix& A = v.A;
  mark_line(ctx, 10);
  v.DETER = kOne;

  mark_line(ctx, 11);
  CountedLoop pivots(ctx, v.K, kOne, v.N, {CallSite::PivotLoopStart, CallSite::PivotLoopStep});
  do {
    mark_line(ctx, 12);
    {
      const Decimal& pivot = A.element(ctx, CallSite::DeterPivotRow, v.K, v.K);
      at(ctx, CallSite::DeterMultiply);
      v.DETER = multiply(v.DETER, pivot);
    }

    mark_line(ctx, 13);
    // The pivot must be strictly larger in magnitude than EPS.
    const Decimal size = abs_value(A.element(ctx, CallSite::TestPivotRow, v.K, v.K));
    if (!(compare(v.EPS, size) < 0)) {
      mark_line(ctx, 14);
      at(ctx, CallSite::WriteSmallPivot);
      write_list(ctx, kConsoleUnit, kSmallPivotFormat, IoList{});
      return false;
    }

    mark_line(ctx, 16);
    at(ctx, CallSite::SumKP1);
    v.KP1 = add_integer(v.K, kOne);

    // The pivot row, right of the pivot; the pivot keeps its value meanwhile.
    mark_line(ctx, 17);
    CountedLoop divide_row(ctx, v.J, v.KP1, v.NM,
                           {CallSite::DivideLoopStart, CallSite::DivideLoopStep});
    do {
      mark_line(ctx, 18);
      Decimal& element = A.element(ctx, CallSite::DivideElementRow, v.K, v.J);
      const Decimal& pivot = A.element(ctx, CallSite::DividePivotRow, v.K, v.K);
      at(ctx, CallSite::Divide);
      element = divide(element, pivot);
    } while (divide_row.next());

    mark_line(ctx, 19);
    A.element(ctx, CallSite::SetPivotRow, v.K, v.K) = kOne;

    // Every other row, above and below alike.
    mark_line(ctx, 20);
    CountedLoop rows(ctx, v.I, kOne, v.N,
                     {CallSite::EliminateLoopStart, CallSite::EliminateLoopStep});
    do {
      mark_line(ctx, 21);
      const bool is_pivot_row = compare(v.I, v.K) == 0;
      const bool nothing_to_remove =
          compare(A.element(ctx, CallSite::SkipTestRow, v.I, v.K), kZero) == 0;
      if (is_pivot_row || nothing_to_remove) continue;

      mark_line(ctx, 22);
      CountedLoop columns(ctx, v.J, v.KP1, v.NM,
                          {CallSite::UpdateLoopStart, CallSite::UpdateLoopStep});
      do {
        mark_line(ctx, 23);
        Decimal& element = A.element(ctx, CallSite::UpdateElementRow, v.I, v.J);
        const Decimal& factor = A.element(ctx, CallSite::UpdateFactorRow, v.I, v.K);
        const Decimal& pivot_row = A.element(ctx, CallSite::UpdatePivotRowRow, v.K, v.J);
        at(ctx, CallSite::UpdateMultiply);
        const Decimal product = multiply(factor, pivot_row);
        at(ctx, CallSite::UpdateSubtract);
        element = subtract(element, product);
      } while (columns.next());

      mark_line(ctx, 24);
      A.element(ctx, CallSite::ClearFactorRow, v.I, v.K) = kZero;
    } while (rows.next());
  } while (pivots.next());
  return true;
}

}  // namespace simeq
