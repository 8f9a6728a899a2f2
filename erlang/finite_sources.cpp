// Finite sources (Engset). With the traffic beta of one idle source the congestion at n lines
// comes from the recurrence E_0 = 1, E_k = beta f_k E_(k-1) / (k + beta f_k E_(k-1)), with
// f_k = S - k for the call congestion and S - k + 1 for the time congestion. With the total
// traffic A of the S sources, beta = alpha / (1 - alpha (1 - P)) for alpha = A / S depends on
// the call congestion P itself, which a bracketing search on [0, 1] finds to the last bit.
#include "erlang/finite_sources.h"

#include <cstdint>
#include <optional>

#include "erlang/five_digit_load.h"
#include "erlang/model_arithmetic.h"
#include "erlang/root_search.h"

namespace erlang {

using namespace numbers;

namespace {

// E_k from E_(k-1) with the factor f_k of pass k, on values taken apart as the other loss
// recurrences; an overflow marker when beta f_k E_(k-1) would pass the largest REAL.
// E_(k-1) * f_k is at most S, and so the sum with k cannot overflow.
numbers::fields::Fields next_engset(numbers::fields::Fields e, numbers::fields::Fields beta,
                                    std::int32_t factor, std::int32_t k) {
  using namespace numbers::fields;
  const Fields offered = mul_fields(mul_fields(e, int_fields(factor)), beta);
  if (is_overflow(offered)) return offered;
  return div_fields(offered, add_fields(int_fields(k), offered));
}

// One row's sources, with the passes spent on it.
struct Sourcing {
  FiniteSources model;
  erlang::Budget* budget = nullptr;
  std::int64_t passes = 0;
  bool overflowed = false;  // a beta of one idle source so large that its traffic overflowed

  std::int32_t sources() const { return model.sources; }

  // The first count at which the congestion is 0 for good: the factor of that pass is 0.
  std::int32_t never_blocking(bool time) const { return time ? sources() + 1 : sources(); }

  // Counts the passes after count `from` up to `to`; false when the budget has ended.
  bool charge(std::int32_t from, std::int32_t to) {
    passes += to - from;
    return erlang::charge_run(budget, from, to, kEngsetPassCost);
  }

  // The congestion at lines for beta; empty on an overflow.
  std::optional<REAL> congestion(REAL beta, std::int32_t lines, bool time) {
    if (lines >= never_blocking(time)) return REAL{};
    if (lines < 1 || !erlang::begin_run(budget)) return kOne;
    const numbers::fields::Fields b = numbers::fields::fields_of(beta);
    numbers::fields::Fields e = kOneFields;
    std::int32_t charged = 0;
    std::int32_t until = erlang::charge_point(budget, 0, lines, kEngsetPassCost);
    for (std::int32_t k = 1;; ++k) {
      e = next_engset(e, b, never_blocking(time) - k, k);
      if (numbers::fields::is_overflow(e)) {
        charge(charged, k);
        return std::nullopt;
      }
      if (k == until) [[unlikely]] {
        if (!charge(charged, k)) return kOne;
        if (k == lines) return numbers::fields::real_of(e);
        charged = k;
        until = erlang::charge_point(budget, k, lines, kEngsetPassCost);
      }
    }
  }

  // The smallest count up to most whose congestion for beta is below loss, by one recurrence.
  std::optional<CountFound> scan(REAL beta, REAL loss, std::int32_t most, bool time) {
    if (most < 1 || !erlang::begin_run(budget)) return std::nullopt;
    const numbers::fields::Fields b = numbers::fields::fields_of(beta);
    const numbers::fields::Fields p = numbers::fields::fields_of(loss);
    numbers::fields::Fields e = kOneFields;
    std::int32_t charged = 0;
    std::int32_t until = erlang::charge_point(budget, 0, most, kEngsetPassCost);
    for (std::int32_t k = 1;; ++k) {
      // From the pass whose factor is 0 on every congestion is 0, which is below every loss.
      if (k >= never_blocking(time)) {
        charge(charged, k);
        return CountFound{k, REAL{}};
      }
      e = next_engset(e, b, never_blocking(time) - k, k);
      if (numbers::fields::is_overflow(e)) {
        charge(charged, k);
        overflowed = true;
        return std::nullopt;
      }
      if (numbers::fields::cmp_fields(e, p) < 0) {
        charge(charged, k);
        return CountFound{k, numbers::fields::real_of(e)};
      }
      if (k == until) [[unlikely]] {
        if (!charge(charged, k) || k == most) return std::nullopt;
        charged = k;
        until = erlang::charge_point(budget, k, most, kEngsetPassCost);
      }
    }
  }

