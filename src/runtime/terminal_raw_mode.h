// Raw mode for the whole run, with the terminal's bracketed paste on, and the
// terminal's own settings given back on every way out: the end of the run
// (normal or after a fault report), exit(), every signal whose default action
// ends the process, and a crash (on an alternate signal stack, so that a stack
// overflow restores too). A signal restores the settings and then ends the
// program with that signal as usual, so the parent sees the conventional
// status. Job control is honoured: a stop signal restores the settings, then
// stops; after SIGCONT raw mode comes back before the program goes on.
#pragma once

#include <termios.h>

namespace simeq {

// The settings of raw mode, derived from the terminal's own settings.
termios raw_settings(const termios& original);

// Bracketed paste on and off (the terminal marks pasted text with these).
inline constexpr char kPasteOn[] = "\x1b[?2004h";
inline constexpr char kPasteOff[] = "\x1b[?2004l";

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

 private:
  bool entered_ = false;
};

}  // namespace simeq
