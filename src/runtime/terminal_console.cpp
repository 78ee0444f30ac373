/*
 * Runs a console on a raw-mode terminal. Keys pass from the descriptor through the byte source to
 * the key decoder; output collects in a buffer that the blocking key reads flush first. One model
 * of the cursor's line follows what the program writes, and a second is copied from it as output
 * goes out. Hooks before a wait or a write bring raw mode back and, after a stop, redraw from the
 * second copy.
 */
#include "runtime/terminal_console.h"

#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>

#include "runtime/caret_form.h"

namespace simeq {

namespace {

constexpr std::size_t kTabWidth = 8;

// Whether `a` and `b` are the same terminal device.
bool same_terminal(int a, int b) {
  struct stat sa {};
  struct stat sb {};
  // The device number is compared, so descriptors opened separately on one terminal still match.
  return ::isatty(a) && ::isatty(b) && ::fstat(a, &sa) == 0 && ::fstat(b, &sb) == 0 &&
         sa.st_rdev == sb.st_rdev;
}

}  // namespace

void ScreenLine::put(unsigned char c) {
  switch (c) {
    case key::kLineFeed:
      // Only the cells are cleared: column_ stays, since a bare line feed does not return the
      // cursor.
      std::fill(cells_.begin(), cells_.begin() + length_, ' ');
      length_ = 0;
      return;
    case key::kEnter:
      column_ = 0;
      return;
    case key::kBackspace:
      if (column_ > 0) --column_;
      return;
    case key::kTab:
      // Column 3 goes to 8, and 8 to 16. Cells passed over keep their characters.
      column_ = std::min((column_ / kTabWidth + 1) * kTabWidth, kColumns);
      return;
    default:
      break;
  }
  if (c < ' ' || c == key::kDelete || column_ == kColumns) return;
  cells_[column_++] = c;
  length_ = std::max(length_, column_);
}

std::size_t ScreenLine::shown_end() const {
  std::size_t end = length_;
  while (end > 0 && cells_[end - 1] == ' ') --end;
  return end;
}

std::string ScreenLine::redrawn() const {
  // After "Q? 12", CR and "X", the column is 1 and the text ends at 5: five characters go out,
  // then four Backspaces.
  const std::size_t end = std::max(column_, shown_end());
  std::string text(cells_.begin(), cells_.begin() + end);
  text.append(end - column_, static_cast<char>(key::kBackspace));
  return text;
}

int FdByteSource::next_byte(int wait_ms) {
  if (pos_ < len_) return buf_[pos_++];
  if (at_end_) return kEndOfInput;
  using Clock = std::chrono::steady_clock;
  // Fixed once, so that retries use up one wait instead of starting it anew. A negative wait_ms
  // skips this and lets poll wait without limit; 0 only looks.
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
    // Goes round through the hook, not straight back to poll, because the signal may have been a
    // stop that cost the terminal its raw mode.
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
    if (after_read_) after_read_(buf_.data(), len_);
    return buf_[pos_++];
  }
  at_end_ = true;
  return kEndOfInput;
}

// The hooks capture `this`, so the object must stay at one address.
TerminalConsole::TerminalConsole(int in_fd, int out_fd, int escape_wait_ms)
    : out_fd_(out_fd),
      tracks_line_(same_terminal(in_fd, out_fd)),
      bytes_(
          in_fd, [this] { before_wait(); },
          [this](const unsigned char* bytes, std::size_t count) { raw_.note_input(bytes, count); }),
      keys_(bytes_, escape_wait_ms),
      out_(
          out_fd, [this] { raw_.leave(); }, [this] { before_write(); }) {}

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

void TerminalConsole::write_text(std::string_view text) {
  out_.put(text);
  if (!tracks_line_) return;
  for (char c : text) line_.put(static_cast<unsigned char>(c));
}

void TerminalConsole::before_wait() {
  raw_.resume();
  if (raw_.take_return()) show_line_again();
}

void TerminalConsole::before_write() {
  raw_.resume();
  if (raw_.take_return()) show_line_again();
  // What is written now is the last output before the next write: the line
  // of the screen once it is out.
  if (!tracks_line_) return;
  // Copied only after the redraw above, which needs the line as it stood before this write.
  shown_ = line_;
  raw_.set_mid_line(!shown_.empty());
}

void TerminalConsole::show_line_again() {
  if (!tracks_line_ || shown_.empty()) return;
  // Straight out, ahead of what the buffer holds: that comes after the line
  // on the screen.
  const std::string text = "\r\n" + shown_.redrawn();
  if (const int err = write_all(out_fd_, text.data(), text.size())) {
    raw_.leave();
    exit_unwritable(err);
  }
}

// No flush here: a mere check leaves output collected, while the two reads below must show a
// prompt before they wait.
std::optional<unsigned char> TerminalConsole::read_key_now() {
  return keys_.key_now();
}

unsigned char TerminalConsole::read_key() {
  flush();
  return keys_.key();
}

std::optional<unsigned char> TerminalConsole::read_pause_key() {
  flush();
  return keys_.pause_key();
}

void TerminalConsole::show_typed(unsigned char c) {
  show_in_caret_form(*this, c);
}

void TerminalConsole::show_rubout(unsigned char removed) {
  rub_out_in_caret_form(*this, removed);
}

}  // namespace simeq
