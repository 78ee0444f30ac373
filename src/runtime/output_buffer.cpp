/*
 * Collects output in memory and hands it to write_all when the buffer is full or flushed. When a
 * buffered write fails, the undo hook runs first, because exit_unwritable never returns.
 */
#include "runtime/output_buffer.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "runtime/fault_report.h"

namespace simeq {

void exit_unwritable(int err) {
  std::fprintf(stderr, "simeq: cannot write standard output: %s\n", std::strerror(err));
  std::_Exit(kFaultExitStatus);
}

void write_all_or_exit(int fd, std::string_view text) {
  if (const int err = write_all(fd, text.data(), text.size())) exit_unwritable(err);
}

void OutputBuffer::put_in_parts(std::string_view text) {
  // From an empty buffer, 2 * kSize + 7 bytes cause two flushes and leave 7 collected. A buffer
  // filled exactly waits for the next byte.
  while (!text.empty()) {
    if (len_ == kSize) flush();
    const std::size_t n = std::min(text.size(), kSize - len_);
    std::memcpy(buf_.get() + len_, text.data(), n);
    len_ += n;
    text.remove_prefix(n);
  }
}

void OutputBuffer::flush() {
  if (len_ == 0) return;
  if (before_write_) before_write_();
  const std::size_t n = len_;
  len_ = 0;
  if (const int err = write_all(fd_, buf_.get(), n)) {
    if (before_exit_) before_exit_();
    exit_unwritable(err);
  }
}

}  // namespace simeq
