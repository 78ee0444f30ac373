#include "runtime/fault_report.h"

#include <array>

namespace simeq {

namespace {
constexpr std::string_view kTwoLineEnds = "\r\n\r\n";

void put_hex4(Console& con, unsigned value) {
  constexpr std::string_view kDigits = "0123456789ABCDEF";
  for (int shift = 12; shift >= 0; shift -= 4) console_put(con, kDigits[(value >> shift) & 0xF]);
}
}  // namespace

void write_fault_report(RunContext& ctx, RunFault fault) {
  Console& con = ctx.console;
  console_put_text(con, kTwoLineEnds);
  console_put_text(con, "Runtime error: ");
  console_put_text(con, fault_text(fault));
  if (ctx.debugging) {
    console_put_text(con, ", called from ");
    put_hex4(con, ctx.call_site);
    console_put_text(con, "H");
  }
  console_put_text(con, kTwoLineEnds);
  // The run-position line is the fixed text
  // "Pgm  is executing line ???? in routine ??????" with its fifth and sixth
  // characters made "wa"; the line number takes the place of "????" once a
  // line has been marked, and the unit's six characters that of "??????".
  console_put_text(con, "Pgm was executing line ");
  if (ctx.position.line) {
    std::array<char, 4> digits{};
    unsigned line = *ctx.position.line % 10000;
    for (int i = 3; i >= 0; --i, line /= 10) digits[i] = static_cast<char>('0' + line % 10);
    console_put_text(con, std::string_view(digits.data(), digits.size()));
  } else {
    console_put_text(con, "????");
  }
  console_put_text(con, " in routine ");
  console_put_text(con, std::string_view(ctx.position.unit.data(), ctx.position.unit.size()));
  console_put_text(con, kTwoLineEnds);
}

void stop_program(RunContext& ctx, std::string_view text) {
  console_put_text(ctx.console, "STOP  ");
  console_put_text(ctx.console, text);
  console_put_text(ctx.console, "\r\n");
  throw ProgramEnded{0};
}

void pause_program(RunContext& ctx, std::string_view text) {
  console_put_text(ctx.console, "PAUSE ");
  console_put_text(ctx.console, text);
  console_put_text(ctx.console, "\r\n");
  console_get_key(ctx.console);
}

int run_program(RunContext& ctx, const std::function<void(RunContext&)>& program) {
  int status = 0;
  try {
    program(ctx);
  } catch (const FaultRaised& raised) {
    write_fault_report(ctx, raised.fault);
    status = kFaultExitStatus;
  } catch (const ProgramEnded& ended) {
    status = ended.status;
  }
  ctx.console.flush();
  return status;
}

}  // namespace simeq
