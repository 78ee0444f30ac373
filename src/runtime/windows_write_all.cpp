// The write loop on Windows: WriteFile on the descriptor's handle, which is
// a console, a pipe or a file. Bytes go out unchanged whatever the C
// runtime's text mode of the descriptor.
#include <io.h>
#include <windows.h>

#include <algorithm>
#include <cerrno>

#include "runtime/output_buffer.h"

namespace simeq {

namespace {

// Older consoles refuse a single write much above 64 KiB.
constexpr std::size_t kMaxWrite = 32768;
// A pipe in no-wait mode that is full takes nothing; look again this soon.
constexpr DWORD kFullPipeWaitMs = 1;

// The errno value of a failed WriteFile, so that the message names the cause
// in the same words as on a POSIX system.
int errno_of(DWORD error) {
  switch (error) {
    case ERROR_BROKEN_PIPE:
    case ERROR_NO_DATA:             // the reading end is being closed
    case ERROR_PIPE_NOT_CONNECTED:  // and has been
      return EPIPE;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      return ENOSPC;
    case ERROR_INVALID_HANDLE:
      return EBADF;
    default:
      return EIO;
  }
}

}  // namespace

int write_all(int fd, const void* data, std::size_t size) {
  const auto handle = reinterpret_cast<HANDLE>(::_get_osfhandle(fd));
  if (handle == INVALID_HANDLE_VALUE) return EBADF;
  const auto* bytes = static_cast<const unsigned char*>(data);
  while (size > 0) {
    DWORD written = 0;
    const auto chunk = static_cast<DWORD>(std::min(size, kMaxWrite));
    if (!::WriteFile(handle, bytes, chunk, &written, nullptr)) return errno_of(::GetLastError());
    if (written == 0) {
      ::Sleep(kFullPipeWaitMs);
      continue;
    }
    bytes += written;
    size -= written;
  }
  return 0;
}

}  // namespace simeq
