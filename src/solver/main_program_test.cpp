// MAIN on a memory console: the refusal of problems larger than the matrix,
// sizes whose loops run once at their start, and the one-pass column beyond
// the last when there is no right-hand side.
#include "solver/main_program.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "runtime/fault_report.h"
#include "testing/memory_console.h"

namespace simeq {
namespace {

using test_support::MemoryConsole;

// Runs MAIN on `typed`; past the keys every key is Ctrl-Z, so the run always
// ends with a report. Returns the screen. The keys arrive only while a line is
// being typed, so that no abort check takes them.
std::string run_main(const std::string& typed) {
  MemoryConsole con;
  for (char c : typed) con.type_key(static_cast<unsigned char>(c), SIZE_MAX);
  RunContext ctx(con);
  EXPECT_EQ(run_program(ctx, MAIN), kFaultExitStatus);
  return con.output();
}

bool ends_with(const std::string& text, const std::string& tail) {
  return text.size() >= tail.size() &&
         text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

std::size_t count(const std::string& text, const std::string& part) {
  std::size_t n = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

constexpr const char* kTooLarge = "0MATRIX TOO LARGE - AT MOST 50 EQUATIONS AND 51 COLUMNS\r\n";
constexpr const char* kEndAtFirstPrompt =
    "TYPE IN THE NUMBER OF EQUATIONS \r\n\r\nRuntime error: INPUT/OUTPUT ERROR\r\n\r\n"
    "Pgm was executing line 0003 in routine MAIN  \r\n\r\n";
constexpr const char* kEndAtFirstRow =
    "TYPE IN MATRIX OF COEFFICIENTS \r\n\r\nRuntime error: INPUT/OUTPUT ERROR\r\n\r\n"
    "Pgm was executing line 0008 in routine MAIN  \r\n\r\n";

TEST(MainProgramTest, ProblemLargerThanMatrixIsRefusedBeforeAnyRow) {
  struct Case {
    int line;
    const char* n;
    const char* m;
    bool refused;
  };
  const Case cases[] = {
      {__LINE__, "51", "0", true},   {__LINE__, "50", "2", true},
      {__LINE__, "2", "50", true},   {__LINE__, "51", "-1", true},
      {__LINE__, "50", "1", false},  {__LINE__, "1", "50", false},
      {__LINE__, "-1", "52", false}, {__LINE__, "-99999999", "99999999", false},
      {__LINE__, "0", "51", false},  {__LINE__, "50", "-60", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    const std::string typed = std::string(c.n) + "\r" + c.m + "\r0\r";
    const std::string screen = run_main(typed);
    const std::string head = std::string("TYPE IN THE NUMBER OF EQUATIONS ") + c.n +
                             "\r\nWHAT IS THE NUMBER OF SOLUTION VECTORS " + c.m +
                             "\r\nMINIMUM ALLOWABLE MAGNITUDE FOR PIVOT POINT? 0\r\n";
    EXPECT_EQ(screen, head + (c.refused ? std::string(kTooLarge) + kEndAtFirstPrompt
                                        : std::string(kEndAtFirstRow)));
  }
}

// Whatever the signs of N and M, within the limits every subscript stays
// inside A: the problem is read, reduced and reported (or warned about) and
// the next one begins, with no CONVERT FLOAT TO INTEGER on the way.
TEST(MainProgramTest, NegativeAndZeroSizesKeepEverySubscriptInsideMatrix) {
  struct Case {
    int line;
    int n;
    int m;
  };
  const Case cases[] = {
      {__LINE__, 0, 0},  {__LINE__, -5, 3}, {__LINE__, 2, -7},  {__LINE__, 50, -49},
      {__LINE__, 50, 0}, {__LINE__, 50, 1}, {__LINE__, -3, 54}, {__LINE__, 0, 51},
      {__LINE__, 1, -1}, {__LINE__, 49, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    // Every value 2, typed one per line: each row takes as many lines as it
    // needs, and a second problem follows so that the first must have ended.
    std::string typed = std::to_string(c.n) + "\r" + std::to_string(c.m) + "\r0\r";
    const int rows = c.n < 1 ? 1 : c.n;
    const int columns = c.n + c.m < 1 ? 1 : c.n + c.m;
    for (int i = 0; i < rows * columns; ++i) typed += "2\r";
    const std::string screen = run_main(typed);
    EXPECT_TRUE(ends_with(screen, kEndAtFirstPrompt)) << screen;
    EXPECT_EQ(count(screen, "TYPE IN THE NUMBER OF EQUATIONS "), 2u);
    EXPECT_EQ(count(screen, "TYPE IN MATRIX OF COEFFICIENTS "), static_cast<std::size_t>(rows));
    EXPECT_EQ(count(screen, "TOO LARGE"), 0u);
  }
}

// With M = 0 the last pivot step still runs its column loops once, on the
// column just beyond the problem, which keeps what an earlier problem left.
TEST(MainProgramTest, NoRightHandSideStillReducesColumnBeyondLast) {
  MemoryConsole con;
  RunContext ctx(con);
  MainVariables v;
  v.N = Decimal::from_int(2);
  v.NM = Decimal::from_int(2);
  v.EPS = Decimal{};
  const Decimal one = Decimal::from_int(1);
  const Decimal two = Decimal::from_int(2);
  const Decimal three = Decimal::from_int(3);
  v.A.element(ctx, CallSite::ReadRow, one, one) = two;
  v.A.element(ctx, CallSite::ReadRow, one, two) = one;
  v.A.element(ctx, CallSite::ReadRow, two, one) = one;
  v.A.element(ctx, CallSite::ReadRow, two, two) = three;
  v.A.element(ctx, CallSite::ReadRow, two, three) = Decimal::from_int(5);  // left over

  ASSERT_TRUE(eliminate(ctx, v));
  // Pivots 2 and 3 - 1 x 0.5 = 2.5; A(2,3) = 5 / 2.5 = 2; A(1,3) = 0 - 0.5 x 2.
  EXPECT_EQ(v.DETER, Decimal::from_int(5));
  EXPECT_EQ(v.A.element(ctx, CallSite::ReadRow, two, three), two);
  EXPECT_EQ(v.A.element(ctx, CallSite::ReadRow, one, three), Decimal::from_int(-1));
  EXPECT_EQ(v.A.element(ctx, CallSite::ReadRow, one, two), Decimal{});
  EXPECT_EQ(v.A.element(ctx, CallSite::ReadRow, two, two), one);
  EXPECT_EQ(con.output(), "");
}

}  // namespace
}  // namespace simeq
