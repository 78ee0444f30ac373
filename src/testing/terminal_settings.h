// Comparing a terminal's settings before and after a run.
#pragma once

#include <termios.h>

#include <string>

namespace simeq::test_support {

// Whether two settings are the same in every field a program can change.
bool same_settings(const termios& a, const termios& b);
// The flags that differ, for a failure message; empty when they are the same.
std::string describe_difference(const termios& a, const termios& b);

}  // namespace simeq::test_support
