/*
 * Starts programs on a pseudo-terminal and talks to them through its master side, or runs them
 * once between two pipes. The constructor forks either the program itself or a small shell that
 * forks it in turn; that shell sends fixed-size reports one way and takes single command bytes the
 * other. Screen bytes collect in one growing string, and a mark in it moves past each text found.
 * The waits keep draining the master, because a program blocked on a full terminal would neither
 * stop nor end. Wait for a stop before telling the shell to continue the program.
 */
#include "pty_session.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utmp.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <fstream>
#include <stdexcept>
#include <thread>

namespace simeq::testing {

namespace {

using Clock = std::chrono::steady_clock;

// Clamped at 0 because poll() takes a negative timeout as "wait for ever".
int ms_left(Clock::time_point deadline) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
  return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

void close_on_exec(int fd) {
  ::fcntl(fd, F_SETFD, FD_CLOEXEC);
}

void set_nonblocking(int fd) {
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
}

// A started program gets default actions for every signal and no blocked
// signal, whatever the test runner had set.
void default_signals() {
  struct sigaction default_action {};
  default_action.sa_handler = SIG_DFL;
  sigemptyset(&default_action.sa_mask);
  // Ignored signals stay ignored across execv, so those set by run_shell and run_piped are undone
  // here. SIGKILL and SIGSTOP refuse the call, which does no harm.
  for (int sig = 1; sig < NSIG; ++sig) ::sigaction(sig, &default_action, nullptr);
  sigset_t none;
  sigemptyset(&none);
  ::sigprocmask(SIG_SETMASK, &none, nullptr);
  const rlimit no_core{0, 0};  // tests end programs by SIGQUIT, SIGABRT and more
  ::setrlimit(RLIMIT_CORE, &no_core);
}

// What the shell tells the test.
struct ShellReport {
  char kind;  // 'p': the program's pid, 's': stopped by a signal, 'x': ended with a wait status
  int value;
};

void report(int fd, char kind, int value) {
  const ShellReport r{kind, value};
  if (::write(fd, &r, sizeof r) != static_cast<ssize_t>(sizeof r)) ::_exit(125);
}

// The job-control shell: leads the session on the terminal (standard input),
// runs the program in the foreground in a process group of its own, takes the
// terminal back when the program stops and gives it over again on "fg".
[[noreturn]] void run_shell(char* const* argv, int commands, int reports, bool restores) {
  // Once the job owns the terminal the shell is a background group, and its own tcsetpgrp would
  // stop it with SIGTTOU.
  for (int sig : {SIGTSTP, SIGTTIN, SIGTTOU}) std::signal(sig, SIG_IGN);
  termios own{};
  ::tcgetattr(STDIN_FILENO, &own);
  // Parent and child both set the process group and hand over the terminal, so it is done
  // whichever of them runs first.
  const pid_t job = ::fork();
  if (job < 0) ::_exit(125);
  if (job == 0) {
    ::setpgid(0, 0);
    ::tcsetpgrp(STDIN_FILENO, ::getpid());
    // Comes after tcsetpgrp: until then the child, in a background group, still needs the ignored
    // SIGTTOU it inherited.
    default_signals();
    ::execv(argv[0], argv);
    ::_exit(127);
  }
  ::setpgid(job, job);
  ::tcsetpgrp(STDIN_FILENO, job);
  report(reports, 'p', job);
  for (;;) {
    int status = 0;
    if (::waitpid(job, &status, WUNTRACED) < 0) {
      if (errno == EINTR) continue;
      ::_exit(125);
    }
    ::tcsetpgrp(STDIN_FILENO, ::getpgrp());
    if (!WIFSTOPPED(status)) {
      report(reports, 'x', status);
      ::_exit(0);
    }
    // The terminal is back and its settings are restored before the stop is reported, so a test
    // that has seen 's' can compare settings at once.
    if (restores) ::tcsetattr(STDIN_FILENO, TCSADRAIN, &own);
    report(reports, 's', WSTOPSIG(status));
    char command = 0;
    if (::read(commands, &command, 1) != 1) {
      ::kill(-job, SIGKILL);
      ::_exit(125);
    }
    // The terminal changes hands before SIGCONT, so the program wakes up already in the
    // foreground. Any other command byte continues it in the background.
    if (command == 'f') ::tcsetpgrp(STDIN_FILENO, job);
    ::kill(-job, SIGCONT);
  }
}

}  // namespace

PtySession::PtySession(const std::vector<std::string>& argv, const PtyOptions& options)
    : options_(options) {
  winsize size{};
  size.ws_row = 24;
  size.ws_col = 80;
  if (::openpty(&master_, &slave_, nullptr, nullptr, &size) != 0) {
    throw std::runtime_error("openpty failed");
  }
  close_on_exec(master_);
  close_on_exec(slave_);
  // Only the master's description gets the flag; the program's side stays blocking unless the
  // options ask otherwise.
  set_nonblocking(master_);
  termios t{};
  ::tcgetattr(slave_, &t);
  t.c_iflag |= IXANY;
  t.c_cc[VERASE] = 8;
  ::tcsetattr(slave_, TCSANOW, &t);
  ::tcgetattr(slave_, &before_);

  int to_shell[2] = {-1, -1};
  int from_shell[2] = {-1, -1};
  if (options.job_control) {
    if (::pipe2(to_shell, O_CLOEXEC) != 0 || ::pipe2(from_shell, O_CLOEXEC) != 0) {
      throw std::runtime_error("pipe failed");
    }
  }

  // The pointers borrow from `argv`, which must name at least the program, by path: execv does not
  // search PATH.
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);

