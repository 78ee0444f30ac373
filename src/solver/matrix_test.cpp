// Matrix::element: which cell a pair of subscripts reaches, and for the pairs
// that reach none, the fault and the call site it is reported under (the row
// subscript's conversion under the row site, the column's and the range test
// under the site after it).
#include "solver/matrix.h"

#include <gtest/gtest.h>

#include <optional>

#include "testing/decimal_text.h"
#include "testing/memory_console.h"

namespace simeq {
namespace {

using test_support::dec;
using test_support::MemoryConsole;

const Decimal kOne = dec("1");

TEST(MatrixElement, SubscriptsThatReachACell) {
  struct Case {
    int line;
    Decimal i, j;
    int row, column;  // the cell they must reach
  };
  const Case cases[] = {
      {__LINE__, kOne, kOne, 1, 1},
      {__LINE__, dec("50"), dec("51"), 50, 51},
      {__LINE__, dec("2.9"), kOne, 2, 1},  // whole part 2
      {__LINE__, kOne, dec("51.999999"), 1, 51},
      {__LINE__, dec("9.9999999"), dec("10"), 9, 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    MemoryConsole con;
    RunContext ctx(con);
    static Matrix a;
    a.element(ctx, CallSite::ReadRow, Decimal::from_int(c.row), Decimal::from_int(c.column)) =
        Decimal::from_int(c.line);
    EXPECT_EQ(a.element(ctx, CallSite::UpdateElementRow, c.i, c.j), Decimal::from_int(c.line));
    EXPECT_EQ(ctx.call_site, static_cast<std::uint16_t>(CallSite::UpdateElementColumn));
  }
}

TEST(MatrixElement, SubscriptsThatFault) {
  const auto row_site = static_cast<std::uint16_t>(CallSite::UpdateFactorRow);
  const auto column_site = static_cast<std::uint16_t>(CallSite::UpdateFactorColumn);
  struct Case {
    int line;
    Decimal i, j;
    std::uint16_t site;
  };
  const Decimal zero{};
  const Decimal half = dec("0.5");
  const Decimal minus_one = dec("-1");
  const Case cases[] = {
      {__LINE__, minus_one, kOne, row_site},
      {__LINE__, half, kOne, row_site},
      {__LINE__, dec("100000"), kOne, row_site},
      {__LINE__, minus_one, half, row_site},  // the row is converted first
      {__LINE__, kOne, minus_one, column_site},
      {__LINE__, kOne, half, column_site},
      {__LINE__, dec("99.5"), minus_one, column_site},  // then -1
      {__LINE__, zero, kOne, column_site},              // 0 converts; the range test fails
      {__LINE__, kOne, zero, column_site},
      {__LINE__, dec("51"), kOne, column_site},  // row 51
      {__LINE__, kOne, dec("52"), column_site},  // column 52
      {__LINE__, dec("99"), kOne, column_site},
      {__LINE__, kOne, dec("100"), column_site},  // column 100
      {__LINE__, dec("65536"), kOne, row_site},   // no 16-bit index
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    MemoryConsole con;
    RunContext ctx(con);
    static Matrix a;
    std::optional<RunFault> fault;
    try {
      a.element(ctx, CallSite::UpdateFactorRow, c.i, c.j);
    } catch (const FaultRaised& raised) {
      fault = raised.fault;
    }
    EXPECT_EQ(fault, RunFault::ConvertFloatToInteger);
    EXPECT_EQ(ctx.call_site, c.site);
  }
}

}  // namespace
}  // namespace simeq
