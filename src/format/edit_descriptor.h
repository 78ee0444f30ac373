// EditDescriptor: one step of a format text as the format reader hands it
// out: a field for the next value, blanks, a literal with its text, a record
// end, or Z.
#pragma once

#include <cstdint>

#include "format/literal_text.h"

namespace simeq {

enum class EditLetter : char {
  F = 'F',
  E = 'E',
  D = 'D',
  G = 'G',
  I = 'I',
  X = 'X',
  T = 'T',
  A = 'A',
  L = 'L',
  K = 'K',
  Z = 'Z',  // the current record ends without CR LF
  Literal = '\'',
  Slash = '/',
};

struct EditDescriptor {
  EditLetter letter = EditLetter::Slash;
  // Field width; for X the number of blanks; 1 for a literal, a slash or Z.
  std::uint8_t width = 1;
  std::uint8_t decimals = 0;
  // Only on the slash handed out when the text is used up and starts over.
  bool end_of_format = false;
  LiteralText text{};  // only on a literal

  friend constexpr bool operator==(const EditDescriptor&, const EditDescriptor&) = default;
};

}  // namespace simeq
