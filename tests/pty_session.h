// A program run on a pseudo-terminal of its own, as a user at a terminal
// would run it: keys are typed into the terminal, the screen is read from it,
// and the terminal's settings can be compared before, during and after the
// run. Every wait has a deadline, so a test fails instead of hanging.
#pragma once

#include <sys/types.h>
#include <termios.h>

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "testing/terminal_settings.h"

namespace simeq::testing {

inline constexpr std::chrono::milliseconds kDeadline{10000};

class PtySession {
 public:
  // Starts `argv[0]` with its arguments on a new terminal with the usual
  // settings (line mode, echo, signal keys), made a little unusual so that a
  // restore to some default would show.
  explicit PtySession(const std::vector<std::string>& argv);
  ~PtySession();  // kills the program if it still runs
  PtySession(const PtySession&) = delete;
  PtySession& operator=(const PtySession&) = delete;

  // Types `keys` in one go, as the terminal would deliver a fast typist's keys.
  void type(std::string_view keys);
  // Waits until `text` appears on the screen behind what earlier calls found,
  // and moves past it. False when the deadline passes first.
  bool expect(std::string_view text, std::chrono::milliseconds deadline = kDeadline);
  // Reads the screen for `period` and says whether anything new came.
  bool shows_more_within(std::chrono::milliseconds period);
  // Waits for the program to end; its wait status, or none at the deadline.
  std::optional<int> wait_exit(std::chrono::milliseconds deadline = kDeadline);
  void send_signal(int sig);

  // Everything the program wrote to the screen so far.
  const std::string& screen() const { return screen_; }
  // The screen from the end of the last text found by `expect` on.
  std::string screen_after_expected() const { return screen_.substr(seen_); }
  termios settings() const;
  const termios& settings_before() const { return before_; }

 private:
  // Reads what the screen has, waiting at most `wait_ms` for the first byte.
  bool read_screen(int wait_ms);

  int master_ = -1;
  int slave_ = -1;  // held open so that the screen stays readable after the end
  pid_t pid_ = -1;
  std::optional<int> status_;
  termios before_{};
  std::string screen_;
  std::size_t seen_ = 0;
};

using test_support::describe_difference;
using test_support::same_settings;

}  // namespace simeq::testing
