// The debugging option, switched on by the first command-line argument.
#pragma once

#include <string_view>

namespace simeq {

// True when `argument`, taken as a file name, has an extension whose first
// character is "?", or an extension written "*" (it stands for "???").
bool debugging_requested(std::string_view argument);

}  // namespace simeq
