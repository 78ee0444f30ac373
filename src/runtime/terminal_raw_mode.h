// Raw mode for the whole run, with the terminal's bracketed paste on, and the
// terminal's own settings given back on every way out: the end of the run
// (normal or after a fault report), exit(), every signal whose default action
// ends the process, and a crash (on an alternate signal stack, so that a stack
// overflow restores too). A signal restores the settings and then ends the
// program with that signal as usual, so the parent sees the conventional
// status. Job control is honoured: a stop signal restores the settings, then
// stops; after SIGCONT raw mode comes back before the program goes on. A
// signal that ends the run leaves the cursor at the start of a line, and a
// run that ends half-way through a paste reads the rest of it and drops it,
// so that none of it reaches the shell as commands.
#pragma once

#include <termios.h>

#include <cstddef>

namespace simeq {

// The settings of raw mode, derived from the terminal's own settings.
termios raw_settings(const termios& original);

// Bracketed paste on and off (the terminal marks pasted text with these).
inline constexpr char kPasteOn[] = "\x1b[?2004h";
inline constexpr char kPasteOff[] = "\x1b[?2004l";

// The rest of a paste cut short by the end of the run is waited for until the
// terminal has sent nothing for this long, and no longer than the second
// bound in all: a terminal sends a paste in one go.
inline constexpr int kPasteRestSilenceMs = 150;
inline constexpr int kPasteRestMaxMs = 2000;

// Enter and leave are a symmetric pair: leave restores only what enter
// changed. Only one terminal is in raw mode at a time.
class RawMode {
 public:
  RawMode() = default;
  RawMode(const RawMode&) = delete;
  RawMode& operator=(const RawMode&) = delete;
  ~RawMode() { leave(); }

  // Puts terminal `fd` in raw mode. False, with nothing changed, when `fd` is
  // not a terminal or refuses the settings.
  bool enter(int fd);
  // Gives the terminal its own settings back (once; later calls do nothing).
  void leave();
  // After a stop that left the terminal with its own settings (the program
  // was continued in the background, say), puts raw mode back; otherwise does
  // nothing. Called before the terminal is asked for keys and before every
  // write to it, so that every byte goes out in raw mode: from the
  // background this stops the program until it is brought forward.
  void resume();
  // Whether raw mode has come back after a stop since the last call: the
  // terminal was someone else's meanwhile, and what it shows may have
  // changed.
  bool take_return();
  // Whether the cursor stands behind something on its line. A signal that
  // ends the run then starts a fresh line first, so that what the shell
  // says next has a line of its own. Only for output to this terminal.
  void set_mid_line(bool mid_line);
  // The bytes read from the terminal, as they come, so that the end of the
  // run knows whether it cuts a paste short.
  void note_input(const unsigned char* bytes, std::size_t count);

 private:
  bool entered_ = false;
  unsigned returns_seen_ = 0;
  // Where the input read so far stands: inside a paste or not, and how much
  // of the next marker has come.
  bool in_paste_ = false;
  std::size_t marker_matched_ = 0;
};

}  // namespace simeq
