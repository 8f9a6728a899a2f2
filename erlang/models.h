// What the loss models beside plain Erlang B share: the answer of a row and why a row has none.
// Each model is a file of its own (retries.h, finite_sources.h) with the three questions of a
// trunk group: the lines a loss and a load need, the blocking that a number of lines meets, the
// largest load that a number of lines takes. All in REAL arithmetic with the plain operations: a
// value that would pass the largest REAL becomes a row without an answer, never a fault.
#pragma once

#include <cstdint>

#include "erlang/search.h"
#include "numbers/real.h"

namespace erlang {

// Counts of lines go up to this, as for plain Erlang B.
inline constexpr std::int32_t kMostModelLines = erlang::kMostLines;

// Why a row has no answer.
enum class ModelReason : std::uint8_t {
  answered,
  too_many_lines,  // the answer would need more than kMostModelLines lines
  overflow,        // a value on the way would pass the largest REAL
  no_load,         // no load of five significant digits from 1.0000E-34 up is carried
  any_load,        // the lines never block for these sources, so no load is the largest
  out_of_range,    // a given value outside the model's ranges, which the commands refuse first
  overloaded,      // calls that wait: the load is at or above the lines, so the queue has no end
};

// One row's answer. The given values come back as given; lines, load, blocking and offered are
// meaningful only when the row is answered.
struct ModelAnswer {
  ModelReason reason = ModelReason::answered;
  std::int32_t lines = 0;    // found by the lines question, given to the other two
  numbers::REAL load{};      // found by the load question (five significant digits), else given
  numbers::REAL blocking{};  // at the row's lines and load
  numbers::REAL offered{};   // retries: the total offered load a at the row's lines
  std::int64_t passes = 0;   // passes of a loss recurrence spent on the row
  bool answered() const { return reason == ModelReason::answered; }
};

// The ranges of every model: a loss above 0 and below 1, a load of 0 or more, lines from 1 to
// kMostModelLines, and each model's own. A value outside them gets out_of_range.
//
// The lines question answers the smallest count of lines, 1 to kMostModelLines, whose blocking is
// below the loss (strictly); the loss question the blocking that the lines (1 to
// kMostModelLines) meet at the load; the load question the largest load of five significant
// digits whose lines answer is at most the lines: with u one unit of its fifth digit, both read
// from their five-digit texts, lines(loss, load) <= lines and lines(loss, load + u) > lines.
// Each question charges its passes to the budget when given one (budget.h): an answer under a
// budget that has ended means nothing.

}  // namespace erlang
