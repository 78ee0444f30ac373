// LiteralText: the text of a literal as written between its apostrophes,
// walked as the characters it places: '' is one apostrophe, && one ampersand,
// &c the control character of c. The format reader has checked it.
#pragma once

#include <cstddef>
#include <iterator>
#include <string_view>

namespace simeq {

constexpr char ascii_upper(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

// &c places c upper-cased with its bit of value 64 cleared: &G is 7, &[ 27.
constexpr char control_char(char c) {
  return static_cast<char>(static_cast<unsigned char>(ascii_upper(c)) & ~64u);
}

class LiteralText {
 public:
  class iterator {
   public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = char;
    using difference_type = std::ptrdiff_t;
    using pointer = void;
    using reference = char;

    iterator() = default;
    explicit constexpr iterator(const char* p) : p_(p) {}

    constexpr char operator*() const {
      if (p_[0] == '&') return p_[1] == '&' ? '&' : control_char(p_[1]);
      return p_[0];  // the first of '' too
    }
    constexpr iterator& operator++() {
      p_ += p_[0] == '\'' || p_[0] == '&' ? 2 : 1;
      return *this;
    }
    constexpr iterator operator++(int) {
      iterator before = *this;
      ++*this;
      return before;
    }
    friend constexpr bool operator==(const iterator&, const iterator&) = default;

   private:
    const char* p_ = nullptr;
  };

  constexpr LiteralText() = default;
  explicit constexpr LiteralText(std::string_view written)
      : written_(written), plain_(written.find_first_of("'&") == std::string_view::npos) {}

  constexpr iterator begin() const { return iterator(written_.data()); }
  constexpr iterator end() const { return iterator(written_.data() + written_.size()); }
  constexpr std::string_view written() const { return written_; }
  // Without '' or &: the characters placed are those written.
  constexpr bool plain() const { return plain_; }

  friend constexpr bool operator==(const LiteralText&, const LiteralText&) = default;

 private:
  std::string_view written_;
  bool plain_ = true;
};

}  // namespace simeq
