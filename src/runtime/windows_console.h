// The console when standard input is a Windows console: raw key events for
// the run (no line input, no echo, and Ctrl-C, Ctrl-S and Ctrl-Z as keys),
// the console's own modes given back on every way out, and output collected
// in one buffer that is written out before every wait for a key and at the
// end. Typed control characters are shown in caret form.
#pragma once

#include <windows.h>

#include <memory>
#include <optional>
#include <string_view>

#include "runtime/console.h"
#include "runtime/output_buffer.h"

namespace simeq {

// The console's input mode for the run, and its own mode given back: at the
// end of the run (normal or after a fault report), before the exit on
// unwritable output, and on Ctrl-Break or when the window is closed. Only
// one console is in raw mode at a time.
class ConsoleRawMode {
 public:
  ConsoleRawMode() = default;
  ConsoleRawMode(const ConsoleRawMode&) = delete;
  ConsoleRawMode& operator=(const ConsoleRawMode&) = delete;
  ~ConsoleRawMode() { leave(); }

  // False, with nothing changed, when `input` is not a console or refuses
  // the mode.
  bool enter(HANDLE input);
  // Gives the console its own mode back (once; later calls do nothing).
  void leave();
};

class WindowsConsole final : public Console {
 public:
  // Puts the console of `in_fd` in raw mode; none when it is not a console
  // or refuses the mode.
  static std::unique_ptr<WindowsConsole> open(int in_fd, int out_fd);
  // Writes out what is buffered, then gives the console its mode back.
  ~WindowsConsole() override;

  void write_byte(unsigned char c) override { out_.put(c); }
  void write_text(std::string_view text) override { out_.put(text); }
  // Takes a key event already there; never waits.
  std::optional<unsigned char> read_key_now() override;
  // Writes out the buffer, then waits.
  unsigned char read_key() override;
  void flush() override { out_.flush(); }
  void show_typed(unsigned char c) override;
  void show_rubout(unsigned char removed) override;

 private:
  WindowsConsole(HANDLE input, int out_fd);
  // The next key of the events, waiting for one or not; none when nothing is
  // there (without waiting) or the console is gone.
  std::optional<unsigned char> next_key(bool wait);

  ConsoleRawMode raw_;  // destroyed last: the buffer is written out in raw mode
  HANDLE input_;
  OutputBuffer out_;
  // A key event counts as many keys as its repeat count.
  unsigned char repeated_key_ = 0;
  unsigned repeats_left_ = 0;
  bool ended_ = false;
};

}  // namespace simeq