  pid_ = ::fork();
  if (pid_ < 0) throw std::runtime_error("fork failed");
  if (pid_ == 0) {
    // The terminal becomes the child's controlling terminal and its
    // standard input, output and error, as in a login session.
    const int slave = ::dup(slave_);
    if (slave < 0 || ::login_tty(slave) != 0) ::_exit(126);
    // Standard input, output and error share one description with `slave_`, so this one call
    // covers them all, in the test process too.
    if (options.nonblocking) set_nonblocking(STDIN_FILENO);
    if (options.job_control) {
      run_shell(args.data(), to_shell[0], from_shell[1], options.shell_restores_settings);
    }
    default_signals();
    ::execv(args[0], args.data());
    ::_exit(127);
  }
  // With the test's copy of the write end closed, `reports_` reads end of file once the shell is
  // gone, and shell_report returns none without waiting out its deadline.
  if (options.job_control) {
    ::close(to_shell[0]);
    ::close(from_shell[1]);
    commands_ = to_shell[1];
    reports_ = from_shell[0];
    const std::optional<int> job = shell_report('p', kDeadline);
    if (!job) throw std::runtime_error("the shell started no program");
    job_ = *job;
  }
}

PtySession::~PtySession() {
  if (pid_ > 0 && !reaped_) {
    // A known status means the program has ended and its pid may be in use again, so nothing is
    // killed and only the shell is left to reap.
    if (!status_) {
      if (job_ > 0) ::kill(job_, SIGKILL);
      ::kill(pid_, SIGKILL);
    }
    int status = 0;
    ::waitpid(pid_, &status, 0);
  }
  for (int fd : {master_, slave_, commands_, reports_}) {
    if (fd >= 0) ::close(fd);
  }
}

void PtySession::type(std::string_view keys) {
  const Clock::time_point end = Clock::now() + kDeadline;
  while (!keys.empty()) {
    pollfd p{master_, POLLOUT | POLLIN, 0};
    // The screen is read while the terminal takes no more keys: a program
    // that cannot write takes no keys either.
    if (::poll(&p, 1, ms_left(end)) <= 0) throw std::runtime_error("the terminal takes no keys");
    if ((p.revents & POLLOUT) == 0) {
      read_screen(0);
      continue;
    }
    // With a chunk of 4, ten keys go in as 4, 4 and 2. A short write drops only what was taken.
    const ssize_t n = ::write(master_, keys.data(), std::min(keys.size(), options_.chunk));
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (n <= 0) throw std::runtime_error("cannot type into the terminal");
    keys.remove_prefix(static_cast<std::size_t>(n));
    if (options_.pause.count() > 0) std::this_thread::sleep_for(options_.pause);
  }
}

