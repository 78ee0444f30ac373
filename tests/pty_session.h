// A program run on a pseudo-terminal of its own, as a user at a terminal
// would run it: keys are typed into the terminal, the screen is read from it,
// and the terminal's settings can be compared before, during and after the
// run. The program may run under a small job-control shell, which can stop
// and continue it as an interactive shell does. Every wait has a deadline, so
// a test fails instead of hanging. For comparison, the same program can be
// run through pipes.
#pragma once

#include <sys/types.h>
#include <termios.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "testing/terminal_settings.h"

namespace simeq::testing {

inline constexpr std::chrono::milliseconds kDeadline{10000};

struct PtyOptions {
  // Run the program under a job-control shell: the shell leads the session
  // and owns the terminal; the program runs in a process group of its own,
  // in the foreground.
  bool job_control = false;
  // When the program stops, the shell takes the terminal back and puts its
  // own settings on it, as interactive shells do.
  bool shell_restores_settings = true;
  // The terminal is left non-blocking for the program (its input and output
  // share the flag).
  bool nonblocking = false;
  // Keys are typed and the screen is read this many bytes at a time, with a
  // pause after each: keys that arrive slowly and a slow reader.
  std::size_t chunk = 4096;
  std::chrono::microseconds pause{0};
};

class PtySession {
 public:
  // Starts `argv[0]` with its arguments on a new terminal with the usual
  // settings (line mode, echo, signal keys), made a little unusual so that a
  // restore to some default would show.
  explicit PtySession(const std::vector<std::string>& argv, const PtyOptions& options = {});
  ~PtySession();  // kills the program if it still runs
  PtySession(const PtySession&) = delete;
  PtySession& operator=(const PtySession&) = delete;

  // Types `keys` as the terminal would deliver a fast typist's keys, in one
  // write where the terminal takes them; the screen is read meanwhile.
  void type(std::string_view keys);
  // Waits until `text` appears on the screen behind what earlier calls found,
  // and moves past it. False when the deadline passes first.
  bool expect(std::string_view text, std::chrono::milliseconds deadline = kDeadline);
  // Reads the screen for `period` and says whether anything new came.
  bool shows_more_within(std::chrono::milliseconds period);
  // Waits for the program to end; its wait status, or none at the deadline.
  std::optional<int> wait_exit(std::chrono::milliseconds deadline = kDeadline);
  // Sends `sig` to the program, as kill(1) from another window would.
  void send_signal(int sig);

  // Under the job-control shell: waits until the program has stopped and the
  // shell has the terminal back; the signal that stopped it, or none at the
  // deadline.
  std::optional<int> wait_stopped(std::chrono::milliseconds deadline = kDeadline);
  // "fg": the shell hands the terminal over and continues the program.
  void foreground();
  // "bg": the shell continues the program and keeps the terminal.
  void background();

  // The keys typed that nobody has read, taken from the terminal: what the
  // shell would read next once the program has ended.
  std::string unread_input();

  // The signals the program holds blocked, bit n - 1 for signal n; none
  // when that cannot be read.
  std::optional<std::uint64_t> blocked_signals() const;

  // Everything the program wrote to the screen so far.
  const std::string& screen() const { return screen_; }
  // The screen from the end of the last text found by `expect` on.
  std::string screen_after_expected() const { return screen_.substr(seen_); }
  termios settings() const;
  const termios& settings_before() const { return before_; }

 private:
  // Reads what the screen has, waiting at most `wait_ms` for the first byte.
  bool read_screen(int wait_ms);
  // Waits for the shell's next report of the kind given, reading the screen
  // meanwhile; its value.
  std::optional<int> shell_report(char kind, std::chrono::milliseconds deadline);
  void tell_shell(char command);

  PtyOptions options_;
  int master_ = -1;
  int slave_ = -1;     // held open so that the screen stays readable after the end
  pid_t pid_ = -1;     // the program, or the shell
  pid_t job_ = -1;     // the program under the shell
  int commands_ = -1;  // to the shell
  int reports_ = -1;   // from the shell
  std::optional<int> status_;
  bool reaped_ = false;
  termios before_{};
  std::string screen_;
  std::size_t seen_ = 0;
};

using test_support::describe_difference;
using test_support::same_settings;

struct PipeOptions {
  // The descriptors the program gets are left non-blocking.
  bool nonblocking_input = false;
  bool nonblocking_output = false;
  // Input is written and output read this many bytes at a time, with a pause
  // after each: a slow writer and a slow reader.
  std::size_t chunk = 1 << 16;
  std::chrono::microseconds pause{0};
};

struct PipedRun {
  std::string output;
  std::optional<int> status;  // none when it did not end by the deadline
};

// Runs `argv[0]` with `input` on its standard input and its standard output
// collected, both through pipes.
PipedRun run_piped(const std::vector<std::string>& argv, std::string_view input,
                   const PipeOptions& options = {});

}  // namespace simeq::testing
