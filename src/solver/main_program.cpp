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

// The I/O lists of MAIN's statements. Each names only variables that live
// as long as the run, so they are made once, not at every statement.
class StatementLists {
 public:
  explicit StatementLists(MainVariables& v)
      : element_{IoItem::make_value(Target::element(v.A.view(), v.I, v.J), ValueKind::Real)},
        // The implied loop (A(I,J), J=1,NM): row I of A, columns 1 to NM.
        row_{IoItem::make_group(IoGroup{&v.J, &kOne, &v.NM, &kOne, element_})},
        ask_n_{IoItem::make_text(kAskEquations),
               IoItem::make_value(Target::of(v.N), ValueKind::Integer)},
        ask_m_{IoItem::make_text(kAskVectors),
               IoItem::make_value(Target::of(v.M), ValueKind::Integer)},
        ask_eps_{IoItem::make_text(kAskPivotLimit),
                 IoItem::make_value(Target::of(v.EPS), ValueKind::Real)},
        ask_row_{IoItem::make_text(kAskRow), row_.front()},
        determinant_{IoItem::make_value(Target::of(v.DETER), ValueKind::Real),
                     IoItem::make_value(Target::of(v.N), ValueKind::Integer),
                     IoItem::make_value(Target::of(v.NM), ValueKind::Integer)} {}
  StatementLists(const StatementLists&) = delete;  // the lists point into each other
  StatementLists& operator=(const StatementLists&) = delete;

  IoList ask_n() const { return ask_n_; }
  IoList ask_m() const { return ask_m_; }
  IoList ask_eps() const { return ask_eps_; }
  IoList ask_row() const { return ask_row_; }
  IoList row() const { return row_; }
  IoList determinant() const { return determinant_; }

 private:
  std::array<IoItem, 1> element_;
  std::array<IoItem, 1> row_;
  std::array<IoItem, 2> ask_n_;
  std::array<IoItem, 2> ask_m_;
  std::array<IoItem, 2> ask_eps_;
  std::array<IoItem, 2> ask_row_;
  std::array<IoItem, 3> determinant_;
};

// Row I of A under "(' ',7F13.7)": the echo, and the rows of the report.
void write_row(RunContext& ctx, CallSite site, const StatementLists& lists) {
  at(ctx, site);
  write_list(ctx, kConsoleUnit, kRowFormat, lists.row());
}

// Lines 3 to 9: the dialogue and the rows. False when the problem was refused
// as larger than the matrix.
bool read_problem(RunContext& ctx, MainVariables& v, const StatementLists& lists) {
  mark_line(ctx, 3);
  at(ctx, CallSite::ReadN);
  read_list(ctx, lists.ask_n());
  mark_line(ctx, 4);
  at(ctx, CallSite::ReadM);
  read_list(ctx, lists.ask_m());
  mark_line(ctx, 5);
  at(ctx, CallSite::ReadEps);
  read_list(ctx, lists.ask_eps());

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
    at(ctx, CallSite::ReadRow);
    read_list(ctx, lists.ask_row());
    mark_line(ctx, 9);
    write_row(ctx, CallSite::WriteRowEcho, lists);
  } while (rows.next());
  return true;
}

// Lines 26 to 28: the determinant, the heading and the reduced rows.
void write_report(RunContext& ctx, MainVariables& v, const StatementLists& lists) {
  mark_line(ctx, 26);
  at(ctx, CallSite::WriteDeterminant);
  write_list(ctx, kConsoleUnit, kReportFormat, lists.determinant());

  mark_line(ctx, 27);
  CountedLoop rows(ctx, v.I, kOne, v.N, {CallSite::PrintLoopStart, CallSite::PrintLoopStep});
  do {
    mark_line(ctx, 28);
    write_row(ctx, CallSite::WriteRow, lists);
  } while (rows.next());
}

}  // namespace

bool eliminate(RunContext& ctx, MainVariables& v) {
  static const UpdateKernel kernel = best_update_kernel();
  return eliminate_with(ctx, v, kernel);
}

void MAIN(RunContext& ctx) {
  MainVariables v;
  const StatementLists lists(v);
  enter_unit(ctx, "MAIN  ");
  mark_line(ctx, 2);
  for (;;) {
    if (!read_problem(ctx, v, lists)) continue;
    if (!eliminate(ctx, v)) continue;
    write_report(ctx, v, lists);
  }
}

}  // namespace simeq
