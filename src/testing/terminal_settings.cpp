/*
 * Compares two termios values field by field and builds a text naming what differs; same_settings
 * only tests that text for emptiness, so the two answers agree.
 */
#include "testing/terminal_settings.h"

#include <sstream>

namespace simeq::test_support {

bool same_settings(const termios& a, const termios& b) {
  return describe_difference(a, b).empty();
}

std::string describe_difference(const termios& a, const termios& b) {
  std::ostringstream out;
  if (a.c_iflag != b.c_iflag) out << "c_iflag " << std::hex << a.c_iflag << '/' << b.c_iflag << ' ';
  if (a.c_oflag != b.c_oflag) out << "c_oflag " << std::hex << a.c_oflag << '/' << b.c_oflag << ' ';
  if (a.c_cflag != b.c_cflag) out << "c_cflag " << std::hex << a.c_cflag << '/' << b.c_cflag << ' ';
  if (a.c_lflag != b.c_lflag) out << "c_lflag " << std::hex << a.c_lflag << '/' << b.c_lflag << ' ';
  for (int i = 0; i < NCCS; ++i) {
    // std::dec undoes the std::hex that a flag difference above leaves on the stream; without it
    // index 10 would print as "a".
    if (a.c_cc[i] != b.c_cc[i]) out << "c_cc[" << std::dec << i << "] ";
  }
  if (cfgetispeed(&a) != cfgetispeed(&b) || cfgetospeed(&a) != cfgetospeed(&b)) out << "speed ";
  return out.str();
}

}  // namespace simeq::test_support
