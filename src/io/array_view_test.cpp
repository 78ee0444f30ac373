// ArrayView::element: the cell a pair of subscripts reaches in storage by
// columns, and the fault for every pair that reaches none.
#include "io/array_view.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <optional>

#include "runtime/run_fault.h"

namespace simeq {
namespace {

// A 3 x 4 array; the storage around it lets a stray access show.
struct GuardedArray {
  std::array<Decimal, 14> storage{};
  ArrayView view{storage.data() + 1, 3, 4};
};

TEST(ArrayView, SubscriptsReachTheirCellByColumns) {
  struct Case {
    int line;
    std::uint16_t i, j;
    std::size_t offset;  // from the first element
  };
  const Case cases[] = {
      {__LINE__, 1, 1, 0}, {__LINE__, 2, 1, 1}, {__LINE__, 3, 1, 2},
      {__LINE__, 1, 2, 3}, {__LINE__, 3, 2, 5}, {__LINE__, 3, 4, 11},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    GuardedArray f;
    EXPECT_EQ(&f.view.element(c.i, c.j), f.view.data + c.offset);
  }
}

TEST(ArrayView, SubscriptOutsideTheArrayFaults) {
  struct Case {
    int line;
    std::uint16_t i, j;
  };
  const Case cases[] = {
      {__LINE__, 0, 1}, {__LINE__, 1, 0}, {__LINE__, 4, 1},     {__LINE__, 1, 5},
      {__LINE__, 4, 4}, {__LINE__, 0, 0}, {__LINE__, 65535, 1}, {__LINE__, 1, 65535},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    GuardedArray f;
    std::optional<RunFault> fault;
    try {
      f.view.element(c.i, c.j) = Decimal::from_int(1);
    } catch (const FaultRaised& raised) {
      fault = raised.fault;
    }
    EXPECT_EQ(fault, RunFault::ConvertFloatToInteger);
    for (const Decimal& d : f.storage) EXPECT_TRUE(d.is_zero());
  }
}

}  // namespace
}  // namespace simeq
