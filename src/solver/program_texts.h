// The texts of MAIN and the constants its statements share: the prompts, the
// formats of the messages and the report, the console's unit number and the
// constant 1. The elimination, its statement-by-statement reference and the
// main program all take them from here, so that the screens they write agree.
#pragma once

#include <string_view>

#include "decimal/decimal.h"
#include "format/format_reader.h"

namespace simeq::program {

inline constexpr int kConsoleUnit = 1;
inline constexpr Decimal kOne = Decimal::from_int(1);

inline constexpr std::string_view kAskEquations = "TYPE IN THE NUMBER OF EQUATIONS ";
inline constexpr std::string_view kAskVectors = "WHAT IS THE NUMBER OF SOLUTION VECTORS ";
inline constexpr std::string_view kAskPivotLimit = "MINIMUM ALLOWABLE MAGNITUDE FOR PIVOT POINT? ";
inline constexpr std::string_view kAskRow = "TYPE IN MATRIX OF COEFFICIENTS ";

// The formats, read when the program is built.
inline constexpr auto kRowFormat = compile_format("(' ',7F13.7)");
inline constexpr auto kReportFormat =
    compile_format("('0DETER  = ',E14.6/'0         A(1,1)...A(',I2,',',I2,')'/' ')");
inline constexpr auto kTooLargeFormat =
    compile_format("('0MATRIX TOO LARGE - AT MOST 50 EQUATIONS AND 51 COLUMNS')");
inline constexpr auto kSmallPivotFormat =
    compile_format("('0SMALL PIVOT - MATRIX MAY BE SINGULAR')");

}  // namespace simeq::program