bool PtySession::read_screen(int wait_ms) {
  pollfd p{master_, POLLIN, 0};
  if (::poll(&p, 1, wait_ms) <= 0 || (p.revents & POLLIN) == 0) return false;
  char buf[4096];
  const ssize_t n = ::read(master_, buf, std::min(sizeof buf, options_.chunk));
  if (n <= 0) return false;
  screen_.append(buf, static_cast<std::size_t>(n));
  if (options_.pause.count() > 0) std::this_thread::sleep_for(options_.pause);
  return true;
}

bool PtySession::expect(std::string_view text, std::chrono::milliseconds deadline) {
  const Clock::time_point end = Clock::now() + deadline;
  for (;;) {
    // Searches before looking at the clock, so text already read is found even with a zero
    // deadline. Searching again from `seen_` also finds text split between two reads. On "ab> cd",
    // "> " is found at 2 and `seen_` becomes 4.
    const std::size_t at = screen_.find(text, seen_);
    if (at != std::string::npos) {
      seen_ = at + text.size();
      return true;
    }
    const int left = ms_left(end);
    if (left == 0) return false;
    read_screen(left);
  }
}

bool PtySession::shows_more_within(std::chrono::milliseconds period) {
  // Output still waiting in the terminal at the call counts as new, since only bytes already in
  // `screen_` are in `had`.
  const std::size_t had = screen_.size();
  const Clock::time_point end = Clock::now() + period;
  while (ms_left(end) > 0) read_screen(ms_left(end));
  return screen_.size() > had;
}

std::optional<int> PtySession::shell_report(char kind, std::chrono::milliseconds deadline) {
  const Clock::time_point end = Clock::now() + deadline;
  for (;;) {
    pollfd p[2] = {{reports_, POLLIN, 0}, {master_, POLLIN, 0}};
    if (::poll(p, 2, ms_left(end)) <= 0) return std::nullopt;
    if (p[1].revents & POLLIN) read_screen(0);
    if ((p[0].revents & (POLLIN | POLLHUP)) == 0) continue;
    ShellReport r{};
    if (::read(reports_, &r, sizeof r) != static_cast<ssize_t>(sizeof r)) return std::nullopt;
    // The end is kept whatever kind was awaited, so a later wait_exit need not see the report
    // again. Other reports of the wrong kind are dropped: waiting for 'x' swallows an 's'.
    if (r.kind == 'x') status_ = r.value;
    if (r.kind == kind) return r.value;
    if (r.kind == 'x') return std::nullopt;
  }
}

// The shell reads commands only while the program is stopped; a byte sent earlier stays in the
// pipe and acts on the next stop.
void PtySession::tell_shell(char command) {
  if (::write(commands_, &command, 1) != 1) throw std::runtime_error("the shell is gone");
}

std::optional<int> PtySession::wait_stopped(std::chrono::milliseconds deadline) {
  return shell_report('s', deadline);
}

void PtySession::foreground() {
  tell_shell('f');
}

void PtySession::background() {
  tell_shell('b');
}

std::optional<int> PtySession::wait_exit(std::chrono::milliseconds deadline) {
  const Clock::time_point end = Clock::now() + deadline;
  // Under the shell the result is the program's status from the 'x' report; the loop below then
  // only reaps the shell. Either way it is a raw wait status: exit code 3 comes back as 768.
  if (job_ > 0 && !status_ && !shell_report('x', deadline)) return std::nullopt;
  for (;;) {
    int status = 0;
    if (::waitpid(pid_, &status, WNOHANG) == pid_) {
      if (job_ < 0) status_ = status;
      reaped_ = true;
      break;
    }
    if (ms_left(end) == 0) return std::nullopt;
    // Drains the screen and also paces the loop, at up to 10 ms a turn.
    read_screen(10);
  }
  // What the program wrote before it ended is still in the terminal.
  while (read_screen(0)) {
  }
  return status_;
}

void PtySession::send_signal(int sig) {
  ::kill(job_ > 0 ? job_ : pid_, sig);
}

std::optional<std::uint64_t> PtySession::blocked_signals() const {
  std::ifstream status("/proc/" + std::to_string(job_ > 0 ? job_ : pid_) + "/status");
  for (std::string line; std::getline(status, line);) {
    // The label is 7 characters and stoull skips the blank after it. A mask ending in 2 has bit 1
    // set: signal 2, SIGINT, is blocked.
    if (line.starts_with("SigBlk:")) return std::stoull(line.substr(7), nullptr, 16);
  }
  return std::nullopt;
}

