// An in-memory console for tests: keys are scripted, output is captured.
// A key may be held back until a given number of bytes has been written, so
// that a key "pressed during output" reaches the abort check at a known place.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/console.h"

namespace simeq::test_support {

class MemoryConsole final : public Console {
 public:
  MemoryConsole() = default;
  // Every byte of `typed` is one key, available at once.
  explicit MemoryConsole(std::string_view typed) { type(typed); }

  void type(std::string_view typed);
  void type_key(unsigned char code, std::size_t after_output = 0);
  // Forgets the output and offers the same keys again from the first, so that
  // a benchmark can replay one script without growing it.
  void rewind() {
    next_ = 0;
    output_.clear();
  }

  void write_byte(unsigned char c) override { output_.push_back(static_cast<char>(c)); }
  void write_text(std::string_view text) override { output_.append(text); }
  std::optional<unsigned char> read_key_now() override;
  // Plain keys a run at a time, unless key_by_key() asked for one at a time
  // (so that tests can check that both ways give the same).
  std::size_t read_plain_keys(char* keys, std::size_t room) override;
  void key_by_key() { key_by_key_ = true; }
  // Past the script every key is Ctrl-Z, as at the end of piped input.
  unsigned char read_key() override;

  const std::string& output() const { return output_; }
  std::size_t keys_left() const { return codes_.size() - next_; }

 private:
  // Key k is codes_[k]; it becomes waiting once after_output_[k] bytes are
  // written. Kept apart so that a run of codes is read as plain bytes.
  std::string codes_;
  std::vector<std::size_t> after_output_;
  unsigned char code(std::size_t k) const { return static_cast<unsigned char>(codes_[k]); }

  std::size_t next_ = 0;
  std::string output_;
  bool key_by_key_ = false;
};

}  // namespace simeq::test_support
