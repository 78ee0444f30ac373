// The console when standard input is a terminal: the terminal is in raw mode
// for the run, keys are read one at a time with cursor and function keys
// decoded, and output is collected in one buffer that is written out before
// every wait for a key and at the end. Typed control characters are shown in
// caret form, so that no key can send the terminal a command. Pasted text
// goes to the line editor only: no key check takes a pasted key. When the
// program comes back from a stop, the line the cursor was on (a question and
// what has been typed behind it) is shown again on a fresh line.
#pragma once

#include <array>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "runtime/console.h"
#include "runtime/output_buffer.h"
#include "runtime/terminal_keys.h"
#include "runtime/terminal_raw_mode.h"

namespace simeq {

// The line of the screen that the cursor is on, as the program's output has
// made it: the characters written since the last line feed, by column, and
// the cursor's column. Backspace moves left, CR to column 0, Tab to the next
// multiple of eight; a line feed moves down to an empty line in the same
// column; other control characters take no column. Columns past kColumns
// are not kept.
class ScreenLine {
 public:
  static constexpr std::size_t kColumns = 512;

  void put(unsigned char c);
  // The bytes that show the line again from column 0: its characters up to
  // the cursor or to the last that is not a blank, whichever is further,
  // then Backspaces back to the cursor. Empty when the line shows nothing
  // and the cursor is in column 0.
  std::string redrawn() const;
  bool empty() const { return column_ == 0 && shown_end() == 0; }

 private:
  std::size_t shown_end() const;

  std::array<unsigned char, kColumns> cells_ = blank_cells();
  std::size_t length_ = 0;  // the cells beyond are blank
  std::size_t column_ = 0;

  static constexpr std::array<unsigned char, kColumns> blank_cells() {
    std::array<unsigned char, kColumns> cells{};
    cells.fill(' ');
    return cells;
  }
};

// The bytes of a terminal (or any file descriptor), read as they come.
class FdByteSource final : public ByteSource {
 public:
  // `before_wait` runs before every wait for input, also after a wait that a
  // signal broke off; `after_read` sees every run of bytes read.
  explicit FdByteSource(int fd, std::function<void()> before_wait = {},
                        std::function<void(const unsigned char*, std::size_t)> after_read = {})
      : fd_(fd), before_wait_(std::move(before_wait)), after_read_(std::move(after_read)) {}
  // A read of 0 bytes, an error (EIO after a hang-up) or POLLHUP/POLLERR
  // without data is the end of input, for good. A descriptor left
  // non-blocking is waited on.
  int next_byte(int wait_ms) override;

 private:
  int fd_;
  std::function<void()> before_wait_;
  std::function<void(const unsigned char*, std::size_t)> after_read_;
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

  void write_byte(unsigned char c) override {
    out_.put(c);
    if (tracks_line_) line_.put(c);
  }
  void write_text(std::string_view text) override;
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

  // Raw mode back when it is gone, and after a stop the line shown again.
  void before_wait();
  void before_write();
  // The line as the screen shows it, again on a fresh line, when it shows
  // anything: what the shell wrote while the program was stopped is left
  // as it stands.
  void show_line_again();

  RawMode raw_;  // destroyed last: the buffer is written out in raw mode
  int out_fd_;
  // Output goes to the terminal of the keys: the line is kept, and shown
  // again after a stop; a pipe's or a file's output stays as it is.
  bool tracks_line_ = false;
  ScreenLine line_;   // as the output written and buffered makes it
  ScreenLine shown_;  // as the screen shows it: the output written out
  FdByteSource bytes_;
  ConsoleKeys keys_;
  OutputBuffer out_;
};

}  // namespace simeq
