// Raw mode for the whole run, and the terminal's own settings given back on
// every way out: the end of the run (normal or after a fault report), exit(),
// SIGTERM, SIGHUP and SIGQUIT, and the crash signals. A signal restores the
// settings and then ends the program with that signal as usual, so the parent
// sees the conventional status.
#pragma once

#include <termios.h>

namespace simeq {

// The settings of raw mode, derived from the terminal's own settings.
termios raw_settings(const termios& original);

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

 private:
  bool entered_ = false;
};

}  // namespace simeq
