#include "pty_session.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utmp.h>

#include <cerrno>
#include <csignal>
#include <stdexcept>

namespace simeq::testing {

namespace {

using Clock = std::chrono::steady_clock;

int ms_left(Clock::time_point deadline) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
  return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

void close_on_exec(int fd) {
  ::fcntl(fd, F_SETFD, FD_CLOEXEC);
}

}  // namespace

PtySession::PtySession(const std::vector<std::string>& argv) {
  winsize size{};
  size.ws_row = 24;
  size.ws_col = 80;
  if (::openpty(&master_, &slave_, nullptr, nullptr, &size) != 0) {
    throw std::runtime_error("openpty failed");
  }
  close_on_exec(master_);
  close_on_exec(slave_);
  termios t{};
  ::tcgetattr(slave_, &t);
  t.c_iflag |= IXANY;
  t.c_cc[VERASE] = 8;
  ::tcsetattr(slave_, TCSANOW, &t);
  ::tcgetattr(slave_, &before_);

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
    for (int sig : {SIGPIPE, SIGINT, SIGQUIT, SIGTERM, SIGHUP}) std::signal(sig, SIG_DFL);
    const rlimit no_core{0, 0};  // tests end programs by SIGQUIT and SIGABRT
    ::setrlimit(RLIMIT_CORE, &no_core);
    ::execv(args[0], args.data());
    ::_exit(127);
  }
}

PtySession::~PtySession() {
  if (pid_ > 0 && !status_) {
    ::kill(pid_, SIGKILL);
    int status = 0;
    ::waitpid(pid_, &status, 0);
  }
  ::close(master_);
  ::close(slave_);
}

void PtySession::type(std::string_view keys) {
  while (!keys.empty()) {
    const ssize_t n = ::write(master_, keys.data(), keys.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) throw std::runtime_error("cannot type into the terminal");
    keys.remove_prefix(static_cast<std::size_t>(n));
  }
}

bool PtySession::read_screen(int wait_ms) {
  pollfd p{master_, POLLIN, 0};
  if (::poll(&p, 1, wait_ms) <= 0 || (p.revents & POLLIN) == 0) return false;
  char buf[4096];
  const ssize_t n = ::read(master_, buf, sizeof buf);
  if (n <= 0) return false;
  screen_.append(buf, static_cast<std::size_t>(n));
  return true;
}

bool PtySession::expect(std::string_view text, std::chrono::milliseconds deadline) {
  const Clock::time_point end = Clock::now() + deadline;
  for (;;) {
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
  const std::size_t had = screen_.size();
  const Clock::time_point end = Clock::now() + period;
  while (ms_left(end) > 0) read_screen(ms_left(end));
  return screen_.size() > had;
}

std::optional<int> PtySession::wait_exit(std::chrono::milliseconds deadline) {
  const Clock::time_point end = Clock::now() + deadline;
  while (!status_) {
    int status = 0;
    const pid_t done = ::waitpid(pid_, &status, WNOHANG);
    if (done == pid_) {
      status_ = status;
      break;
    }
    if (ms_left(end) == 0) return std::nullopt;
    read_screen(10);
  }
  // What the program wrote before it ended is still in the terminal.
  while (read_screen(0)) {
  }
  return status_;
}

void PtySession::send_signal(int sig) {
  ::kill(pid_, sig);
}

termios PtySession::settings() const {
  termios t{};
  ::tcgetattr(slave_, &t);
  return t;
}

}  // namespace simeq::testing
