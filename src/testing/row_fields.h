// The fields of the row format (' ',7F13.7), as tests expect them.
#pragma once

#include <string>

namespace simeq::test_support {

// The F13.7 field of a whole number 1 to 99999: right-aligned "k.0000000".
inline std::string f13_7_whole(int k) {
  const std::string digits = std::to_string(k) + ".0000000";
  return std::string(13 - digits.size(), ' ') + digits;
}

}  // namespace simeq::test_support