  // alpha = A / S, below 1 for a total traffic below S.
  REAL share(REAL load) const { return bounded(REALDIV(load, INTTOREAL(sources()))); }

  // The traffic of one idle source at call congestion call: alpha / (1 - alpha (1 - call)). For
  // alpha below 1 the divisor is at least 1 - alpha, so the quotient stays near 2^40 at most.
  static REAL idle_traffic(REAL alpha, REAL call) {
    const REAL divisor = minus(kOne, bounded(REALMUL(alpha, minus(kOne, call))));
    if (divisor.iszero()) return kLargest;
    return REALDIV(alpha, divisor).value_or(kLargest);
  }

  // The call congestion at lines for the share alpha: the root of P - E(beta(P)) on [0, 1],
  // which grows with P because beta(P) falls.
  REAL call_congestion(REAL alpha, std::int32_t lines) {
    if (lines >= sources()) return REAL{};
    const auto excess = [&](REAL call) {
      // Below S the traffic of one idle source stays near 2^40 at most and nothing overflows;
      // an overflow would be a congestion of 1.
      return minus(call, congestion(idle_traffic(alpha, call), lines, false).value_or(kOne));
    };
    const Probe low{REAL{}, excess(REAL{})};
    if (!below(low.residual, REAL{})) return REAL{};
    const Probe high{kOne, excess(kOne)};
    if (below(high.residual, REAL{})) return kOne;
    return search_root(low, high, excess).x;
  }

  // The row's blocking at lines; empty when a beta of one idle source overflows on the way.
  std::optional<REAL> blocking(REAL load, std::int32_t lines) {
    if (model.per_idle_source) return congestion(load, lines, model.time_congestion);
    const REAL alpha = share(load);
    const REAL call = call_congestion(alpha, lines);
    if (!model.time_congestion) return call;
    return congestion(idle_traffic(alpha, call), lines, true);
  }

  // The smallest count up to most whose blocking at load is below loss. With the total traffic
  // each count needs its own call congestion; the recurrence at the beta of a row blocking just
  // the loss gives the guess.
  std::optional<CountFound> lines_for(REAL load, REAL loss, std::int32_t most) {
    const bool time = model.time_congestion;
    if (model.per_idle_source) return scan(load, loss, most, time);
    const REAL alpha = share(load);
    const std::int32_t cap = most < never_blocking(time) ? most : never_blocking(time);
    const std::optional<CountFound> guess = scan(idle_traffic(alpha, loss), loss, cap, time);
    std::optional<CountFound> best;
    const auto blocks_below = [&](std::int32_t lines) {
      const REAL b = blocking(load, lines).value_or(kOne);
      if (!below(b, loss)) return false;
      if (!best || lines < best->lines) best = CountFound{lines, b};
      return true;
    };
    if (!smallest_count(1, cap, guess ? guess->lines : cap, blocks_below)) return std::nullopt;
    return best;
  }

  // The mean of the busy lines at lines for beta under the time-congestion distribution, by the
  // recurrence M_k = M_(k-1) (1 - E_k) + k E_k on the time congestion E_k at k lines, which keeps
  // every value between 0 and k; from S lines on no more lines are busy.
  std::optional<REAL> mean_busy(REAL beta, std::int32_t lines) {
    const std::int32_t last = lines < sources() ? lines : sources();
    if (!erlang::begin_run(budget)) return REAL{};
    const numbers::fields::Fields b = numbers::fields::fields_of(beta);
    numbers::fields::Fields e = kOneFields;
    REAL mean{};
    for (std::int32_t k = 1; k <= last; ++k) {
      e = next_engset(e, b, never_blocking(true) - k, k);
      if (numbers::fields::is_overflow(e)) return std::nullopt;
      const REAL busy = numbers::fields::real_of(e);
      mean = bounded(
          REALADD(bounded(REALMUL(mean, minus(kOne, busy))), bounded(REALMUL(INTTOREAL(k), busy))));
    }
    charge(0, last);
    return mean;
  }

