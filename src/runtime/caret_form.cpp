#include "runtime/caret_form.h"

namespace simeq {

namespace {

// Tab, CR and LF are shown as they are.
bool shown_in_caret_form(unsigned char c) {
  return c >= 1 && c <= 31 && c != key::kTab && c != key::kLineFeed && c != key::kEnter;
}

// The letter of the caret form: ^C for 3, ^[ for 27.
constexpr unsigned char kCaret = '^';
constexpr unsigned char kCaretBase = '@';

}  // namespace

void show_in_caret_form(Console& con, unsigned char c) {
  if (!shown_in_caret_form(c)) {
    con.write_byte(c);
    return;
  }
  con.write_byte(kCaret);
  con.write_byte(static_cast<unsigned char>(kCaretBase + c));
}

void rub_out_in_caret_form(Console& con, unsigned char removed) {
  if (!shown_in_caret_form(removed)) {
    con.Console::show_rubout(removed);
    return;
  }
  for (unsigned char c : {key::kBackspace, key::kBackspace, static_cast<unsigned char>(' '),
                          static_cast<unsigned char>(' '), key::kBackspace, key::kBackspace}) {
    con.write_byte(c);
  }
}

}  // namespace simeq
