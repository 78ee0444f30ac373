#include "runtime/terminal_raw_mode.h"

#include <poll.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string_view>

namespace simeq {

namespace {

// The signals whose default action ends the process (SIGKILL aside, which
// cannot be caught), besides the real-time ones: restore, then die by the
// same signal.
constexpr int kEndingSignals[] = {
    SIGHUP,    SIGINT,  SIGQUIT, SIGILL,  SIGTRAP, SIGABRT, SIGBUS,  SIGFPE,    SIGUSR1, SIGSEGV,
    SIGUSR2,   SIGPIPE, SIGALRM, SIGTERM, SIGXCPU, SIGXFSZ, SIGPROF, SIGVTALRM, SIGSYS,
#ifdef SIGSTKFLT
    SIGSTKFLT,
#endif
#ifdef SIGPOLL
    SIGPOLL,
#endif
#ifdef SIGPWR
    SIGPWR,
#endif
};
// Restore, then stop.
constexpr int kStopSignals[] = {SIGTSTP, SIGTTIN, SIGTTOU};

// A signal handler can reach only static storage, so the settings to give back
// live here rather than in the run context. Written before `active` is set and
// not changed while it is.
int saved_fd = -1;
termios saved_settings{};
termios raw_mode{};
// Terminal mode is on for the run.
volatile std::sig_atomic_t active = 0;
// The terminal may hold the raw settings: set before they are applied and
// cleared after they are taken back, so that no signal in between leaves
// the terminal raw. Set, it is the number of the application of raw mode
// that set it: one that fails clears it only if no handler has changed it
// since. Lock-free atomics are async-signal-safe.
std::atomic<unsigned> applied{0};
std::atomic<unsigned> applications{0};
// Raw mode put back after a stop, counted: the console then shows its line
// again.
std::atomic<unsigned> returns{0};
static_assert(std::atomic<unsigned>::is_always_lock_free);
// The cursor stands behind something on its line.
volatile std::sig_atomic_t mid_line = 0;
// The input read so far is inside a paste: 0 when not, else 1 and how much
// of the end marker has come.
volatile std::sig_atomic_t paste_state = 0;

// What the terminal puts around pasted text. The Escape is at the start
// only, so a byte that breaks a match starts a new one only if it is an
// Escape.
constexpr std::string_view kPasteStartMarker = "\x1b[200~";
constexpr std::string_view kPasteEndMarker = "\x1b[201~";

std::size_t next_match(std::string_view marker, std::size_t matched, unsigned char b) {
  if (b == static_cast<unsigned char>(marker[matched])) return matched + 1;
  return b == static_cast<unsigned char>(marker[0]) ? 1 : 0;
}

bool installed[NSIG] = {};
struct sigaction previous[NSIG] = {};
// Ours, for a stop handler to put back after the stop.
struct sigaction own[NSIG] = {};

// A crash through stack overflow has no stack left to run its handler on.
alignas(16) unsigned char alternate_stack[64 * 1024];
bool own_alternate_stack = false;

// Writes a mode switch to the terminal. Async-signal-safe; gives up after a
// short wait rather than hang a way out on a terminal nobody reads.
void write_switch(const char* text) {
  std::size_t left = std::strlen(text);
  for (int tries = 0; left > 0 && tries < 20;) {
    const ssize_t n = ::write(saved_fd, text, left);
    if (n > 0) {
      text += n;
      left -= static_cast<std::size_t>(n);
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      pollfd p{saved_fd, POLLOUT, 0};
      ::poll(&p, 1, 10);
      ++tries;
    } else {
      return;
    }
  }
}

long milliseconds_since(const timespec& start) {
  timespec now{};
  ::clock_gettime(CLOCK_MONOTONIC, &now);
  return (now.tv_sec - start.tv_sec) * 1000L + (now.tv_nsec - start.tv_nsec) / 1000000L;
}

// Reads the rest of a paste that the run cuts short and drops it, up to its
// end marker, while the terminal still sends it. Async-signal-safe: poll,
// read and clock_gettime only.
void drop_rest_of_paste() {
  if (paste_state == 0) return;
  std::size_t matched = static_cast<std::size_t>(paste_state - 1);
  timespec start{};
  ::clock_gettime(CLOCK_MONOTONIC, &start);
  while (matched < kPasteEndMarker.size()) {
    const long left = kPasteRestMaxMs - milliseconds_since(start);
    if (left <= 0) break;
    pollfd p{saved_fd, POLLIN, 0};
    const int ready =
        ::poll(&p, 1, static_cast<int>(left < kPasteRestSilenceMs ? left : kPasteRestSilenceMs));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0 || (p.revents & POLLIN) == 0) break;
    // The marker cannot end sooner than this, so nothing behind it is read:
    // keys typed after the paste stay for the shell.
    unsigned char bytes[kPasteEndMarker.size()];
    const ssize_t n = ::read(saved_fd, bytes, kPasteEndMarker.size() - matched);
    if (n < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)) continue;
    if (n <= 0) break;
    for (ssize_t i = 0; i < n; ++i) matched = next_match(kPasteEndMarker, matched, bytes[i]);
  }
  paste_state = 0;
}