  // The beta at which the congestion at lines meets loss, for lines that block; found by the
  // same search, from a bound that doubles until the congestion there reaches the loss.
  REAL idle_traffic_at(REAL loss, std::int32_t lines) {
    const bool time = model.time_congestion;
    Probe high{kOne, {}};
    for (;;) {
      const std::optional<REAL> e = congestion(high.x, lines, time);
      if (!e) return halved(high.x);
      high.residual = minus(*e, loss);
      if (!below(high.residual, REAL{})) break;
      const std::optional<REAL> twice = REALMUL(high.x, kTwo);
      if (!twice) return high.x;
      high.x = *twice;
    }
    const auto excess = [&](REAL beta) {
      return minus(congestion(beta, lines, time).value_or(kOne), loss);
    };
    return search_root({REAL{}, real_neg(loss)}, high, excess).x;
  }
};

ModelAnswer answer_without(ModelReason reason, const Sourcing& row) {
  ModelAnswer answer;
  answer.reason = reason;
  answer.passes = row.passes;
  return answer;
}

// S within its range, and a load of 0 or more, below S for the total traffic.
bool is_sourced_load(FiniteSources model, REAL load) {
  if (model.sources < 1 || model.sources > kMostSources || !is_load(load)) return false;
  return model.per_idle_source || below(load, INTTOREAL(model.sources));
}

}  // namespace

ModelAnswer finite_sources_lines(FiniteSources model, REAL loss, REAL load,
                                 erlang::Budget* budget) {
  Sourcing row{model, budget};
  if (!is_sourced_load(model, load) || !is_loss(loss))
    return answer_without(ModelReason::out_of_range, row);
  const std::optional<CountFound> found = row.lines_for(load, loss, kMostModelLines);
  if (!found)
    return answer_without(row.overflowed ? ModelReason::overflow : ModelReason::too_many_lines,
                          row);
  return ModelAnswer{
      .lines = found->lines, .load = load, .blocking = found->blocking, .passes = row.passes};
}

ModelAnswer finite_sources_loss(FiniteSources model, std::int32_t lines, REAL load,
                                erlang::Budget* budget) {
  Sourcing row{model, budget};
  if (!is_sourced_load(model, load) || !is_lines(lines))
    return answer_without(ModelReason::out_of_range, row);
  const std::optional<REAL> b = row.blocking(load, lines);
  if (!b) return answer_without(ModelReason::overflow, row);
  return ModelAnswer{.lines = lines, .load = load, .blocking = *b, .passes = row.passes};
}

std::optional<REAL> finite_sources_carried(FiniteSources model, std::int32_t lines, REAL load,
                                           erlang::Budget* budget) {
  Sourcing row{model, budget};
  if (!is_sourced_load(model, load) || !is_lines(lines)) return std::nullopt;
  if (model.per_idle_source) return row.mean_busy(load, lines);
  const REAL alpha = row.share(load);
  return row.mean_busy(Sourcing::idle_traffic(alpha, row.call_congestion(alpha, lines)), lines);
}

// The largest load whose lines answer is at most lines. Lines that block have a beta at which
// the congestion meets the loss, and from it the estimate; with the total traffic the load stays
// below S, so lines that never block take the largest five-digit load below S.
ModelAnswer finite_sources_load(FiniteSources model, std::int32_t lines, REAL loss,
                                erlang::Budget* budget) {
  Sourcing row{model, budget};
  if (!is_sourced_load(model, REAL{}) || !is_lines(lines) || !is_loss(loss))
    return answer_without(ModelReason::out_of_range, row);
  const bool blocks = lines < row.never_blocking(model.time_congestion);
  if (model.per_idle_source && !blocks) return answer_without(ModelReason::any_load, row);
  const REAL sources = INTTOREAL(model.sources);
  REAL estimate = sources;
  if (blocks) {
    const REAL beta = row.idle_traffic_at(loss, lines);
    if (model.per_idle_source) {
      estimate = beta;
    } else {
      const REAL busy = bounded(REALADD(kOne, bounded(REALMUL(beta, minus(kOne, loss)))));
      estimate = bounded(REALMUL(bounded(REALDIV(beta, busy)), sources));
    }
  }
  const auto carried = [&](REAL load) {
    if (!model.per_idle_source && !below(load, sources)) return false;
    return row.lines_for(load, loss, lines).has_value();
  };
  const std::optional<REAL> found = erlang::largest_five_digit_load(estimate, carried);
  if (!found) return answer_without(ModelReason::no_load, row);
  const std::optional<REAL> b = row.blocking(*found, lines);
  if (!b) return answer_without(ModelReason::overflow, row);
  return ModelAnswer{.lines = lines, .load = *found, .blocking = *b, .passes = row.passes};
}

}  // namespace erlang
