#include "runtime/output_buffer.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "runtime/fault_report.h"

namespace simeq {

namespace {

// Waits until `fd` takes more output. False when the wait itself fails; a
// hang-up or error shows in the write that follows.
bool wait_writable(int fd) {
  pollfd p{fd, POLLOUT, 0};
  for (;;) {
    if (::poll(&p, 1, -1) >= 0) return true;
    if (errno != EINTR) return false;
  }
}

}  // namespace

int write_all(int fd, const void* data, std::size_t size) {
  const auto* bytes = static_cast<const unsigned char*>(data);
  while (size > 0) {
    const ssize_t n = ::write(fd, bytes, size);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      if (wait_writable(fd)) continue;
      return errno;
    }
    if (n <= 0) return n < 0 ? errno : EIO;
    bytes += n;
    size -= static_cast<std::size_t>(n);
  }
  return 0;
}

void exit_unwritable(int err) {
  std::fprintf(stderr, "simeq: cannot write standard output: %s\n", std::strerror(err));
  std::_Exit(kFaultExitStatus);
}

void write_all_or_exit(int fd, std::string_view text) {
  if (const int err = write_all(fd, text.data(), text.size())) exit_unwritable(err);
}

void OutputBuffer::put(std::string_view text) {
  while (!text.empty()) {
    if (len_ == buf_.size()) flush();
    const std::size_t n = std::min(text.size(), buf_.size() - len_);
    std::memcpy(buf_.data() + len_, text.data(), n);
    len_ += n;
    text.remove_prefix(n);
  }
}

void OutputBuffer::flush() {
  if (len_ == 0) return;
  const std::size_t n = len_;
  len_ = 0;
  if (const int err = write_all(fd_, buf_.data(), n)) {
    if (before_exit_) before_exit_();
    exit_unwritable(err);
  }
}

}  // namespace simeq
