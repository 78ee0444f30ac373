// The console when standard input is a pipe or a file: each byte is a key, a
// line end (LF, CR or CR LF) is one Enter, and end of input is Ctrl-Z for
// ever after a last unfinished line has been completed. Output goes to a file
// descriptor unchanged, buffered.
#pragma once

#include <cstddef>
#include <memory>

#include "runtime/console.h"
#include "runtime/output_buffer.h"

namespace simeq {

class StreamConsole : public Console {
 public:
  StreamConsole(int in_fd, int out_fd) : Console(false, &out_), in_fd_(in_fd), out_(out_fd) {}
  ~StreamConsole() override;

  void write_byte(unsigned char c) override { out_.put(c); }
  void write_text(std::string_view text) override { out_.put(text); }
  // A pipe never has a key "waiting": the abort check must not eat input that
  // a later line needs.
  std::optional<unsigned char> read_key_now() override { return std::nullopt; }
  unsigned char read_key() override;
  // The plain bytes already read in, without reading more.
  std::size_t read_plain_keys(char* keys, std::size_t room) override;
  // A line already read in, echoed straight from the input into the output.
  std::size_t take_plain_line(char* keys, std::size_t room) override;
  void flush() override { out_.flush(); }

 private:
  // Next raw byte of input, or -1 at end of input (or on a read error).
  int next_byte();

  int in_fd_;
  // A read takes as much as a pipe holds; the space is not filled before use.
  static constexpr std::size_t kInputSize = std::size_t{1} << 16;
  std::unique_ptr<unsigned char[]> in_buf_{new unsigned char[kInputSize]};
  std::size_t in_pos_ = 0;
  std::size_t in_len_ = 0;
  bool at_end_ = false;
  bool skip_lf_ = false;         // the LF of a CR LF pair
  bool line_has_bytes_ = false;  // a byte came since the last line end
  OutputBuffer out_;
};

}  // namespace simeq
