#include "runtime/stream_console.h"

#include <algorithm>
#include <cstring>

#include "runtime/plain_keys.h"
#include "runtime/read_some.h"

namespace simeq {

StreamConsole::~StreamConsole() {
  flush();
}

int StreamConsole::next_byte() {
  if (in_pos_ == in_len_) {
    if (at_end_) return -1;
    // Only a read that may block needs the screen up to date; flushing per
    // key would cost one write per typed byte.
    flush();
    const long n = read_some(in_fd_, in_buf_.get(), kInputSize);
    if (n <= 0) {
      at_end_ = true;
      return -1;
    }
    in_pos_ = 0;
    in_len_ = static_cast<std::size_t>(n);
  }
  return in_buf_[in_pos_++];
}

unsigned char StreamConsole::read_key() {
  for (;;) {
    const int b = next_byte();
    if (b < 0) {
      if (line_has_bytes_) {
        line_has_bytes_ = false;
        return key::kEnter;
      }
      return key::kCtrlZ;
    }
    if (skip_lf_) {
      skip_lf_ = false;
      if (b == '\n') continue;
    }
    if (b == '\r' || b == '\n') {
      skip_lf_ = b == '\r';
      line_has_bytes_ = false;
      return key::kEnter;
    }
    line_has_bytes_ = true;
    return static_cast<unsigned char>(b);
  }
}

// As read_key would give them one by one: a plain byte is no line end, so
// it completes no CR LF pair and marks the line as begun.
std::size_t StreamConsole::read_plain_keys(char* keys, std::size_t room) {
  const std::size_t n = plain_run(in_buf_.get() + in_pos_, std::min(room, in_len_ - in_pos_));
  if (n > 0) {
    std::memcpy(keys, in_buf_.get() + in_pos_, n);
    in_pos_ += n;
    skip_lf_ = false;
    line_has_bytes_ = true;
  }
  return n;
}

// As read_plain_keys and then read_key would take the line: the LF of a CR
// LF pair before it is passed over, and its own line end leaves the line not
// begun, expecting the LF of its own pair after a CR. The echo goes where
// write_text would put it, and only where it fits, so that the output is
// written out where it would have been.
std::size_t StreamConsole::take_plain_line(char* keys, std::size_t room) {
  const unsigned char* at = in_buf_.get() + in_pos_;
  const unsigned char* const end = in_buf_.get() + in_len_;
  if (skip_lf_ && at != end && *at == '\n') ++at;
  const std::size_t n = plain_run(at, std::min(room, static_cast<std::size_t>(end - at)));
  if (n == room || at + n == end || (at[n] != '\r' && at[n] != '\n')) return room;
  char* const echo = out_.room(n + 2);
  if (echo == nullptr) return room;
  std::memcpy(keys, at, n);
  std::memcpy(echo, at, n);
  echo[n] = '\r';
  echo[n + 1] = '\n';
  out_.commit(n + 2);
  skip_lf_ = at[n] == '\r';
  line_has_bytes_ = false;
  in_pos_ = static_cast<std::size_t>(at + n + 1 - in_buf_.get());
  return n;
}

}  // namespace simeq
