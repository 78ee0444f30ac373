// InputLine: the buffer of one typed line. The scanner is always offered all
// 250 positions; those behind the typed characters hold blanks, so a short
// line reads as if it had been padded out with blanks.
#pragma once

#include <array>
#include <cstddef>
#include <cstring>
#include <type_traits>

namespace simeq {

struct InputLine {
  static constexpr std::size_t kPositions = 250;
  // The line is full (and fails) when the last position would be typed, so at
  // most kPositions - 1 characters are ever held.
  static constexpr std::size_t kMaxTyped = kPositions - 1;
  // The positions, then blanks never typed and never given out: the
  // scanner loads up to 64 positions at once from any position of the line,
  // the last included, without asking whether the storage holds them.
  static constexpr std::size_t kReach = 64;
  static constexpr std::size_t kStorage = kPositions + kReach;

  // Blanked in two parts: each is a few vector stores, where a fill of the
  // whole would be a string instruction that is slow to start. Constant too,
  // so that the line read_list keeps from statement to statement is blank
  // before the run starts.
  constexpr InputLine() {
    if (std::is_constant_evaluated()) {
      positions.fill(' ');
      return;
    }
    constexpr std::size_t kFirst = 256;
    static_assert(kFirst <= kStorage);
    std::memset(positions.data(), ' ', kFirst);
    std::memset(positions.data() + kFirst, ' ', kStorage - kFirst);
  }

  // Only the typed positions can hold anything but a blank.
  void clear() {
    std::memset(positions.data(), ' ', length);
    length = 0;
  }

  std::array<char, kStorage> positions;
  std::size_t length = 0;  // characters typed
};

}  // namespace simeq
