#include "runtime/web_console.h"

#include <emscripten.h>

#include <algorithm>
#include <cstring>

#include "runtime/caret_form.h"

namespace simeq {

namespace {

// Bracketed paste on and off: the terminal marks pasted text while it is on.
constexpr std::string_view kPasteOn = "\x1b[?2004h";
constexpr std::string_view kPasteOff = "\x1b[?2004l";

// The page's side of the bridge (web/simeq-page.js gives each instance its own).
// clang-format off
EM_JS(int, simeq_page_take_keys, (unsigned char* buf, int room), {
  return Module.simeqPage.takeKeys(HEAPU8, buf, room);
});
EM_ASYNC_JS(void, simeq_page_wait, (int wait_ms), {
  await Module.simeqPage.waitForKeys(wait_ms);
});
// Whether the terminal is far behind with what it was given.
EM_JS(int, simeq_page_write, (const unsigned char* data, int size), {
  return Module.simeqPage.write(HEAPU8.slice(data, data + size)) ? 1 : 0;
});
EM_ASYNC_JS(void, simeq_page_wait_for_terminal, (), {
  await Module.simeqPage.waitForTerminal();
});
// clang-format on

}  // namespace

bool WebByteSource::take_from_page() {
  const int n = simeq_page_take_keys(buf_.data(), static_cast<int>(buf_.size()));
  pos_ = 0;
  len_ = static_cast<std::size_t>(std::max(n, 0));
  return len_ > 0;
}

void WebByteSource::wait_for_page(int wait_ms) {
  screen_.flush();
  simeq_page_wait(wait_ms);
  yielded();
}

void WebByteSource::yielded() {
  last_yield_ms_ = emscripten_get_now();
}

int WebByteSource::next_byte(int wait_ms) {
  if (pos_ < len_) return buf_[pos_++];
  if (wait_ms == 0) {
    // The key checks between list entries come here: the browser runs its
    // events now and then, so that a key pressed meanwhile is seen.
    if (emscripten_get_now() - last_yield_ms_ >= kWebYieldAfterMs) wait_for_page(0);
    return take_from_page() ? buf_[pos_++] : kNoByte;
  }
  if (take_from_page()) return buf_[pos_++];
  wait_for_page(wait_ms);
  return take_from_page() ? buf_[pos_++] : kNoByte;
}

WebConsole::WebConsole() : bytes_(*this), keys_(bytes_) {
  write_text(kPasteOn);
}

WebConsole::~WebConsole() {
  write_text(kPasteOff);
  flush();
}

void WebConsole::write_text(std::string_view text) {
  while (!text.empty()) {
    if (out_len_ == out_.size()) flush();
    const std::size_t n = std::min(text.size(), out_.size() - out_len_);
    std::memcpy(out_.data() + out_len_, text.data(), n);
    out_len_ += n;
    text.remove_prefix(n);
  }
}

void WebConsole::flush() {
  if (out_len_ == 0) return;
  const bool behind = simeq_page_write(out_.data(), static_cast<int>(out_len_)) != 0;
  out_len_ = 0;
  // As a terminal that cannot keep up blocks the writer: meanwhile the browser
  // runs its events, a Ctrl-C among them, and the page stays responsive.
  if (behind) {
    simeq_page_wait_for_terminal();
    bytes_.yielded();
  }
}

std::optional<unsigned char> WebConsole::read_key_now() {
  return keys_.key_now();
}

unsigned char WebConsole::read_key() {
  flush();
  return keys_.key();
}

std::optional<unsigned char> WebConsole::read_pause_key() {
  flush();
  return keys_.pause_key();
}

void WebConsole::show_typed(unsigned char c) {
  show_in_caret_form(*this, c);
}

void WebConsole::show_rubout(unsigned char removed) {
  rub_out_in_caret_form(*this, removed);
}

}  // namespace simeq
