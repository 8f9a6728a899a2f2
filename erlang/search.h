// The calculations beyond the dialogue's search, on the same recurrence (recurrence.h): the
// number of lines with a count up to a million, the loss of a number of lines, and the largest
// load a number of lines takes. None of them traps: a failed pass is part of the answer. Each
// takes a budget (budget.h) that it charges; an answer is meaningful only while it has not ended.
#pragma once

#include <bit>
#include <cstdint>
#include <string>

#include "erlang/five_digit_load.h"
#include "erlang/recurrence.h"
#include "numbers/real.h"

namespace erlang {

// The most lines a calculation goes to.
inline constexpr std::int32_t kMostLines = 1'000'000;

enum class Outcome : std::uint8_t {
  answered,
  too_many_lines,  // the loss stays at or above the permitted loss up to the limit
  overflow,        // a pass overflowed the REAL range
  divide_by_zero,  // a pass divided by zero (only a negative load can)
};

// What a failed pass means for the answer; answered for none.
Outcome outcome_of(PassFault fault);

// The smallest count v >= 1 up to most whose loss E(v) is below loss, and that loss. Up to
// 32767 lines the count is ERLANGLINES's.
struct LinesAnswer {
  Outcome outcome = Outcome::answered;
  std::int32_t lines = 0;
  numbers::REAL blocking{};  // E(lines) when answered
};
LinesAnswer find_lines(numbers::REAL loss, numbers::REAL load, std::int32_t most = kMostLines,
                       Budget* budget = nullptr);

// E(lines) for the load, lines from 1 up.
struct LossAnswer {
  Outcome outcome = Outcome::answered;
  numbers::REAL blocking{};
};
LossAnswer loss_of_lines(numbers::REAL load, std::int32_t lines, Budget* budget = nullptr);

// Whether find_lines(loss, load) gives at most lines (a search that ends above it, or fails,
// does not), in at most lines passes.
bool lines_at_most(numbers::REAL loss, numbers::REAL load, std::int32_t lines,
                   Budget* budget = nullptr);

// The largest load A of five significant digits for which find_lines(loss, A) <= lines while
// find_lines(loss, A + u) > lines, u one unit in A's fifth digit; both read by TEXTTOREAL from
// their five-digit texts. For a loss above 0 and below 1 and lines from 1 to kMostLines.
struct LoadAnswer {
  Outcome outcome = Outcome::answered;  // of the loss at the found load
  std::string text;           // A's five digits, as read: "8.1080", "0.010101", "1.2345E-07"
  numbers::REAL load{};       // TEXTTOREAL(text)
  numbers::REAL blocking{};   // E(lines) at that load
  std::int64_t position = 0;  // A's place in the five-digit grid (five_digit_load.h)
};
LoadAnswer find_load(numbers::REAL loss, std::int32_t lines, Budget* budget = nullptr);

// Grid positions that hold a load search's answer between them: lines_at_most holds at low's
// load (or low is 0) and not at high's (or high is kGridTop). The whole grid by default.
struct GridBracket {
  std::int64_t low = 0;
  std::int64_t high = kGridTop;
};

// find_load's bisection within a bracket known beforehand, as the cells of a table know it from
// their neighbours: the same answer in fewer runs.
LoadAnswer find_load_within(numbers::REAL loss, std::int32_t lines, GridBracket bracket,
                            Budget* budget = nullptr);

// The runs of find_load at most, each of up to lines passes: one per halving of the five-digit
// grid, and one more for the loss at the answer (24).
inline constexpr std::int64_t kLoadSearchRuns =
    std::bit_width(static_cast<std::uint64_t>(kGridTop - 1)) + 1;

}  // namespace erlang
