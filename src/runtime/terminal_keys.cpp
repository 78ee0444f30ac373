#include "runtime/terminal_keys.h"

#include <algorithm>

#include "runtime/console.h"

namespace simeq {

namespace {

// Bytes of a sequence, by their role (ECMA-48).
constexpr int kControlSequence = '[';   // ESC [ : CSI
constexpr int kSingleShift = 'O';       // ESC O : SS3
constexpr int kLinuxFunctionKey = '[';  // ESC [ [ A to E: F1 to F5 of the Linux console
constexpr int kMaxNumber = 9999;        // larger parameters name no key anyway

bool is_parameter(int b) {
  return b >= 0x30 && b <= 0x3F;
}
bool is_digit(int b) {
  return b >= '0' && b <= '9';
}
bool is_separator(int b) {
  return b == ';' || b == ':';
}
bool is_intermediate(int b) {
  return b >= 0x20 && b <= 0x2F;
}
bool is_final(int b) {
  return b >= 0x40 && b <= 0x7E;
}
// The VT220 "ESC [ n ~" form; rxvt ends it with ^, $ or @ when a modifier is held.
bool is_numbered_final(int b) {
  return b == '~' || b == '^' || b == '$' || b == '@';
}

// A decoded sequence as one number, so that one switch names every key.
constexpr int letter(int final_byte) {
  return final_byte;
}
constexpr int numbered(int n) {
  return '~' | n << 8;
}
constexpr int linux_function(int final_byte) {
  return 1 << 24 | final_byte;
}

std::optional<unsigned char> key_for(int sequence) {
  switch (sequence) {
    case letter('A'):
      return key::kUp;
    case letter('B'):
      return key::kDown;
    case letter('C'):
      return key::kRight;
    case letter('D'):
      return key::kLeft;
    case letter('H'):
    case numbered(1):
    case numbered(7):
      return key::kHome;
    case letter('F'):
    case numbered(4):
    case numbered(8):
      return key::kEnd;
    case numbered(2):
      return key::kInsert;
    case numbered(3):
      return key::kDeleteKey;
    case numbered(5):
      return key::kPageUp;
    case numbered(6):
      return key::kPageDown;
    case letter('P'):
    case numbered(11):
    case linux_function('A'):
      return key::kF1;
    case letter('Q'):
    case numbered(12):
    case linux_function('B'):
      return key::kF1 + 1;
    case letter('R'):
    case numbered(13):
    case linux_function('C'):
      return key::kF1 + 2;
    case letter('S'):
    case numbered(14):
    case linux_function('D'):
      return key::kF1 + 3;
    case numbered(15):
    case linux_function('E'):
      return key::kF1 + 4;
    case numbered(17):
      return key::kF1 + 5;
    case numbered(18):
      return key::kF1 + 6;
    case numbered(19):
      return key::kF1 + 7;
    case numbered(20):
      return key::kF1 + 8;
    case numbered(21):
      return key::kF10;
    default:
      return std::nullopt;
  }
}

}  // namespace

int KeyDecoder::take(int wait_ms) {
  if (held_ != ByteSource::kNoByte) {
    const int b = held_;
    held_ = ByteSource::kNoByte;
    return b;
  }
  if (ended_) return ByteSource::kEndOfInput;
  const int b = bytes_.next_byte(wait_ms);
  if (b == ByteSource::kEndOfInput) ended_ = true;
  return b;
}

std::optional<unsigned char> KeyDecoder::next_key(int wait_ms) {
  for (;;) {
    const int b = take(wait_ms);
    if (b == ByteSource::kNoByte) return std::nullopt;
    if (b == ByteSource::kEndOfInput) return key::kCtrlZ;
    if (b == 0) continue;  // Ctrl-Space and Ctrl-@ send it; code 0 is never a key
    if (b != key::kEscape) return static_cast<unsigned char>(b);
    if (const auto k = after_escape()) return k;
  }
}

std::optional<unsigned char> KeyDecoder::after_escape() {
  const int b = take(escape_wait_ms_);
  if (b == kControlSequence) return control_sequence();
  if (b == kSingleShift) return single_shift_sequence();
  // Anything else behind the Escape is a key of its own.
  if (b >= 0) held_ = b;
  return key::kEscape;
}

std::optional<unsigned char> KeyDecoder::control_sequence() {
  int b = take(escape_wait_ms_);
  if (b == kLinuxFunctionKey) {
    b = take(escape_wait_ms_);
    if (is_final(b)) return key_for(linux_function(b));
    if (b >= 0) held_ = b;
    return std::nullopt;
  }
  int number = 0;  // the first parameter; later ones are modifiers
  bool first = true;
  bool plain = true;  // private markers and intermediates make a report, not a key
  for (;; b = take(escape_wait_ms_)) {
    if (b < 0) return std::nullopt;  // broken off: dropped
    if (is_digit(b)) {
      if (first) number = std::min(number * 10 + (b - '0'), kMaxNumber);
    } else if (is_separator(b)) {
      first = false;
    } else if (plain && is_numbered_final(b)) {
      return key_for(numbered(number));  // rxvt's $ ends the sequence here
    } else if (is_parameter(b) || is_intermediate(b)) {
      plain = false;
    } else if (is_final(b)) {
      return plain ? key_for(letter(b)) : std::nullopt;
    } else {
      held_ = b;  // a control byte breaks the sequence off and is a key itself
      return std::nullopt;
    }
  }
}

std::optional<unsigned char> KeyDecoder::single_shift_sequence() {
  for (;;) {
    const int b = take(escape_wait_ms_);
    if (b < 0) return std::nullopt;
    if (is_parameter(b)) continue;  // old xterms put a modifier here: ESC O 5 A
    if (is_final(b)) return key_for(letter(b));
    held_ = b;
    return std::nullopt;
  }
}

}  // namespace simeq