std::string PtySession::unread_input() {
  // Out of line mode every key queued is there to read, a line end or not.
  const termios own = settings();
  termios any_key = own;
  any_key.c_lflag &= ~tcflag_t(ICANON | ECHO);
  // With both at 0 a read returns at once when the queue is empty, which ends the loop below.
  // TCSANOW matters as well: TCSAFLUSH would throw away the very keys wanted.
  any_key.c_cc[VMIN] = 0;
  any_key.c_cc[VTIME] = 0;
  ::tcsetattr(slave_, TCSANOW, &any_key);
  std::string keys;
  char buf[256];
  for (ssize_t n; (n = ::read(slave_, buf, sizeof buf)) > 0;)
    keys.append(buf, static_cast<std::size_t>(n));
  ::tcsetattr(slave_, TCSANOW, &own);
  return keys;
}

termios PtySession::settings() const {
  termios t{};
  ::tcgetattr(slave_, &t);
  return t;
}

PipedRun run_piped(const std::vector<std::string>& argv, std::string_view input,
                   const PipeOptions& options) {
  // A program that ends before it has read all its input must not end the test.
  std::signal(SIGPIPE, SIG_IGN);
  int in[2];
  int out[2];
  if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0) {
    throw std::runtime_error("pipe failed");
  }
  // Each end is a description of its own: the program's ends get the flag
  // asked for, the test's ends are always non-blocking.
  if (options.nonblocking_input) set_nonblocking(in[0]);
  if (options.nonblocking_output) set_nonblocking(out[1]);
  set_nonblocking(in[1]);
  set_nonblocking(out[0]);

  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  const pid_t pid = ::fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    // dup2 clears close-on-exec on the copies, while the original pipe ends close at execv. A
    // program still holding `in[1]` would never see its input end.
    if (::dup2(in[0], STDIN_FILENO) < 0 || ::dup2(out[1], STDOUT_FILENO) < 0) ::_exit(126);
    default_signals();
    ::execv(args[0], args.data());
    ::_exit(127);
  }
  ::close(in[0]);
  ::close(out[1]);

  PipedRun run;
  const Clock::time_point end = Clock::now() + kDeadline;
  int to_program = in[1];
  if (input.empty()) {
    ::close(to_program);
    to_program = -1;
  }
  // Both directions share one loop, so a program that fills its output before reading on cannot
  // deadlock with the test.
  for (;;) {
    pollfd p[2] = {{out[0], POLLIN, 0}, {to_program, POLLOUT, 0}};
    if (::poll(p, to_program >= 0 ? 2 : 1, ms_left(end)) <= 0) break;
    if (p[0].revents & (POLLIN | POLLHUP)) {
      char buf[1 << 16];
      const ssize_t n = ::read(out[0], buf, std::min(sizeof buf, options.chunk));
      if (n == 0) break;
      if (n > 0) {
        run.output.append(buf, static_cast<std::size_t>(n));
        std::this_thread::sleep_for(options.pause);
      }
    }
    if (to_program >= 0 && (p[1].revents & (POLLOUT | POLLERR))) {
      const ssize_t n = ::write(to_program, input.data(), std::min(input.size(), options.chunk));
      if (n > 0) {
        input.remove_prefix(static_cast<std::size_t>(n));
        std::this_thread::sleep_for(options.pause);
      }
      // A failed write such as EPIPE ends only the input; output is still read until end of file.
      if (input.empty() || (n < 0 && errno != EAGAIN && errno != EINTR)) {
        ::close(to_program);
        to_program = -1;
      }
    }
  }
  if (to_program >= 0) ::close(to_program);
  ::close(out[0]);
  // Waits on the same deadline as the transfer. A program killed here leaves `run.status` empty.
  for (;;) {
    int status = 0;
    if (::waitpid(pid, &status, WNOHANG) == pid) {
      run.status = status;
      break;
    }
    if (ms_left(end) == 0) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, &status, 0);
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return run;
}

}  // namespace simeq::testing
