#include "runtime/terminal_raw_mode.h"

#include <unistd.h>

#include <csignal>
#include <cstddef>
#include <cstdlib>
#include <iterator>

namespace simeq {

namespace {

// The ways out that end the program without unwinding: restore, then die by
// the same signal.
constexpr int kRestoreSignals[] = {SIGTERM, SIGHUP, SIGQUIT, SIGINT, SIGSEGV,
                                   SIGBUS,  SIGFPE, SIGILL,  SIGABRT};
constexpr std::size_t kSignalCount = std::size(kRestoreSignals);

// A signal handler can reach only static storage, so the settings to give back
// live here rather than in the run context. Written before `active` is set and
// not changed while it is.
int saved_fd = -1;
termios saved_settings{};
volatile std::sig_atomic_t active = 0;
bool installed[kSignalCount] = {};
struct sigaction previous[kSignalCount] = {};

// TCSANOW: output already written has been through the line discipline, so
// nothing needs draining, and a terminal whose reader has stopped cannot hang
// the way out; keys typed ahead stay (TCSAFLUSH would drop them).
void restore_terminal() {
  if (!active) return;
  ::tcsetattr(saved_fd, TCSANOW, &saved_settings);
  active = 0;  // only after the restore: a signal in between restores once more
}

// Async-signal-safe: tcsetattr and raise only.
void restore_then_die(int sig) {
  if (active) ::tcsetattr(saved_fd, TCSANOW, &saved_settings);
  // SA_RESETHAND has put the default action back and SA_NODEFER leaves the
  // signal unblocked: this ends the program as the signal would have.
  std::raise(sig);
}

void restore_at_exit() {
  restore_terminal();
}

void install_handlers() {
  struct sigaction ours {};
  ours.sa_handler = restore_then_die;
  sigemptyset(&ours.sa_mask);
  ours.sa_flags = SA_RESETHAND | SA_NODEFER;
  for (std::size_t i = 0; i < kSignalCount; ++i) {
    installed[i] = false;
    if (::sigaction(kRestoreSignals[i], nullptr, &previous[i]) != 0) continue;
    // A signal that is ignored (nohup) or handled by someone else (a
    // sanitizer) is left alone.
    const bool is_default =
        (previous[i].sa_flags & SA_SIGINFO) == 0 && previous[i].sa_handler == SIG_DFL;  // NOLINT
    if (!is_default) continue;
    installed[i] = ::sigaction(kRestoreSignals[i], &ours, nullptr) == 0;
  }
}

void remove_handlers() {
  for (std::size_t i = 0; i < kSignalCount; ++i) {
    if (installed[i]) ::sigaction(kRestoreSignals[i], &previous[i], nullptr);
    installed[i] = false;
  }
}

}  // namespace

termios raw_settings(const termios& original) {
  termios raw = original;
  raw.c_iflag &= ~(IXON      // Ctrl-S and Ctrl-Q arrive as 19 and 17: no flow control
                   | ICRNL   // Enter arrives as 13, not turned into 10
                   | INLCR   // a typed 10 stays 10
                   | IGNCR   // a typed 13 is not thrown away
                   | BRKINT  // a break sends no SIGINT
                   | ISTRIP  // all eight bits reach the line editor, which keeps seven
  );
  raw.c_oflag &= ~OPOST;     // output goes out unchanged: LF is not turned into CR LF
  raw.c_lflag &= ~(ICANON    // each key arrives at once, no line buffering or erasing
                   | ECHO    // the program echoes what it stores, its own way
                   | ISIG    // Ctrl-C, Ctrl-Z and Ctrl-\ arrive as 3, 26 and 28
                   | IEXTEN  // Ctrl-V and Ctrl-O arrive as 22 and 15
  );
  raw.c_cc[VMIN] = 1;  // a read returns as soon as one byte is there; poll does the waiting
  raw.c_cc[VTIME] = 0;
  return raw;
}

bool RawMode::enter(int fd) {
  if (entered_ || active) return false;
  termios original{};
  if (::tcgetattr(fd, &original) != 0) return false;
  saved_fd = fd;
  saved_settings = original;
  // Every way out is covered before the terminal is changed.
  install_handlers();
  active = 1;
  const termios raw = raw_settings(original);
  // TCSANOW: keys typed before start-up stay for the program.
  if (::tcsetattr(fd, TCSANOW, &raw) != 0) {
    active = 0;
    remove_handlers();
    return false;
  }
  static const bool exit_hook = std::atexit(restore_at_exit) == 0;
  (void)exit_hook;
  entered_ = true;
  return true;
}

void RawMode::leave() {
  if (!entered_) return;
  entered_ = false;
  restore_terminal();
  remove_handlers();
}

}  // namespace simeq
