#include "runtime/windows_console.h"

#include <io.h>

#include "runtime/caret_form.h"
#include "runtime/windows_keys.h"

namespace simeq {

namespace {

// What the control handler must undo; the handler runs in a thread of its own.
HANDLE raw_input = INVALID_HANDLE_VALUE;
DWORD own_mode = 0;
volatile LONG raw = 0;

void give_mode_back() {
  if (::InterlockedExchange(&raw, 0) != 0) ::SetConsoleMode(raw_input, own_mode);
}

// Ctrl-Break, the window closed, logoff or shutdown: the process ends after
// this (FALSE lets the next handler, the default one, end it).
BOOL WINAPI on_console_event(DWORD) {
  give_mode_back();
  return FALSE;
}

// No line input, no echo, no Ctrl-C handling by the console, and only key
// events (no window, mouse or terminal-sequence input).
constexpr DWORD kCleared = ENABLE_PROCESSED_INPUT | ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT |
                           ENABLE_WINDOW_INPUT | ENABLE_MOUSE_INPUT | ENABLE_VIRTUAL_TERMINAL_INPUT;

}  // namespace

bool ConsoleRawMode::enter(HANDLE input) {
  DWORD mode = 0;
  if (!::GetConsoleMode(input, &mode)) return false;
  raw_input = input;
  own_mode = mode;
  if (!::SetConsoleMode(input, mode & ~kCleared)) return false;
  ::InterlockedExchange(&raw, 1);
  ::SetConsoleCtrlHandler(on_console_event, TRUE);
  return true;
}

void ConsoleRawMode::leave() {
  give_mode_back();
}

WindowsConsole::WindowsConsole(HANDLE input, int out_fd)
    : input_(input), out_(out_fd, [this] { raw_.leave(); }) {}

std::unique_ptr<WindowsConsole> WindowsConsole::open(int in_fd, int out_fd) {
  const auto input = reinterpret_cast<HANDLE>(::_get_osfhandle(in_fd));
  if (input == INVALID_HANDLE_VALUE) return nullptr;
  std::unique_ptr<WindowsConsole> con(new WindowsConsole(input, out_fd));
  if (!con->raw_.enter(input)) return nullptr;
  return con;
}

WindowsConsole::~WindowsConsole() {
  flush();
}

std::optional<unsigned char> WindowsConsole::next_key(bool wait) {
  if (repeats_left_ > 0) {
    --repeats_left_;
    return repeated_key_;
  }
  while (!ended_) {
    DWORD available = 0;
    if (!wait && (!::GetNumberOfConsoleInputEvents(input_, &available) || available == 0)) {
      return std::nullopt;
    }
    INPUT_RECORD record;
    DWORD read = 0;
    if (!::ReadConsoleInputW(input_, &record, 1, &read)) {
      ended_ = true;  // the console is gone: the end of input
      break;
    }
    if (read == 0 || record.EventType != KEY_EVENT) continue;
    const KEY_EVENT_RECORD& event = record.Event.KeyEvent;
    if (const std::optional<unsigned char> key = console_key_of(event)) {
      if (event.wRepeatCount > 1) {
        repeated_key_ = *key;
        repeats_left_ = event.wRepeatCount - 1u;
      }
      return key;
    }
  }
  return std::nullopt;
}

std::optional<unsigned char> WindowsConsole::read_key_now() {
  return next_key(false);
}

unsigned char WindowsConsole::read_key() {
  flush();
  // At the end of input every key is Ctrl-Z.
  return next_key(true).value_or(key::kCtrlZ);
}

void WindowsConsole::show_typed(unsigned char c) {
  show_in_caret_form(*this, c);
}

void WindowsConsole::show_rubout(unsigned char removed) {
  rub_out_in_caret_form(*this, removed);
}

}  // namespace simeq
