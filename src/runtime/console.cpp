#include "runtime/console.h"

namespace simeq {

void Console::show_rubout(unsigned char) {
  write_byte(key::kBackspace);
  write_byte(' ');
  // The blank moved the cursor on, so it steps back again.
  write_byte(key::kBackspace);
}

void Console::write_text(std::string_view text) {
  for (char c : text) write_byte(static_cast<unsigned char>(c));
}

std::size_t Console::read_plain_keys(char*, std::size_t) {
  return 0;
}

std::size_t Console::take_plain_line(char*, std::size_t room) {
  return room;
}

void console_put(Console& con, unsigned char c) {
  con.write_byte(c);
}

void console_put_text(Console& con, std::string_view text) {
  con.write_text(text);
  // An inner CR gets no LF: A CR B CR goes out as A CR B CR LF.
  if (!text.empty() && text.back() == '\r') con.write_byte('\n');
}

void console_echo(Console& con, unsigned char c) {
  con.write_byte(c);
  if (c == key::kEnter) con.write_byte(key::kLineFeed);
}

void console_echo_typed(Console& con, unsigned char c) {
  con.show_typed(c);
}

void console_echo_rubout(Console& con, unsigned char removed) {
  con.show_rubout(removed);
}

unsigned char console_get_key(Console& con) {
  if (con.pending) {
    const unsigned char k = *con.pending;
    // Emptied once copied, so the held key is returned once and the next call reads the device.
    con.pending.reset();
    return k;
  }
  return con.read_key();
}

}  // namespace simeq
