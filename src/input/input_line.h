// InputLine: the buffer of one typed line. The scanner is always offered all
// 250 positions; those behind the typed characters hold blanks, so a short
// line reads as if it had been padded out with blanks.
#pragma once

#include <array>
#include <cstddef>

namespace simeq {

struct InputLine {
  static constexpr std::size_t kPositions = 250;
  // The line is full (and fails) when the last position would be typed, so at
  // most kPositions - 1 characters are ever held.
  static constexpr std::size_t kMaxTyped = kPositions - 1;

  InputLine() { clear(); }

  void clear() {
    positions.fill(' ');
    length = 0;
  }

  std::array<char, kPositions> positions;
  std::size_t length = 0;  // characters typed
};

}  // namespace simeq
