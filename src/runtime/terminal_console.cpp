#include "runtime/terminal_console.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>

#include "runtime/caret_form.h"

namespace simeq {

int FdByteSource::next_byte(int wait_ms) {
  if (pos_ < len_) return buf_[pos_++];
  if (at_end_) return kEndOfInput;
  using Clock = std::chrono::steady_clock;
  const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(wait_ms);
  for (;;) {
    if (before_wait_) before_wait_();
    int timeout = wait_ms;
    if (wait_ms > 0) {
      const auto left =
          std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
      timeout = static_cast<int>(std::max<decltype(left)>(left, 0));
    }
    pollfd p{fd_, POLLIN, 0};
    const int ready = ::poll(&p, 1, timeout);
    if (ready < 0 && errno == EINTR) continue;
    if (ready == 0) return kNoByte;
    // A hang-up or error with no data left, or a poll that cannot be made,
    // must not become an endless "no key yet".
    if (ready < 0 || (p.revents & POLLIN) == 0) break;
    ssize_t n;
    do {
      n = ::read(fd_, buf_.data(), buf_.size());
    } while (n < 0 && errno == EINTR);
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) continue;
    if (n <= 0) break;  // 0 bytes, or EIO after a hang-up
    pos_ = 0;
    len_ = static_cast<std::size_t>(n);
    return buf_[pos_++];
  }
  at_end_ = true;
  return kEndOfInput;
}

TerminalConsole::TerminalConsole(int in_fd, int out_fd, int escape_wait_ms)
    : bytes_(in_fd, [this] { raw_.resume(); }),
      decoder_(bytes_, escape_wait_ms),
      out_(
          out_fd, [this] { raw_.leave(); }, [this] { raw_.resume(); }) {}

std::unique_ptr<TerminalConsole> TerminalConsole::open(int in_fd, int out_fd, int escape_wait_ms) {
  std::unique_ptr<TerminalConsole> con(new TerminalConsole(in_fd, out_fd, escape_wait_ms));
  if (!con->raw_.enter(in_fd)) return nullptr;
  return con;
}

TerminalConsole::~TerminalConsole() {
  flush();
}

void TerminalConsole::flush() {
  out_.flush();
}

std::optional<unsigned char> TerminalConsole::read_key_now() {
  if (pasted_ahead_) return std::nullopt;
  const std::optional<unsigned char> k = decoder_.next_key(0);
  if (k && decoder_.last_key_pasted()) {
    pasted_ahead_ = k;
    return std::nullopt;
  }
  return k;
}

unsigned char TerminalConsole::read_key() {
  flush();
  if (pasted_ahead_) {
    const unsigned char k = *pasted_ahead_;
    pasted_ahead_.reset();
    return k;
  }
  // Waiting for ever always yields a key (Ctrl-Z at the end of input).
  return decoder_.next_key(-1).value_or(key::kCtrlZ);
}

std::optional<unsigned char> TerminalConsole::read_pause_key() {
  flush();
  if (pasted_ahead_) return std::nullopt;
  const unsigned char k = decoder_.next_key(-1).value_or(key::kCtrlZ);
  if (!decoder_.last_key_pasted()) return k;
  pasted_ahead_ = k;
  return std::nullopt;
}

void TerminalConsole::show_typed(unsigned char c) {
  show_in_caret_form(*this, c);
}

void TerminalConsole::show_rubout(unsigned char removed) {
  rub_out_in_caret_form(*this, removed);
}

}  // namespace simeq