// Async-signal-safe: write and tcsetattr only. TCSANOW: output already
// written has been through the line discipline, so nothing needs draining,
// and a terminal whose reader has stopped cannot hang the way out; keys typed
// ahead stay (TCSAFLUSH would drop them).
void put_back_settings() {
  if (!applied) return;
  write_switch(kPasteOff);
  ::tcsetattr(saved_fd, TCSANOW, &saved_settings);
  applied = 0;
}

// Async-signal-safe. False when the terminal refuses the settings; what a
// handler did to them while they were refused stands.
bool apply_raw_mode() {
  // From 1 on; raw mode is applied at the start and after a stop, so this
  // never comes round to 0.
  const unsigned ours = ++applications;
  applied = ours;
  if (::tcsetattr(saved_fd, TCSANOW, &raw_mode) != 0) {
    const int err = errno;
    unsigned expected = ours;
    applied.compare_exchange_strong(expected, 0);
    errno = err;
    return false;
  }
  write_switch(kPasteOn);
  return true;
}

// The end of the run, by any way out but a stop: the cursor at the start of
// a line, the rest of a paste gone, the settings back. Async-signal-safe.
void end_terminal_mode() {
  if (!applied) return;
  if (mid_line) write_switch("\r\n");
  mid_line = 0;
  drop_rest_of_paste();
  put_back_settings();
}

bool in_foreground() {
  return ::tcgetpgrp(saved_fd) == ::getpgrp();
}

// Whether the terminal still has the settings of raw mode: after a SIGCONT
// that followed no stop, or a stop that nobody restored behind, nothing has
// to come back. Async-signal-safe.
bool raw_mode_in_place() {
  termios now{};
  if (::tcgetattr(saved_fd, &now) != 0) return false;
  const auto cleared = [](tcflag_t now_flags, tcflag_t raw_flags, tcflag_t mask) {
    return (now_flags & mask) == (raw_flags & mask);
  };
  constexpr tcflag_t kInputFlags = IXON | ICRNL | INLCR | IGNCR | BRKINT | ISTRIP;
  constexpr tcflag_t kLocalFlags = ICANON | ECHO | ISIG | IEXTEN;
  return cleared(now.c_iflag, raw_mode.c_iflag, kInputFlags) &&
         cleared(now.c_oflag, raw_mode.c_oflag, OPOST) &&
         cleared(now.c_lflag, raw_mode.c_lflag, kLocalFlags) &&
         now.c_cc[VMIN] == raw_mode.c_cc[VMIN] && now.c_cc[VTIME] == raw_mode.c_cc[VTIME];
}

// Raw mode back after a stop, but only from the foreground: a background
// process that sets the terminal is stopped by SIGTTOU, and the terminal is
// someone else's until the program is brought to the foreground.
void reapply_if_foreground() {
  if (active && !applied && in_foreground()) apply_raw_mode();
}

sigset_t job_control_signals() {
  sigset_t set;
  sigemptyset(&set);
  for (int sig : kStopSignals) sigaddset(&set, sig);
  sigaddset(&set, SIGCONT);
  return set;
}

void restore_then_die(int sig) {
  end_terminal_mode();
  // SA_RESETHAND has put the default action back and SA_NODEFER leaves the
  // signal unblocked: this ends the program as the signal would have.
  std::raise(sig);
}

void restore_then_stop(int sig) {
  const int saved_errno = errno;
  // From the background (a read or a change of settings there) the terminal
  // is someone else's: it is left as it is.
  if (in_foreground()) {
    put_back_settings();
  } else {
    applied = 0;
  }
  // The stop itself is the default action, which must be in place and
  // unblocked, or nothing stops.
  struct sigaction default_action {};
  default_action.sa_handler = SIG_DFL;  // NOLINT
  sigemptyset(&default_action.sa_mask);
  ::sigaction(sig, &default_action, nullptr);
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, sig);
  ::sigprocmask(SIG_UNBLOCK, &only, nullptr);
  // Stops here until SIGCONT; an orphaned process group is not stopped and
  // goes straight on.
  ::kill(::getpid(), sig);
  ::sigprocmask(SIG_BLOCK, &only, nullptr);
  ::sigaction(sig, &own[sig], nullptr);
  reapply_if_foreground();
  errno = saved_errno;
}

// After any stop, SIGSTOP included, which no handler sees: while the program
// was stopped the shell may have put its own settings on the terminal. Raw
// mode (and bracketed paste with it) is put back only when it is gone.
void reapply_after_stop(int) {
  const int saved_errno = errno;
  if (active) {
    if (in_foreground()) {
      if ((!applied || !raw_mode_in_place()) && apply_raw_mode()) ++returns;
    } else {
      applied = 0;  // the next key read puts raw mode back, once in the foreground
    }
  }
  errno = saved_errno;
}

