// The console when standard input is a terminal: the terminal is in raw mode
// for the run, keys are read one at a time with cursor and function keys
// decoded, and output is collected in one buffer that is written out before
// every wait for a key and at the end. Typed control characters are shown in
// caret form, so that no key can send the terminal a command. Pasted text
// goes to the line editor only: no key check takes a pasted key.
#pragma once

#include <array>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

#include "runtime/console.h"
#include "runtime/output_buffer.h"
#include "runtime/terminal_keys.h"
#include "runtime/terminal_raw_mode.h"

namespace simeq {

// The bytes of a terminal (or any file descriptor), read as they come.
class FdByteSource final : public ByteSource {
 public:
  // `before_wait` runs before every wait for input, also after a wait that a
  // signal broke off.
  explicit FdByteSource(int fd, std::function<void()> before_wait = {})
      : fd_(fd), before_wait_(std::move(before_wait)) {}
  // A read of 0 bytes, an error (EIO after a hang-up) or POLLHUP/POLLERR
  // without data is the end of input, for good. A descriptor left
  // non-blocking is waited on.
  int next_byte(int wait_ms) override;

 private:
  int fd_;
  std::function<void()> before_wait_;
  std::array<unsigned char, 4096> buf_{};
  std::size_t pos_ = 0;
  std::size_t len_ = 0;
  bool at_end_ = false;
};

class TerminalConsole final : public Console {
 public:
  // Puts terminal `in_fd` in raw mode; none when it is not a terminal or
  // refuses raw mode. `escape_wait_ms` is shortened by tests only.
  static std::unique_ptr<TerminalConsole> open(int in_fd, int out_fd,
                                               int escape_wait_ms = kEscapeWaitMs);
  // Writes out what is buffered, then gives the terminal its settings back.
  ~TerminalConsole() override;

  void write_byte(unsigned char c) override { out_.put(c); }
  void write_text(std::string_view text) override { out_.put(text); }
  // Never waits for a key (an Escape already there waits for the rest of its
  // sequence at most the Escape wait). A pasted key is not given: it stays
  // for read_key.
  std::optional<unsigned char> read_key_now() override;
  // Writes out the buffer, then waits.
  unsigned char read_key() override;
  // Writes out the buffer, then waits for a typed key or a paste; a pasted
  // key is not given: it stays for read_key.
  std::optional<unsigned char> read_pause_key() override;
  void flush() override;
  // Control characters other than Tab, CR and LF are shown as ^ and a letter.
  void show_typed(unsigned char c) override;
  void show_rubout(unsigned char removed) override;

 private:
  TerminalConsole(int in_fd, int out_fd, int escape_wait_ms);

  RawMode raw_;  // destroyed last: the buffer is written out in raw mode
  FdByteSource bytes_;
  KeyDecoder decoder_;
  OutputBuffer out_;
  // A pasted key decoded by read_key_now or read_pause_key, kept for read_key.
  std::optional<unsigned char> pasted_ahead_;
};

}  // namespace simeq
