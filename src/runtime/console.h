// The console character layer: every character the program shows and every
// key it reads passes through one Console. Implementations supply the device
// (a pipe, a raw terminal, or scripted keys in tests); the pending-key rule and
// the line-end rules of the operations below are common to all of them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace simeq {

class OutputBuffer;

namespace key {
constexpr unsigned char kCtrlC = 3;
constexpr unsigned char kBackspace = 8;
constexpr unsigned char kTab = 9;
constexpr unsigned char kLineFeed = 10;
constexpr unsigned char kEnter = 13;
constexpr unsigned char kCtrlS = 19;
constexpr unsigned char kCtrlZ = 26;
constexpr unsigned char kEscape = 27;
constexpr unsigned char kDelete = 127;

// The cursor and function keys arrive as the second byte of the keyboard's
// two-byte codes, on every platform.
constexpr unsigned char kF1 = 59;  // F1 to F10 are 59 to 68
constexpr unsigned char kF10 = 68;
constexpr unsigned char kHome = 71;
constexpr unsigned char kUp = 72;
constexpr unsigned char kPageUp = 73;
constexpr unsigned char kLeft = 75;
constexpr unsigned char kRight = 77;
constexpr unsigned char kEnd = 79;
constexpr unsigned char kDown = 80;
constexpr unsigned char kPageDown = 81;
constexpr unsigned char kInsert = 82;
}  // namespace key

class Console {
 public:
  Console() = default;
  Console(const Console&) = delete;
  Console& operator=(const Console&) = delete;
  virtual ~Console() = default;

  // Device hooks.
  // Writes one byte unchanged (may buffer).
  virtual void write_byte(unsigned char c) = 0;
  // Writes bytes unchanged, as write_byte does one by one; a device with a
  // buffer takes them in one copy.
  virtual void write_text(std::string_view text);
  // Takes a key if one is available, without waiting.
  virtual std::optional<unsigned char> read_key_now() = 0;
  // Waits for a key, first making all output visible when it has to wait.
  // At end of input this returns Ctrl-Z, for ever.
  virtual unsigned char read_key() = 0;
  // Waits for the key that ends a pause (Ctrl-S) and takes it, as read_key
  // does. A device that marks pasted text ends the pause when a paste comes
  // instead and takes none of it: then none, and the pasted keys stay for
  // the line editor.
  virtual std::optional<unsigned char> read_pause_key() { return read_key(); }
  // Takes up to `room` keys into `keys`, as many as read_key would return
  // one after another without waiting, and stops before any that is not a
  // plain character (32 to 126). Returns how many it took. The line editor
  // takes typed text this way, a run at a time; a device that does not
  // offer it takes none, and the editor reads key by key.
  virtual std::size_t read_plain_keys(char* keys, std::size_t room);
  // A whole line in one step, where the device has it at hand: fewer than
  // `room` plain keys and the Enter that read_key would give right behind
  // them, none of them needing a wait. Takes them into `keys` (and writes
  // nothing else there, so that what lies behind them stays), shows them
  // as the line editor would echo them (the keys as themselves, then CR LF)
  // and returns how many keys. Otherwise takes and shows nothing and
  // returns `room`, and the editor reads key by key; a device that does not
  // offer it always does so. (A count, not an optional: an optional made
  // in memory and returned in registers is stored and loaded back in
  // pieces, which stalls the load.)
  virtual std::size_t take_plain_line(char* keys, std::size_t room);
  // Makes everything written so far visible.
  virtual void flush() {}
  // How a typed character that the line editor stores is shown; a terminal
  // may show control characters in caret form. A plain character (32 to
  // 126) is shown as itself, written as write_byte writes it, so that a run
  // of them can be echoed with write_text.
  virtual void show_typed(unsigned char c) { write_byte(c); }
  // How the removal of a stored character is shown.
  virtual void show_rubout(unsigned char removed);

  // The buffer that write_byte and write_text fill, where the device has one
  // and a record may be built straight in its free room (OutputBuffer::room),
  // or null: records are then built apart and sent with write_text.
  [[nodiscard]] OutputBuffer* record_buffer() const { return record_buffer_; }

  // Whether read_key_now can ever find a key; a pipe never has one waiting,
  // and the checks between list entries then leave it alone.
  [[nodiscard]] bool keys_can_wait() const { return keys_can_wait_; }

  // The key taken by console_key_waiting and not yet read.
  std::optional<unsigned char> pending;

 protected:
  explicit Console(bool keys_can_wait, OutputBuffer* record_buffer = nullptr)
      : record_buffer_(record_buffer), keys_can_wait_(keys_can_wait) {}

 private:
  OutputBuffer* record_buffer_ = nullptr;
  bool keys_can_wait_ = true;
};

// Writes one character unchanged.
void console_put(Console& con, unsigned char c);
// Writes the text; a CR at its very end is followed by an LF.
void console_put_text(Console& con, std::string_view text);
// Echoes one character as console_put does; a CR is followed by an LF.
void console_echo(Console& con, unsigned char c);
// Echoes a character that the line editor has just stored.
void console_echo_typed(Console& con, unsigned char c);
// Echoes the removal of the stored character `removed` (backspace, blank, backspace).
void console_echo_rubout(Console& con, unsigned char removed);
// Returns the pending key, or waits for one. Keys are not echoed.
unsigned char console_get_key(Console& con);
// Takes a waiting key into `pending` and says yes, or forgets `pending` and says no.
inline bool console_key_waiting(Console& con) {
  con.pending = con.read_key_now();
  return con.pending.has_value();
}

}  // namespace simeq
