#include "input/read_console_line.h"

#include <cstdint>
#include <cstring>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "runtime/run_fault.h"

namespace simeq {

namespace {

// Plain keys are stored and shown as themselves, so a run of them that the
// console has at hand is taken, stored and echoed in one step, exactly as
// the keys one by one would be. The run stops before a key that is not
// plain, or where the console has no more at hand: either way the next key
// is one for console_get_key.
void take_plain_run(Console& con, InputLine& line) {
  if (con.pending) return;  // console_get_key gives that key first
  char* at = &line.positions[line.length];
  const std::size_t n = con.read_plain_keys(at, InputLine::kPositions - line.length);
  if (n == 0) return;
  con.write_text(std::string_view(at, n));
  line.length += n;
  if (line.length == InputLine::kPositions) raise_fault(RunFault::LineTooLong);
}

// The console stores a line's keys a few at a time, and the scanner's first
// load of the line takes sixteen positions at once: a load that several
// smaller stores cover, or one of them in part, waits until they have all
// reached the cache. A line shorter than that, as a typed count is, has its
// sixteen positions, the keys and the blanks behind them, stored again in
// one piece, made in registers from the keys read back one by one (each
// load within one of the console's stores), so that the scanner's load
// takes it straight from that store.
void store_short_line_whole([[maybe_unused]] InputLine& line, [[maybe_unused]] std::size_t n) {
#if defined(__SSE2__)
  constexpr std::uint64_t kBlanks = 0x2020202020202020u;
  const auto* const p = reinterpret_cast<const unsigned char*>(line.positions.data());
  std::uint64_t low = kBlanks;
  std::uint64_t high = kBlanks;
  for (std::size_t k = 0; k < n && k < 8; ++k)
    low = (low & ~(std::uint64_t{0xFF} << (8 * k))) | std::uint64_t{p[k]} << (8 * k);
  for (std::size_t k = 8; k < n; ++k)
    high = (high & ~(std::uint64_t{0xFF} << (8 * (k - 8)))) | std::uint64_t{p[k]} << (8 * (k - 8));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(line.positions.data()),
                   _mm_set_epi64x(static_cast<long long>(high), static_cast<long long>(low)));
#endif
}

}  // namespace

void read_console_line(Console& con, InputLine& line) {
  // A line of plain keys that the console has whole is taken, stored and
  // echoed at once, as the keys one by one below would be: each of them
  // goes to the default case, and the Enter ends the line. The keys are
  // stored over the line before, so only what is left of it behind them
  // is blanked.
  if (!con.pending) {
    const std::size_t n = con.take_plain_line(line.positions.data(), InputLine::kPositions);
    if (n < InputLine::kPositions) {
      if (line.length > n) std::memset(line.positions.data() + n, ' ', line.length - n);
      line.length = n;
      if (n < 16) store_short_line_whole(line, n);
      return;
    }
  }
  line.clear();
  for (;;) {
    take_plain_run(con, line);
    const unsigned char code = console_get_key(con);
    // A zero is the first byte of a two-byte key; the code that follows counts.
    if (code == 0) continue;
    const auto c = static_cast<unsigned char>(code & 0x7F);
    switch (c) {
      case key::kEnter:
        console_echo(con, key::kEnter);
        return;
      case key::kBackspace:
      case key::kDelete:
        if (line.length > 0) {
          --line.length;
          const auto removed = static_cast<unsigned char>(line.positions[line.length]);
          line.positions[line.length] = ' ';
          console_echo_rubout(con, removed);
        }
        break;
      case key::kEscape:
        console_echo(con, '!');
        console_echo(con, key::kEnter);
        line.clear();
        break;
      case key::kCtrlZ:
        raise_fault(RunFault::InputOutputError);
      case key::kLineFeed:
        // Moves the cursor down only; the line does not hold it.
        console_echo(con, key::kLineFeed);
        break;
      default:
        console_echo_typed(con, c);
        line.positions[line.length++] = static_cast<char>(c);
        if (line.length == InputLine::kPositions) raise_fault(RunFault::LineTooLong);
        break;
    }
  }
}

}  // namespace simeq
