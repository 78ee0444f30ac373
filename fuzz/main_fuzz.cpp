// Fuzz target for the whole program: arbitrary bytes are the keys of a run of
// MAIN on the in-memory console. A byte with its high bit set is a key typed
// ahead (the key checks between list entries find it at once), any other a
// key typed while the line editor waits; the key is the low seven bits.
// Inputs of odd length run with the debugging option on.
//
// MAIN never returns on its own: past the last key every key is Ctrl-Z, so
// each run ends with a fault report, and the number of keys bounds its work.
// The run must end with exit status 255 and one report at the very end,
// naming a fault that the solver can meet.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "runtime/fault_report.h"
#include "solver/main_program.h"
#include "testing/memory_console.h"
#include "testing/typing.h"

namespace {

constexpr std::string_view kFaultsOfTheSolver[] = {
    "INTEGER OUT OF RANGE",
    "CONVERT FLOAT TO INTEGER",
    "NUMBER TOO LARGE (OVERFLOW)",
    "DIVIDE BY ZERO",
    "LINE LENGTH > 131",
    "INPUT/OUTPUT ERROR",
    "ILLEGAL CHARACTER",
    "CONSOLE ABORT",
    "INPUT ERROR",
};

bool ends_with_report(const std::string& screen, bool debugging) {
  constexpr std::string_view kHead = "\r\n\r\nRuntime error: ";
  constexpr std::string_view kTail = " in routine MAIN  \r\n\r\n";
  const std::size_t head = screen.rfind(kHead);
  if (head == std::string::npos || !screen.ends_with(kTail)) return false;
  const std::string_view rest = std::string_view(screen).substr(head + kHead.size());
  for (std::string_view text : kFaultsOfTheSolver) {
    if (!rest.starts_with(text)) continue;
    std::string_view after = rest.substr(text.size());
    if (debugging) {
      // ", called from " and four upper-case hex digits, then "H".
      constexpr std::string_view kCalled = ", called from ";
      if (!after.starts_with(kCalled) || after.size() < kCalled.size() + 5) return false;
      for (char c : after.substr(kCalled.size(), 4)) {
        if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'))) return false;
      }
      if (after[kCalled.size() + 4] != 'H') return false;
      after = after.substr(kCalled.size() + 5);
    }
    return after.starts_with("\r\n\r\nPgm was executing line ");
  }
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  simeq::test_support::MemoryConsole con;
  for (std::size_t k = 0; k < size; ++k) {
    const auto code = static_cast<unsigned char>(data[k] & 0x7F);
    con.type_key(code, (data[k] & 0x80) != 0 ? 0 : simeq::test_support::kWhileEditing);
  }
  simeq::RunContext ctx(con);
  ctx.debugging = size % 2 == 1;
  if (simeq::run_program(ctx, simeq::MAIN) != simeq::kFaultExitStatus) __builtin_trap();
  if (!ends_with_report(con.output(), ctx.debugging)) __builtin_trap();
  return 0;
}
