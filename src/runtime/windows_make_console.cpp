// The console on Windows: a console window in raw mode, or a stream.
#include <fcntl.h>
#include <io.h>
#include <stdio.h>
#include <sys/stat.h>

#include "runtime/make_console.h"
#include "runtime/stream_console.h"
#include "runtime/windows_console.h"

namespace simeq {

void prepare_standard_streams() {
  // Text mode would add a CR before every LF written and take CRs out of the
  // input: the screen bytes already end their lines with CR LF, and the
  // stream console reads line ends itself. A broken pipe is a failed write
  // here anyway.
  ::_setmode(::_fileno(stdin), _O_BINARY);
  ::_setmode(::_fileno(stdout), _O_BINARY);
}

int open_input_file(const char* name) {
  // Binary, as standard input is made; not inherited by other programs. The
  // check is made on the descriptor itself.
  const int fd = ::_open(name, _O_RDONLY | _O_BINARY | _O_NOINHERIT);
  if (fd < 0) return -1;
  struct _stat64 st {};
  if (::_fstat64(fd, &st) != 0 || (st.st_mode & _S_IFMT) != _S_IFREG) {
    ::_close(fd);
    return -1;
  }
  return fd;
}

std::unique_ptr<Console> make_console(int in_fd, int out_fd) {
  if (auto console = WindowsConsole::open(in_fd, out_fd)) return console;
  return std::make_unique<StreamConsole>(in_fd, out_fd);
}

}  // namespace simeq
