// Decoding of what a terminal sends for one key. Cursor and function keys
// arrive as escape sequences (the CSI "ESC [" and SS3 "ESC O" forms of xterm,
// VT100/VT220, the Linux console, tmux and screen) and become the second byte
// of the keyboard's two-byte codes; the Delete key is the rub-out key, as
// Backspace is; every other byte is a key of its own. Text the terminal marks
// as pasted is read as from a pipe: each byte a key, CR, LF or CR LF one
// Enter. The decoder reads from a ByteSource, so it is tested without a
// terminal.
#pragma once

#include <array>
#include <cstddef>
#include <optional>

#include "runtime/console.h"

namespace simeq {

// How long the byte behind an Escape may take to count as part of a sequence.
// A person cannot type two keys this fast; a terminal sends a sequence in one go.
inline constexpr int kEscapeWaitMs = 50;

// Where the decoder's bytes come from.
class ByteSource {
 public:
  static constexpr int kNoByte = -1;      // nothing came within the wait
  static constexpr int kEndOfInput = -2;  // nothing will ever come

  virtual ~ByteSource() = default;
  // The next byte, waiting at most `wait_ms` milliseconds for it (a negative
  // wait: for ever). Bytes already received are given before any waiting.
  virtual int next_byte(int wait_ms) = 0;
};

class KeyDecoder {
 public:
  explicit KeyDecoder(ByteSource& bytes, int escape_wait_ms = kEscapeWaitMs)
      : bytes_(bytes), escape_wait_ms_(escape_wait_ms) {}

  // The next key, waiting at most `wait_ms` for its first byte (negative: for
  // ever); none when nothing came in time. The rest of a sequence is waited
  // for only as long as the Escape wait. Unknown sequences are dropped whole
  // and the next key is looked for. Code 0 is never returned; at end of input
  // every key is Ctrl-Z.
  std::optional<unsigned char> next_key(int wait_ms);
  // Whether the key last returned was pasted.
  bool last_key_pasted() const { return last_pasted_; }

 private:
  int take(int wait_ms);
  // Gives bytes back, to be taken again, in order, before any other byte.
  void give_back(const int* bytes, std::size_t count);
  void give_back(int b) { give_back(&b, 1); }
  // A key of pasted text made of byte `b`, or none when `b` makes no key
  // (the end of the paste, the LF of a CR LF).
  std::optional<unsigned char> pasted_key(int b);
  // After an Escape in pasted text: whether the rest of the end marker follows.
  bool paste_ends();
  // After an Escape: the key it starts, or none when the sequence is dropped.
  std::optional<unsigned char> after_escape();
  std::optional<unsigned char> control_sequence();
  std::optional<unsigned char> single_shift_sequence();

  ByteSource& bytes_;
  int escape_wait_ms_;
  // Bytes taken and given back: one that ended a sequence and is a key
  // itself, or the start of what looked like the end of a paste.
  std::array<int, 8> given_back_{};
  std::size_t given_back_count_ = 0;
  bool ended_ = false;
  bool in_paste_ = false;
  bool skip_lf_ = false;  // the LF of a pasted CR LF
  bool last_pasted_ = false;
};

// The keys of a console in terminal mode, as its three reads hand them out:
// the key checks never take a pasted key, so one that a check decodes is
// kept for the next waiting read.
class ConsoleKeys {
 public:
  explicit ConsoleKeys(ByteSource& bytes, int escape_wait_ms = kEscapeWaitMs)
      : decoder_(bytes, escape_wait_ms) {}

  // For read_key_now: a typed key already there, never waiting for one.
  std::optional<unsigned char> key_now();
  // For read_key: the kept pasted key, else the next key, waiting for ever.
  unsigned char key();
  // For read_pause_key: the next typed key, waiting for ever; none when a
  // paste comes, whose first key is kept.
  std::optional<unsigned char> pause_key();

 private:
  KeyDecoder decoder_;
  std::optional<unsigned char> pasted_ahead_;
};

}  // namespace simeq
