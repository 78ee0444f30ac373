// Runs simeq on one transcript: the keys of NAME.keys go to its standard input
// through a pipe, and its standard output must equal the screen of NAME.screen
// byte for byte, with exit status 255 (every run ends with a fault report).
//
// The files are written so that a reader sees the session as a user would:
// - In both files "^" followed by a character c stands for the control code
//   c XOR 64 (^H backspace, ^[ escape, ^Z Ctrl-Z, ^M carriage return, ^? 127).
// - A .keys file is sent as it stands otherwise; each of its line feeds is an
//   Enter, and a last line without a line feed is sent without one.
// - In a .screen file "$" at the end of a line stands for the carriage return
//   and line feed that end the screen line, so trailing blanks stay visible; a
//   line that does not end in "$" continues on the next one.
//
// Usage: transcript_runner SIMEQ NAME.keys NAME.screen [ARGUMENT]
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

namespace {

std::string read_file(const char* path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "cannot read %s\n", path);
    std::exit(2);
  }
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string decode(const std::string& text, bool screen) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '^' && i + 1 < text.size()) {
      out += static_cast<char>(text[++i] ^ 0x40);
    } else if (screen && c == '$' && (i + 1 == text.size() || text[i + 1] == '\n')) {
      out += "\r\n";
      ++i;  // the file's own line feed
    } else if (screen && c == '\n') {
      // a continued line
    } else {
      out += c;
    }
  }
  return out;
}

// The bytes in the form of a .screen file, for a readable difference.
std::string encode(const std::string& bytes) {
  std::string out;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(bytes[i]);
    if (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') {
      out += "$\n";
      ++i;
    } else if (c < 32 || c == 127) {
      out += '^';
      out += static_cast<char>(c ^ 0x40);
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

struct Run {
  std::string output;
  int status = -1;
};

Run run(const char* program, const char* argument, const std::string& keys) {
  int to_child[2];
  int from_child[2];
  if (pipe(to_child) != 0 || pipe(from_child) != 0) std::exit(2);
  const pid_t pid = fork();
  if (pid < 0) std::exit(2);
  if (pid == 0) {
    dup2(to_child[0], STDIN_FILENO);
    dup2(from_child[1], STDOUT_FILENO);
    close(to_child[0]);
    close(to_child[1]);
    close(from_child[0]);
    close(from_child[1]);
    if (argument != nullptr)
      execl(program, program, argument, static_cast<char*>(nullptr));
    else
      execl(program, program, static_cast<char*>(nullptr));
    _exit(127);
  }
  close(to_child[0]);
  close(from_child[1]);
  fcntl(to_child[1], F_SETFL, O_NONBLOCK);

  // Keys go in while the screen comes out, so that neither pipe can fill up.
  Run result;
  std::size_t sent = 0;
  int in_fd = to_child[1];
  if (keys.empty()) {
    close(in_fd);
    in_fd = -1;
  }
  for (;;) {
    pollfd fds[2] = {{from_child[0], POLLIN, 0}, {in_fd, POLLOUT, 0}};
    if (poll(fds, in_fd >= 0 ? 2 : 1, -1) < 0) {
      if (errno == EINTR) continue;
      std::exit(2);
    }
    if (in_fd >= 0 && (fds[1].revents & (POLLOUT | POLLERR | POLLHUP)) != 0) {
      const ssize_t n = write(in_fd, keys.data() + sent, keys.size() - sent);
      if (n > 0) sent += static_cast<std::size_t>(n);
      if (n < 0 && errno != EAGAIN && errno != EINTR) sent = keys.size();  // child has gone
      if (sent == keys.size()) {
        close(in_fd);
        in_fd = -1;
      }
    }
    if ((fds[0].revents & (POLLIN | POLLHUP | POLLERR)) != 0) {
      char buf[65536];
      const ssize_t n = read(from_child[0], buf, sizeof buf);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      result.output.append(buf, static_cast<std::size_t>(n));
    }
  }
  if (in_fd >= 0) close(in_fd);
  close(from_child[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return result;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4 || argc > 5) {
    std::fprintf(stderr, "usage: %s SIMEQ NAME.keys NAME.screen [ARGUMENT]\n", argv[0]);
    return 2;
  }
  std::signal(SIGPIPE, SIG_IGN);
  const std::string keys = decode(read_file(argv[2]), false);
  const std::string expected = decode(read_file(argv[3]), true);
  const Run actual = run(argv[1], argc == 5 ? argv[4] : nullptr, keys);

  bool ok = true;
  if (actual.output != expected) {
    std::size_t at = 0;
    while (at < actual.output.size() && at < expected.size() && actual.output[at] == expected[at])
      ++at;
    const std::size_t from = at > 200 ? at - 200 : 0;
    std::printf("screen differs at byte %zu\n--- expected (from byte %zu):\n%s\n", at, from,
                encode(expected.substr(from, 400)).c_str());
    std::printf("--- actual (from byte %zu):\n%s\n", from,
                encode(actual.output.substr(from, 400)).c_str());
    ok = false;
  }
  if (actual.status != 255) {
    std::printf("exit status %d, expected 255\n", actual.status);
    ok = false;
  }
  return ok ? 0 : 1;
}
