// Decimal values written the way people write numbers ("-2.5", "0.5E+127",
// "1.0E-128"), so that tables of cases read like the worked examples they come
// from. Built from parts, without any of the arithmetic under test.
#pragma once

#include <string_view>

#include "decimal/decimal.h"

namespace simeq::test_support {

// At most eight significant digits and an exponent with capital E; anything
// else, or a value outside the range, throws std::invalid_argument.
Decimal dec(std::string_view text);

}  // namespace simeq::test_support
