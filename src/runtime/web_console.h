// The console in a web page: the program runs in the page's main thread under
// Asyncify, keys are the bytes the page's terminal (xterm.js) hands over,
// decoded as a Unix terminal's are, and output goes to that terminal a buffer
// at a time. Typed control characters are shown in caret form, and pasted
// text goes to the line editor only, as at a terminal. The page side of the
// bridge is web/simeq-page.js.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string_view>

#include "runtime/console.h"
#include "runtime/terminal_keys.h"

namespace simeq {

// How much work the program may do before the browser runs its events (keys
// among them): short enough that Ctrl-C is seen at once and the page never
// freezes, long enough that the yields cost nothing that shows.
inline constexpr double kWebYieldAfterMs = 20;

// The keys of the page, as bytes. The page never ends its input: there is no
// end of input, only Ctrl-Z.
class WebByteSource final : public ByteSource {
 public:
  // `screen` is flushed before the browser gets control, so that the page
  // shows what was written so far.
  explicit WebByteSource(Console& screen) : screen_(screen) {}
  // A wait of 0 looks only at the bytes already given, but lets the browser
  // run its events first when the program has worked for a while.
  int next_byte(int wait_ms) override;
  // The browser has just run its events.
  void yielded();

 private:
  // Takes what the page holds; false when it holds nothing.
  bool take_from_page();
  // Hands control to the browser for at most `wait_ms` (0: only to run what
  // is due), or until keys come.
  void wait_for_page(int wait_ms);

  Console& screen_;
  std::array<unsigned char, 4096> buf_{};
  std::size_t pos_ = 0;
  std::size_t len_ = 0;
  double last_yield_ms_ = 0;
};

class WebConsole final : public Console {
 public:
  // Switches the terminal's bracketed paste on, as a Unix terminal's raw mode does.
  WebConsole();
  // Writes out what is buffered and switches bracketed paste off.
  ~WebConsole() override;
  WebConsole(const WebConsole&) = delete;
  WebConsole& operator=(const WebConsole&) = delete;

  void write_byte(unsigned char c) override {
    if (out_len_ == out_.size()) flush();
    out_[out_len_++] = c;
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
  // Hands the buffer to the terminal; waits while the terminal is far behind.
  void flush() override;
  // Control characters other than Tab, CR and LF are shown as ^ and a letter.
  void show_typed(unsigned char c) override;
  void show_rubout(unsigned char removed) override;

 private:
  WebByteSource bytes_;
  ConsoleKeys keys_;
  std::array<unsigned char, 8192> out_{};
  std::size_t out_len_ = 0;
};

}  // namespace simeq