void restore_at_exit() {
  const sigset_t block = job_control_signals();
  sigset_t old;
  ::sigprocmask(SIG_BLOCK, &block, &old);
  end_terminal_mode();
  active = 0;
  ::sigprocmask(SIG_SETMASK, &old, nullptr);
}

void install(int sig, void (*handler)(int), int flags) {
  struct sigaction ours {};
  ours.sa_handler = handler;  // NOLINT
  // A restore made from the background must not stop the program halfway.
  ours.sa_mask = job_control_signals();
  sigdelset(&ours.sa_mask, sig);
  if (handler == restore_then_stop) sigdelset(&ours.sa_mask, SIGCONT);
  ours.sa_flags = flags | SA_ONSTACK;
  if (installed[sig] || ::sigaction(sig, nullptr, &previous[sig]) != 0) return;
  // A signal that is ignored (nohup) or handled by someone else (a
  // sanitizer) is left alone.
  const bool is_default =
      (previous[sig].sa_flags & SA_SIGINFO) == 0 && previous[sig].sa_handler == SIG_DFL;  // NOLINT
  if (!is_default) return;
  own[sig] = ours;
  installed[sig] = ::sigaction(sig, &own[sig], nullptr) == 0;
}

void install_alternate_stack() {
  stack_t current{};
  // One set up by someone else (a sanitizer) stays.
  if (::sigaltstack(nullptr, &current) != 0 || (current.ss_flags & SS_DISABLE) == 0) return;
  stack_t ours{};
  ours.ss_sp = alternate_stack;
  ours.ss_size = sizeof alternate_stack;
  own_alternate_stack = ::sigaltstack(&ours, nullptr) == 0;
}

void remove_alternate_stack() {
  if (!own_alternate_stack) return;
  stack_t off{};
  off.ss_flags = SS_DISABLE;
  ::sigaltstack(&off, nullptr);
  own_alternate_stack = false;
}

void install_handlers() {
  // SA_RESETHAND is the sign bit of sa_flags.
  constexpr int kOnce = static_cast<int>(SA_RESETHAND | SA_NODEFER);
  install_alternate_stack();
  for (int sig : kEndingSignals) install(sig, restore_then_die, kOnce);
  for (int sig = SIGRTMIN; sig <= SIGRTMAX; ++sig) install(sig, restore_then_die, kOnce);
  for (int sig : kStopSignals) install(sig, restore_then_stop, SA_RESTART);
  install(SIGCONT, reapply_after_stop, SA_RESTART);
}

void remove_handlers() {
  for (int sig = 1; sig < NSIG; ++sig) {
    if (installed[sig]) ::sigaction(sig, &previous[sig], nullptr);
    installed[sig] = false;
  }
  remove_alternate_stack();
}

}  // namespace

termios raw_settings(const termios& original) {
  termios raw = original;
  raw.c_iflag &= ~tcflag_t(IXON      // Ctrl-S and Ctrl-Q arrive as 19 and 17: no flow control
                           | ICRNL   // Enter arrives as 13, not turned into 10
                           | INLCR   // a typed 10 stays 10
                           | IGNCR   // a typed 13 is not thrown away
                           | BRKINT  // a break sends no SIGINT
                           | ISTRIP  // all eight bits reach the line editor, which keeps seven
  );
  raw.c_oflag &= ~tcflag_t(OPOST);   // output goes out unchanged: LF is not turned into CR LF
  raw.c_lflag &= ~tcflag_t(ICANON    // each key arrives at once, no line buffering or erasing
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
  raw_mode = raw_settings(original);
  mid_line = 0;
  paste_state = 0;
  in_paste_ = false;
  marker_matched_ = 0;
  returns_seen_ = returns;
  // Every way out is covered before the terminal is changed.
  install_handlers();
  active = 1;
  // TCSANOW: keys typed before start-up stay for the program. Started in the
  // background, the program is stopped here until it is brought forward.
  bool done;
  while (!(done = apply_raw_mode()) && errno == EINTR) {
    if (applied) break;  // the handlers of the return to the foreground did it
  }
  if (!done && !applied) {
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
  restore_at_exit();
  remove_handlers();
}

void RawMode::resume() {
  if (!entered_) return;
  while (active && !applied) {
    if (apply_raw_mode()) {
      ++returns;
      return;
    }
    if (errno != EINTR) return;
  }
}

bool RawMode::take_return() {
  const unsigned now = returns;
  const bool back = now != returns_seen_;
  returns_seen_ = now;
  return back;
}

void RawMode::set_mid_line(bool on) {
  mid_line = on ? 1 : 0;
}

void RawMode::note_input(const unsigned char* bytes, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) {
    const std::string_view marker = in_paste_ ? kPasteEndMarker : kPasteStartMarker;
    marker_matched_ = next_match(marker, marker_matched_, bytes[i]);
    if (marker_matched_ == marker.size()) {
      in_paste_ = !in_paste_;
      marker_matched_ = 0;
    }
  }
  // One store, so that a signal sees the state before these bytes or after
  // them, never half-way.
  paste_state = in_paste_ ? static_cast<std::sig_atomic_t>(1 + marker_matched_) : 0;
}

}  // namespace simeq
