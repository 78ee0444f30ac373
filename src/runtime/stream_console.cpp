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

}  // namespace simeq
