#include "runtime/terminal_keys.h"

#include <algorithm>
#include <string_view>

#include "runtime/console.h"

namespace simeq {

namespace {

// Bytes of a sequence, by their role (ECMA-48).
constexpr int kControlSequence = '[';   // ESC [ : CSI
constexpr int kSingleShift = 'O';       // ESC O : SS3
constexpr int kLinuxFunctionKey = '[';  // ESC [ [ A to E: F1 to F5 of the Linux console
constexpr int kMaxNumber = 9999;        // larger parameters name no key anyway
constexpr int kPasteStart = 200;        // ESC [ 200 ~ and ESC [ 201 ~ bracket pasted text
constexpr std::string_view kPasteEndRest = "[201~";  // behind its Escape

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
    case numbered(3):  // Delete: xterm, VT220, the Linux console, rxvt
    case letter('n'):  // keypad Delete in application mode (ESC O n)
      return key::kDelete;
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
  if (given_back_count_ > 0) {
    const int b = given_back_[0];
    std::copy(given_back_.begin() + 1, given_back_.begin() + given_back_count_,
              given_back_.begin());
    --given_back_count_;
    return b;
  }
  if (ended_) return ByteSource::kEndOfInput;
  const int b = bytes_.next_byte(wait_ms);
  if (b == ByteSource::kEndOfInput) ended_ = true;
  return b;
}

void KeyDecoder::give_back(const int* bytes, std::size_t count) {
  // In front of what is still there: these were taken first.
  count = std::min(count, given_back_.size() - given_back_count_);
  std::copy_backward(given_back_.begin(), given_back_.begin() + given_back_count_,
                     given_back_.begin() + given_back_count_ + count);
  std::copy(bytes, bytes + count, given_back_.begin());
  given_back_count_ += count;
}

std::optional<unsigned char> KeyDecoder::next_key(int wait_ms) {
  last_pasted_ = false;
  for (;;) {
    const int b = take(wait_ms);
    if (b == ByteSource::kNoByte) return std::nullopt;
    if (b == ByteSource::kEndOfInput) return key::kCtrlZ;
    if (b == 0) continue;  // Ctrl-Space and Ctrl-@ send it; code 0 is never a key
    if (in_paste_) {
      if (const auto k = pasted_key(b)) {
        last_pasted_ = true;
        return k;
      }
      continue;
    }
    if (b != key::kEscape) return static_cast<unsigned char>(b);
    if (const auto k = after_escape()) return k;
  }
}

std::optional<unsigned char> KeyDecoder::pasted_key(int b) {
  const bool after_cr = skip_lf_;
  skip_lf_ = false;
  if (b == key::kEscape && paste_ends()) {
    in_paste_ = false;
    return std::nullopt;
  }
  if (b == key::kLineFeed && after_cr) return std::nullopt;
  if (b == key::kEnter || b == key::kLineFeed) {
    skip_lf_ = b == key::kEnter;
    return key::kEnter;
  }
  return static_cast<unsigned char>(b);
}

bool KeyDecoder::paste_ends() {
  std::array<int, kPasteEndRest.size()> taken{};
  std::size_t count = 0;
  while (count < kPasteEndRest.size()) {
    const int b = take(escape_wait_ms_);
    if (b < 0) break;
    taken[count++] = b;
    if (b != kPasteEndRest[count - 1]) break;
  }
  if (count == kPasteEndRest.size() && taken.back() == kPasteEndRest.back()) return true;
  // Pasted bytes after all: the Escape is a key, the rest are keys of their own.
  give_back(taken.data(), count);
  return false;
}

std::optional<unsigned char> KeyDecoder::after_escape() {
  const int b = take(escape_wait_ms_);
  if (b == kControlSequence) return control_sequence();
  if (b == kSingleShift) return single_shift_sequence();
  // Anything else behind the Escape is a key of its own.
  if (b >= 0) give_back(b);
  return key::kEscape;
}

std::optional<unsigned char> KeyDecoder::control_sequence() {
  int b = take(escape_wait_ms_);
  if (b == kLinuxFunctionKey) {
    b = take(escape_wait_ms_);
    if (is_final(b)) return key_for(linux_function(b));
    if (b >= 0) give_back(b);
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
      if (b == '~' && number == kPasteStart) {
        in_paste_ = true;
        skip_lf_ = false;
        return std::nullopt;
      }
      return key_for(numbered(number));  // rxvt's $ ends the sequence here
    } else if (is_parameter(b) || is_intermediate(b)) {
      plain = false;
    } else if (is_final(b)) {
      return plain ? key_for(letter(b)) : std::nullopt;
    } else {
      give_back(b);  // a control byte breaks the sequence off and is a key itself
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
    give_back(b);
    return std::nullopt;
  }
}

std::optional<unsigned char> ConsoleKeys::key_now() {
  if (pasted_ahead_) return std::nullopt;
  const std::optional<unsigned char> k = decoder_.next_key(0);
  if (k && decoder_.last_key_pasted()) {
    pasted_ahead_ = k;
    return std::nullopt;
  }
  return k;
}

unsigned char ConsoleKeys::key() {
  if (pasted_ahead_) {
    const unsigned char k = *pasted_ahead_;
    pasted_ahead_.reset();
    return k;
  }
  // Waiting for ever always yields a key (Ctrl-Z at the end of input).
  return decoder_.next_key(-1).value_or(key::kCtrlZ);
}

std::optional<unsigned char> ConsoleKeys::pause_key() {
  if (pasted_ahead_) return std::nullopt;
  const unsigned char k = decoder_.next_key(-1).value_or(key::kCtrlZ);
  if (!decoder_.last_key_pasted()) return k;
  pasted_ahead_ = k;
  return std::nullopt;
}

}  // namespace simeq
