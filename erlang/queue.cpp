// Calls that wait (Erlang C). Erlang B at N lines comes from the shared recurrence with its fast
// pass, and C, the waits and the service level from it at that count. C falls and SL rises as
// lines are added, so the lines question runs the recurrence upward once and stops at the first
// count above the load that meets the target, as the plain search stops at its loss.
#include "erlang/queue.h"

#include <cstdint>
#include <optional>

#include "erlang/five_digit_load.h"
#include "erlang/model_arithmetic.h"

namespace erlang {

using namespace numbers;

namespace {

// The waits at `lines` for a load below them whose Erlang B is `blocking`; empty when a wait
// would pass the largest REAL.
std::optional<QueueAnswer> waits_at(const Queue& model, std::int32_t lines, REAL load,
                                    REAL blocking) {
  const REAL n = INTTOREAL(lines);
  // N - A (1 - B) >= N - A > 0: neither difference can reach 0.
  const REAL carried = bounded(REALMUL(load, minus(kOne, blocking)));
  const REAL waiting = bounded(REALDIV(bounded(REALMUL(n, blocking)), minus(n, carried)));
  const REAL gap = minus(n, load);
  const std::optional<REAL> per_waiting = REALDIV(model.holding, gap);
  if (!per_waiting) return std::nullopt;
  const std::optional<REAL> mean_wait = REALMUL(waiting, *per_waiting);
  if (!mean_wait) return std::nullopt;
  QueueAnswer answer{.row = {.lines = lines, .load = load, .blocking = blocking},
                     .waiting = waiting,
                     .mean_wait = *mean_wait,
                     .mean_wait_waiting = *per_waiting};
  if (model.within) {
    // A rate times T past the largest REAL leaves no call unanswered: e^-x is 0.
    REAL share_late{};
    if (const std::optional<REAL> served = REALMUL(gap, *model.within)) {
      if (const std::optional<REAL> x = REALDIV(*served, model.holding)) {
        share_late = bounded(REALMUL(waiting, bounded(real_exp(real_neg(*x)))));
      }
    }
    answer.service_level = minus(kOne, share_late);
  }
  return answer;
}

// Whether the waits meet the target: C below it, or SL at least it.
bool meets(const Queue& model, const QueueAnswer& at, REAL target) {
  if (model.within) return !below(at.service_level, target);
  return below(at.waiting, target);
}

// The first count of lines above the load; empty when it would pass most.
std::optional<std::int32_t> first_above(REAL load, std::int32_t most) {
  const std::optional<RealWhole> whole = real_integer_part(load);
  if (!whole || whole->value >= static_cast<std::uint64_t>(most)) return std::nullopt;
  return static_cast<std::int32_t>(whole->value) + 1;
}

bool is_queue(const Queue& model) {
  return below(REAL{}, model.holding) && (!model.within || !model.within->negative());
}

// The smallest count up to most that meets the target, with its waits; the reason in the row
// otherwise (too_many_lines, or overflow for a wait past the largest REAL).
QueueAnswer smallest_meeting(const Queue& model, REAL target, REAL load, std::int32_t most,
                             Budget* budget) {
  QueueAnswer found{.row = {.reason = ModelReason::too_many_lines, .load = load}};
  const std::optional<std::int32_t> first = first_above(load, most);
  if (!first) return found;
  const Run run = run_passes(
      fields::fields_of(load), Cursor{}, most,
      [&](std::int32_t v, fields::Fields ev) {
        if (v < *first) return false;
        const std::optional<QueueAnswer> at = waits_at(model, v, load, fields::real_of(ev));
        if (!at) {
          found.row.reason = ModelReason::overflow;
          return true;
        }
        if (!meets(model, *at, target)) return false;
        found = *at;
        return true;
      },
      budget);
  found.row.passes = run.at.v;
  if (run.fault != PassFault::none) found.row.reason = ModelReason::overflow;
  return found;
}

QueueAnswer out_of_range() {
  return QueueAnswer{.row = {.reason = ModelReason::out_of_range}};
}

}  // namespace

QueueAnswer queue_lines(Queue model, REAL target, REAL load, Budget* budget) {
  if (!is_queue(model) || !is_loss(target) || !is_load(load)) return out_of_range();
  return smallest_meeting(model, target, load, kMostModelLines, budget);
}

QueueAnswer queue_loss(Queue model, std::int32_t lines, REAL load, Budget* budget) {
  if (!is_queue(model) || !is_lines(lines) || !is_load(load)) return out_of_range();
  const ModelAnswer given{.lines = lines, .load = load};
  if (!below(load, INTTOREAL(lines))) {
    QueueAnswer overloaded{.row = given};
    overloaded.row.reason = ModelReason::overloaded;
    return overloaded;
  }
  std::int64_t passes = 0;
  const REAL blocking = erlang_b(load, lines, passes, budget);
  std::optional<QueueAnswer> at = waits_at(model, lines, load, blocking);
  if (!at) {
    at = QueueAnswer{.row = given};
    at->row.reason = ModelReason::overflow;
  }
  at->row.passes = passes;
  return *at;
}

// The largest five-digit load whose lines answer is at most lines. N (1 - target) is the load at
// one line and a start near enough elsewhere for the search's gallop.
QueueAnswer queue_load(Queue model, std::int32_t lines, REAL target, Budget* budget) {
  if (!is_queue(model) || !is_lines(lines) || !is_loss(target)) return out_of_range();
  std::int64_t passes = 0;
  const auto carried = [&](REAL load) {
    const QueueAnswer at = smallest_meeting(model, target, load, lines, budget);
    passes += at.row.passes;
    return at.row.answered();
  };
  const REAL estimate = bounded(REALMUL(INTTOREAL(lines), minus(kOne, target)));
  const std::optional<REAL> found = largest_five_digit_load(estimate, carried);
  if (!found) {
    QueueAnswer none{.row = {.reason = ModelReason::no_load, .lines = lines}};
    none.row.passes = passes;
    return none;
  }
  QueueAnswer answer = queue_loss(model, lines, *found, budget);
  answer.row.passes += passes;
  return answer;
}

}  // namespace erlang
