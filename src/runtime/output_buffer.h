// The output side of a real console: bytes collected in one buffer and written
// out in as few calls as possible, a write loop that waits out EINTR and a
// descriptor left non-blocking, and the end of the run when output cannot be
// written at all.
#pragma once

#include <cstddef>
#include <cstring>
#include <functional>
#include <memory>
#include <string_view>
#include <utility>

namespace simeq {

class OutputBuffer {
 public:
  // Large, because a piped run's screen is megabytes and every write costs a
  // call into the system; the space is taken from the heap and touched only
  // as it fills, so a short run pays for little of it.
  static constexpr std::size_t kSize = std::size_t{1} << 18;

  // `before_exit` runs before the run ends on unwritable output: _Exit skips
  // every destructor, so whatever must be undone (a terminal's settings) is
  // undone there. `before_write` runs before every write, also when the
  // buffer is full.
  explicit OutputBuffer(int fd, std::function<void()> before_exit = {},
                        std::function<void()> before_write = {})
      : fd_(fd),
        before_exit_(std::move(before_exit)),
        before_write_(std::move(before_write)),
        buf_(new unsigned char[kSize]) {}
  OutputBuffer(const OutputBuffer&) = delete;
  OutputBuffer& operator=(const OutputBuffer&) = delete;

  void put(unsigned char c) {
    if (len_ == kSize) flush();
    buf_[len_++] = c;
  }
  // Inline while the text fits, as a record nearly always does. An empty
  // text (whose data may be null) is left to the loop, which copies nothing.
  void put(std::string_view text) {
    if (!text.empty() && text.size() <= kSize - len_) [[likely]] {
      std::memcpy(buf_.get() + len_, text.data(), text.size());
      len_ += text.size();
    } else {
      put_in_parts(text);
    }
  }
  // Free space for `size` bytes after those collected, or null when fewer
  // are left (nothing is written out to make room); commit(n) then takes the
  // first n bytes stored there as put would take them.
  char* room(std::size_t size) {
    return size <= kSize - len_ ? reinterpret_cast<char*>(buf_.get() + len_) : nullptr;
  }
  void commit(std::size_t n) { len_ += n; }
  // Writes out everything collected; ends the run when that cannot be done.
  void flush();

 private:
  int fd_;
  std::function<void()> before_exit_;
  std::function<void()> before_write_;
  std::unique_ptr<unsigned char[]> buf_;
  std::size_t len_ = 0;

  void put_in_parts(std::string_view text);
};

// Writes all of `data` to `fd`, waiting while a descriptor left non-blocking
// is full. Returns 0, or the error (an errno value) of the write that could
// not be done. Each platform has its own, in a file of its own.
int write_all(int fd, const void* data, std::size_t size);
// Ends the run at once when output cannot be written: kFaultExitStatus and
// one line on standard error naming `err`.
[[noreturn]] void exit_unwritable(int err);
// write_all, and exit_unwritable when it fails.
void write_all_or_exit(int fd, std::string_view text);

}  // namespace simeq
