// The numbered run-time faults and their fixed texts, and the exception that
// carries a raised fault to the program frame.
#pragma once

#include <cstdint>
#include <string_view>

namespace simeq {

enum class RunFault : std::uint8_t {
  IntegerOutOfRange = 1,
  ConvertFloatToInteger = 2,
  ArgumentCount = 3,
  ComputedGotoIndex = 4,
  Overflow = 5,
  DivideByZero = 6,
  SqrtArgumentNegative = 7,
  LogArgumentNegative = 8,
  TooManyCalls = 9,
  ReturnWithoutCall = 10,
  ChainLoadFile = 11,
  IllegalIoUnit = 12,
  FileAlreadyOpen = 13,
  DiskFull = 14,
  FileNotOpen = 15,
  BinaryIoToConsole = 16,
  LineTooLong = 17,
  IllegalFormat = 18,
  InputOutputError = 19,
  IllegalCharacter = 20,
  BadIoList = 21,
  AssignedGoto = 22,
  ConsoleAbort = 23,
  InputError = 24,
  FileOperation = 25,
  SeekError = 26,
  BackspaceNotImplemented = 27,
};

// The text shown in the fault report, e.g. "DIVIDE BY ZERO" for fault 6.
std::string_view fault_text(RunFault fault);

// Thrown by raise_fault; only the program frame catches it.
struct FaultRaised {
  RunFault fault;
};

// Ends the current statement: no fault ever returns to its caller.
[[noreturn]] void raise_fault(RunFault fault);

}  // namespace simeq
