// The wider search, the loss of a number of lines and the load search, each a run of passes of
// the shared recurrence.
#include "erlang/search.h"

#include <array>

#include "numbers/numtext.h"

namespace erlang {

using namespace realfields;

Outcome outcome_of(PassFault fault) {
  switch (fault) {
    case PassFault::none:
      return Outcome::answered;
    case PassFault::divide_by_zero:
      return Outcome::divide_by_zero;
    case PassFault::product_overflow:
    case PassFault::sum_overflow:
    case PassFault::quotient_overflow:
      break;
  }
  return Outcome::overflow;
}

namespace {

// The loads of the load search, in order: decade by decade, from 1.0000E-39 (which reads as 0,
// below the smallest REAL) to 9.9999E+37 (whose E(1) rounds to 1, above every loss below 1).
constexpr int kLowestExponent = -39;
constexpr int kHighestExponent = 37;
constexpr std::int32_t kPerDecade = 90'000;
constexpr std::int32_t kCandidates = (kHighestExponent - kLowestExponent + 1) * kPerDecade;

struct Candidate {
  std::string text;
  REAL load;
};

Candidate candidate(std::int32_t index) {
  std::int32_t m = 10'000 + index % kPerDecade;
  const int k = kLowestExponent + index / kPerDecade;
  std::array<std::uint8_t, 5> digits{};
  for (int i = 4; i >= 0; --i, m /= 10)
    digits[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(m % 10);
  Candidate c{std::string(significant_digits_text(digits, k).view()), REAL{}};
  // Every candidate is a number within the REAL range: its reading cannot fail.
  c.load = TEXTTOREAL(c.text).value;
  return c;
}

}  // namespace

LinesAnswer find_lines(REAL loss, REAL load, std::int32_t most) {
  const Fields p = fields_of(loss);
  const Run run = run_passes(fields_of(load), Cursor{}, most,
                             [p](std::int32_t, Fields ev) { return cmp_fields(ev, p) < 0; });
  if (run.fault != PassFault::none) return {outcome_of(run.fault), 0, REAL{}};
  if (!run.stopped) return {Outcome::too_many_lines, 0, REAL{}};
  return {Outcome::answered, run.at.v, real_of(run.at.ev)};
}

LossAnswer loss_of_lines(REAL load, std::int32_t lines) {
  const Run run =
      run_passes(fields_of(load), Cursor{}, lines, [](std::int32_t, Fields) { return false; });
  if (run.fault != PassFault::none) return {outcome_of(run.fault), REAL{}};
  return {Outcome::answered, real_of(run.at.ev)};
}

bool lines_at_most(REAL loss, REAL load, std::int32_t lines) {
  const Fields p = fields_of(loss);
  const Run run = run_passes(fields_of(load), Cursor{}, lines,
                             [p](std::int32_t, Fields ev) { return cmp_fields(ev, p) < 0; });
  return run.stopped;
}

// Bisection over the candidates: the lowest takes 1 line, at most any count, and the highest
// more than any count; each step keeps one candidate of each kind, until they are neighbours.
LoadAnswer find_load(REAL loss, std::int32_t lines) {
  std::int32_t low = 0;
  std::int32_t high = kCandidates - 1;
  while (high - low > 1) {
    const std::int32_t middle = low + (high - low) / 2;
    if (lines_at_most(loss, candidate(middle).load, lines)) {
      low = middle;
    } else {
      high = middle;
    }
  }
  Candidate found = candidate(low);
  const LossAnswer blocking = loss_of_lines(found.load, lines);
  return {blocking.outcome, std::move(found.text), found.load, blocking.blocking};
}

}  // namespace erlang
