// Matrix::element: which cell a pair of subscripts reaches, and for the pairs
// that reach none, the fault and the call site it is reported under (the row
// subscript's conversion under the row site, the column's and the range test
// under the site after it).
#include "solver/matrix.h"

#include <gtest/gtest.h>

#include <optional>

#include "runtime/memory_console.h"

namespace simeq {
namespace {

// x = (-1)^negative x 0.mantissa x 10^(exponent - 128).
Decimal value(bool negative, std::uint32_t mantissa, std::uint8_t exponent) {
  return Decimal::from_parts(negative, mantissa, exponent);
}

const Decimal kOne = value(false, 10000000, 129);

TEST(MatrixElement, SubscriptsThatReachACell) {
  struct Case {
    int line;
    Decimal i, j;
    int row, column;  // the cell they must reach
  };
  const Case cases[] = {
      {__LINE__, kOne, kOne, 1, 1},
      {__LINE__, value(false, 50000000, 130), value(false, 51000000, 130), 50, 51},
      {__LINE__, value(false, 29000000, 129), kOne, 2, 1},   // 2.9: whole part 2
      {__LINE__, kOne, value(false, 51999999, 130), 1, 51},  // 51.999999
      {__LINE__, value(false, 99999999, 129), value(false, 10000000, 130), 9, 10},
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
  const Decimal half = value(false, 50000000, 128);
  const Decimal minus_one = value(true, 10000000, 129);
  const Case cases[] = {
      {__LINE__, minus_one, kOne, row_site},
      {__LINE__, half, kOne, row_site},
      {__LINE__, value(false, 10000000, 134), kOne, row_site},  // 100000
      {__LINE__, minus_one, half, row_site},                    // the row is converted first
      {__LINE__, kOne, minus_one, column_site},
      {__LINE__, kOne, half, column_site},
      {__LINE__, value(false, 99500000, 130), minus_one, column_site},  // 99.5, then -1
      {__LINE__, zero, kOne, column_site},  // 0 converts; the range test fails
      {__LINE__, kOne, zero, column_site},
      {__LINE__, value(false, 51000000, 130), kOne, column_site},  // row 51
      {__LINE__, kOne, value(false, 52000000, 130), column_site},  // column 52
      {__LINE__, value(false, 99000000, 130), kOne, column_site},
      {__LINE__, kOne, value(false, 10000000, 131), column_site},  // column 100
      {__LINE__, value(false, 65536000, 133), kOne, row_site},     // 65536: no 16-bit index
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
