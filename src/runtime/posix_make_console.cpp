// The console on a POSIX system: a terminal in raw mode, or a stream.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>

#include "runtime/make_console.h"
#include "runtime/stream_console.h"
#include "runtime/terminal_console.h"

namespace simeq {

void prepare_standard_streams() {
  // A closed pipe must show up as a failed write, not kill the run silently.
  std::signal(SIGPIPE, SIG_IGN);
  // Nor must the file size limit (ulimit -f): the write fails with EFBIG and
  // the run ends as on a full disk.
  std::signal(SIGXFSZ, SIG_IGN);
}

int open_input_file(const char* name) {
  // The check is made on the descriptor itself, so the name cannot change
  // underneath it. O_NONBLOCK: the open of a FIFO nobody writes must not
  // hang the start-up; O_NOCTTY: a terminal device named here must not
  // become the controlling terminal.
  const int fd = ::open(name, O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) return -1;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return -1;
  }
  // A regular file never blocks; the flag is dropped all the same, so that
  // the input is read as standard input would be.
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return fd;
}

std::unique_ptr<Console> make_console(int in_fd, int out_fd) {
  if (::isatty(in_fd)) {
    if (auto terminal = TerminalConsole::open(in_fd, out_fd)) return terminal;
  }
  return std::make_unique<StreamConsole>(in_fd, out_fd);
}

}  // namespace simeq
