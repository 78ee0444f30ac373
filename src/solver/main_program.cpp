// MAIN: the problem loop, the elimination and the report, statement by
// statement. Each statement begins with mark_line and its source line; each
// service call that can fault is preceded by its call site, for the debugging
// option. Jumps and the stepping of loops mark no line.
#include "solver/main_program.h"

#include <array>
#include <span>
#include <string_view>

#include "format/write_list.h"
#include "input/read_list.h"
#include "io/io_list.h"
#include "solver/counted_loop.h"
#include "solver/elimination.h"
#include "solver/program_texts.h"

namespace simeq {

namespace {

using namespace program;

constexpr Decimal kMaxEquations = Decimal::from_int(Matrix::kRows);
constexpr Decimal kMaxColumns = Decimal::from_int(Matrix::kColumns);

// The implied loop (A(I,J), J=1,NM): row I of A, columns 1 to NM.
struct RowGroup {
  explicit RowGroup(MainVariables& v)
      : element{IoItem::make_value(Target::element(v.A.view(), v.I, v.J), ValueKind::Real)},
        group(IoItem::make_group(IoGroup{&v.J, &kOne, &v.NM, &kOne, element})) {}
  RowGroup(const RowGroup&) = delete;  // `group` points into `element`
  RowGroup& operator=(const RowGroup&) = delete;

  std::array<IoItem, 1> element;
  IoItem group;
};

// A prompt and one variable.
void read_variable(RunContext& ctx, CallSite site, std::string_view prompt, Decimal& target,
                   ValueKind kind) {
  const std::array items{IoItem::make_text(prompt), IoItem::make_value(Target::of(target), kind)};
  at(ctx, site);
  read_list(ctx, items);
}

// Row I of A under "(' ',7F13.7)": the echo, and the rows of the report.
void write_row(RunContext& ctx, CallSite site, MainVariables& v) {
  const RowGroup row(v);
  at(ctx, site);
  write_list(ctx, kConsoleUnit, kRowFormat, std::span(&row.group, 1));
}

}  // namespace

bool read_problem(RunContext& ctx, MainVariables& v) {
  mark_line(ctx, 3);
  read_variable(ctx, CallSite::ReadN, kAskEquations, v.N, ValueKind::Integer);
  mark_line(ctx, 4);
  read_variable(ctx, CallSite::ReadM, kAskVectors, v.M, ValueKind::Integer);
  mark_line(ctx, 5);
  read_variable(ctx, CallSite::ReadEps, kAskPivotLimit, v.EPS, ValueKind::Real);

  mark_line(ctx, 6);
  at(ctx, CallSite::SumNM);
  v.NM = add_integer(v.N, v.M);
  // No room in A: refuse the problem before any element is touched. With N at
  // most 50 and NM at most 51 every loop below stays inside A, since a loop
  // whose limit is below its start still runs once at the start value.
  if (compare(v.N, kMaxEquations) > 0 || compare(v.NM, kMaxColumns) > 0) {
    at(ctx, CallSite::WriteTooLarge);
    write_list(ctx, kConsoleUnit, kTooLargeFormat, IoList{});
    return false;
  }

  mark_line(ctx, 7);
  CountedLoop rows(ctx, v.I, kOne, v.N, {CallSite::RowLoopStart, CallSite::RowLoopStep});
  do {
    mark_line(ctx, 8);
    {
      const RowGroup row(v);
      const std::array items{IoItem::make_text(kAskRow), row.group};
      at(ctx, CallSite::ReadRow);
      read_list(ctx, items);
    }
    mark_line(ctx, 9);
    write_row(ctx, CallSite::WriteRowEcho, v);
  } while (rows.next());
  return true;
}

bool eliminate(RunContext& ctx, MainVariables& v) {
  static const UpdateKernel kernel = best_update_kernel();
  return eliminate_with(ctx, v, kernel);
}

void write_report(RunContext& ctx, MainVariables& v) {
  mark_line(ctx, 26);
  {
    const std::array items{IoItem::make_value(Target::of(v.DETER), ValueKind::Real),
                           IoItem::make_value(Target::of(v.N), ValueKind::Integer),
                           IoItem::make_value(Target::of(v.NM), ValueKind::Integer)};
    at(ctx, CallSite::WriteDeterminant);
    write_list(ctx, kConsoleUnit, kReportFormat, items);
  }

  mark_line(ctx, 27);
  CountedLoop rows(ctx, v.I, kOne, v.N, {CallSite::PrintLoopStart, CallSite::PrintLoopStep});
  do {
    mark_line(ctx, 28);
    write_row(ctx, CallSite::WriteRow, v);
  } while (rows.next());
}

void MAIN(RunContext& ctx) {
  MainVariables v;
  enter_unit(ctx, "MAIN  ");
  mark_line(ctx, 2);
  for (;;) {
    if (!read_problem(ctx, v)) continue;
    if (!eliminate(ctx, v)) continue;
    write_report(ctx, v);
  }
}

}  // namespace simeq
