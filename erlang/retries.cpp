// Retries (extended Erlang B). The first attempts A0 and the retries of the blocked calls make a
// total offered load a with a * (1 - R * B(a, N)) = A0. The left side grows with a, and a lies
// between A0 and A0 / (1 - R), so a bracketing search always finds it; the fixed-point iteration
// a = A0 / (1 - R * B(a, N)) would crawl where R * B is near 1.
#include "erlang/retries.h"

#include <cstdint>
#include <optional>
#include <utility>

#include "erlang/five_digit_load.h"
#include "erlang/model_arithmetic.h"
#include "erlang/root_search.h"

namespace erlang {

using namespace numbers;

namespace {

// The total offered load at a count of lines and the blocking it meets there.
struct Offered {
  REAL load;
  REAL blocking;
};

// One row's first attempts under one share of retries, with the passes spent on it.
struct Retrying {
  REAL recall;
  REAL first;
  erlang::Budget* budget = nullptr;
  std::int64_t passes = 0;

  // a * (1 - R * b) - A0 for b = B(a, lines): below 0 while a is below the total offered load.
  REAL residual(REAL a, REAL b) const {
    const REAL retried = bounded(REALMUL(recall, b));
    return minus(bounded(REALMUL(a, minus(kOne, retried))), first);
  }

  // The total offered load at lines and its blocking, to the last bit of a; empty when a would
  // pass the largest REAL. Without retries, or when R * B(A0) does not move A0, a is A0 itself.
  std::optional<Offered> at(std::int32_t lines) {
    Offered low{first, erlang_b(first, lines, passes, budget)};
    if (recall.iszero() || first.iszero()) return low;
    const REAL low_residual = residual(first, low.blocking);
    if (!below(low_residual, REAL{})) return low;
    // A0 / (1 - R) bounds a; should its rounding fall short, the bound doubles.
    Offered high{REALDIV(first, minus(kOne, recall)).value_or(kLargest), {}};
    REAL high_residual;
    for (;;) {
      high.blocking = erlang_b(high.load, lines, passes, budget);
      high_residual = residual(high.load, high.blocking);
      if (!below(high_residual, REAL{})) break;
      if (high.load == kLargest) return std::nullopt;
      high.load = REALMUL(high.load, kTwo).value_or(kLargest);
    }
    // Each probe replaces the end of its side, so the ends' blockings are those of the last
    // probe on each side.
    const auto probe = [&](REAL a) {
      const REAL b = erlang_b(a, lines, passes, budget);
      const REAL r = residual(a, b);
      (below(r, REAL{}) ? low : high) = Offered{a, b};
      return r;
    };
    const Probe root = search_root({low.load, low_residual}, {high.load, high_residual}, probe);
    return root.x == low.load ? low : high;
  }

