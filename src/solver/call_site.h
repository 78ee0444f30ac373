// The numbers that the debugging option shows for the places in the main
// program where a service can fault (", called from 1805H" for the division of
// line 18). Each number reads as its source line in the first two hex digits
// and the place within that line in the last two, so a report points straight
// at the statement; every place has a number of its own.
#pragma once

#include <cstdint>

#include "runtime/run_context.h"

namespace simeq {

enum class CallSite : std::uint16_t {
  ReadN = 0x0301,
  ReadM = 0x0401,
  ReadEps = 0x0501,
  SumNM = 0x0601,
  WriteTooLarge = 0x0602,
  RowLoopStart = 0x0701,
  RowLoopStep = 0x0702,
  ReadRow = 0x0801,
  WriteRowEcho = 0x0901,
  PivotLoopStart = 0x1101,
  PivotLoopStep = 0x1102,
  DeterPivotRow = 0x1201,  // A(K,K): row subscript, then column subscript
  DeterPivotColumn = 0x1202,
  DeterMultiply = 0x1203,
  TestPivotRow = 0x1301,
  TestPivotColumn = 0x1302,
  WriteSmallPivot = 0x1401,
  SumKP1 = 0x1601,
  DivideLoopStart = 0x1701,
  DivideLoopStep = 0x1702,
  DivideElementRow = 0x1801,  // A(K,J)
  DivideElementColumn = 0x1802,
  DividePivotRow = 0x1803,  // A(K,K)
  DividePivotColumn = 0x1804,
  Divide = 0x1805,
  SetPivotRow = 0x1901,
  SetPivotColumn = 0x1902,
  EliminateLoopStart = 0x2001,
  EliminateLoopStep = 0x2002,
  SkipTestRow = 0x2101,  // A(I,K)
  SkipTestColumn = 0x2102,
  UpdateLoopStart = 0x2201,
  UpdateLoopStep = 0x2202,
  UpdateElementRow = 0x2301,  // A(I,J), read and written
  UpdateElementColumn = 0x2302,
  UpdateFactorRow = 0x2303,  // A(I,K)
  UpdateFactorColumn = 0x2304,
  UpdatePivotRowRow = 0x2305,  // A(K,J)
  UpdatePivotRowColumn = 0x2306,
  UpdateMultiply = 0x2307,
  UpdateSubtract = 0x2308,
  ClearFactorRow = 0x2401,
  ClearFactorColumn = 0x2402,
  WriteDeterminant = 0x2601,
  PrintLoopStart = 0x2701,
  PrintLoopStep = 0x2702,
  WriteRow = 0x2801,
};

// Names the place of the service call that follows.
inline void at(RunContext& ctx, CallSite site) {
  ctx.call_site = static_cast<std::uint16_t>(site);
}

}  // namespace simeq