  // The smallest count up to most whose blocking is below loss, with its total offered load.
  // Plain Erlang B at A0 gives a lower bound (a is at least A0), and plain Erlang B at
  // A0 / (1 - R * loss), the total offered load of a row blocking just below the loss, the guess.
  std::optional<std::pair<std::int32_t, Offered>> lines_for(REAL loss, std::int32_t most) {
    const std::optional<CountFound> plain = erlang_b_lines(loss, first, most, passes, budget);
    if (!plain) return std::nullopt;
    if (recall.iszero()) return std::pair{plain->lines, Offered{first, plain->blocking}};
    const std::optional<REAL> likely = REALDIV(first, minus(kOne, bounded(REALMUL(recall, loss))));
    std::int32_t guess = most;
    if (likely) {
      if (const auto count = erlang_b_lines(loss, *likely, most, passes, budget))
        guess = count->lines;
    }
    std::optional<std::pair<std::int32_t, Offered>> best;
    const auto blocks_below = [&](std::int32_t lines) {
      const std::optional<Offered> point = at(lines);
      // An overflow here would need a load far beyond the lines of most: it blocks.
      if (!point || !below(point->blocking, loss)) return false;
      if (!best || lines < best->first) best = std::pair{lines, *point};
      return true;
    };
    if (!smallest_count(plain->lines, most, guess, blocks_below)) return std::nullopt;
    return best;
  }
};

bool is_recall(Retries model) {
  return !model.recall.negative() && below(model.recall, kOne);
}

ModelAnswer out_of_range() {
  return ModelAnswer{.reason = ModelReason::out_of_range};
}

}  // namespace

ModelAnswer retries_lines(Retries model, REAL loss, REAL load, erlang::Budget* budget) {
  if (!is_recall(model) || !is_loss(loss) || !is_load(load)) return out_of_range();
  Retrying row{model.recall, load, budget};
  ModelAnswer answer{.load = load};
  const auto found = row.lines_for(loss, kMostModelLines);
  answer.passes = row.passes;
  if (!found) {
    answer.reason = ModelReason::too_many_lines;
    return answer;
  }
  answer.lines = found->first;
  answer.blocking = found->second.blocking;
  answer.offered = found->second.load;
  return answer;
}

ModelAnswer retries_loss(Retries model, std::int32_t lines, REAL load, erlang::Budget* budget) {
  if (!is_recall(model) || !is_lines(lines) || !is_load(load)) return out_of_range();
  Retrying row{model.recall, load, budget};
  ModelAnswer answer{.lines = lines, .load = load};
  const std::optional<Offered> point = row.at(lines);
  answer.passes = row.passes;
  if (!point) {
    answer.reason = ModelReason::overflow;
    return answer;
  }
  answer.blocking = point->blocking;
  answer.offered = point->load;
  return answer;
}

// The largest first attempts whose lines answer is at most lines. The estimate comes from the
// load a at which plain Erlang B meets the loss: a row blocking exactly the loss has
// A0 = a * (1 - R * loss).
ModelAnswer retries_load(Retries model, std::int32_t lines, REAL loss, erlang::Budget* budget) {
  if (!is_recall(model) || !is_lines(lines) || !is_loss(loss)) return out_of_range();
  if (model.recall.iszero()) {
    // Plain Erlang B's own load search.
    const erlang::LoadAnswer plain = erlang::find_load(loss, lines, budget);
    return ModelAnswer{.lines = lines,
                       .load = plain.load,
                       .blocking = plain.blocking,
                       .offered = plain.load,
                       .passes = erlang::kLoadSearchRuns * lines};
  }
  std::int64_t passes = 0;
  const auto excess = [&](REAL a) { return minus(erlang_b(a, lines, passes, budget), loss); };
  // Erlang B at N / (1 - loss) lines' worth of load is at least the loss.
  Probe high{REALDIV(INTTOREAL(lines), minus(kOne, loss)).value_or(kLargest), {}};
  for (high.residual = excess(high.x); below(high.residual, REAL{}) && high.x != kLargest;
       high.residual = excess(high.x))
    high.x = REALMUL(high.x, kTwo).value_or(kLargest);
  const REAL plain = search_root({REAL{}, real_neg(loss)}, high, excess).x;
  const REAL estimate = bounded(REALMUL(plain, minus(kOne, bounded(REALMUL(model.recall, loss)))));

  const auto carried = [&](REAL first) {
    Retrying row{model.recall, first, budget};
    const bool fits = row.lines_for(loss, lines).has_value();
    passes += row.passes;
    return fits;
  };
  ModelAnswer answer{.lines = lines};
  const std::optional<REAL> found = erlang::largest_five_digit_load(estimate, carried);
  if (!found) {
    answer.reason = ModelReason::no_load;
    answer.passes = passes;
    return answer;
  }
  Retrying row{model.recall, *found, budget};
  const std::optional<Offered> point = row.at(lines);
  answer.passes = passes + row.passes;
  if (!point) {
    answer.reason = ModelReason::overflow;
    return answer;
  }
  answer.load = *found;
  answer.blocking = point->blocking;
  answer.offered = point->load;
  return answer;
}

}  // namespace erlang
