// The lane search: up to kMostLanes searches in one loop, a pass of each in turn, so that the
// processor works on several divides at once. What a lane may assume of its pass is said in
// lane_pass.h; everything else is settled once per job, or by the plain operations.
#include "erlang/lanes.h"

#include <algorithm>
#include <array>
#include <limits>
#include <utility>
#include <vector>

#include "erlang/lane_pass.h"
#include "erlang/recurrence.h"

namespace erlang {

using namespace numbers;

using namespace numbers::fields;

namespace {

using detail::Lane;
using detail::LaneRules;

// A run's E(lines) where the lanes keep their answers; its count is not read.
LinesAnswer lines_answer_of(const LossAnswer& loss) {
  return {loss.outcome, 0, loss.blocking};
}

void set_too_many(LinesAnswer& answer) {
  answer.outcome = Outcome::too_many_lines;
  answer.lines = 0;
  answer.blocking = REAL{};
}

class LaneSearch {
 public:
  // at_limit: every search runs to its limit and is answered there with its E, as
  // loss_of_lines answers it (its jobs' loss is one that no E goes below).
  LaneSearch(std::span<const LinesJob> jobs, std::span<LinesAnswer> answers, Budget* budget,
             bool at_limit = false)
      : jobs_(jobs), answers_(answers), budget_(budget), at_limit_(at_limit) {}

  void run(int lanes);

 private:
  void order_by_load();
  template <LaneRules kRules>
  void run_with(Lane* lanes, int count);
  template <int K, LaneRules kRules>
  void run_lanes(Lane* lanes);
  bool start(Lane& lane);
  [[gnu::noinline]] bool plain_pass(Lane& lane);
  [[gnu::noinline]] void finish(const Lane& lane);
  [[gnu::noinline]] bool charge();
  [[gnu::noinline]] int settle(Lane* lanes, int count, unsigned declined);
  template <LaneRules kRules, int... k>
  bool turn_all(Lane* lanes, unsigned& declined, std::integer_sequence<int, k...>);
  [[gnu::noinline]] bool finish_at_zero(const Lane& lane);

  std::span<const LinesJob> jobs_;
  std::span<LinesAnswer> answers_;
  Budget* const budget_;
  const bool at_limit_;
  // The jobs by load, the largest first: the longest searches then come first, and the last
  // searches, which run with fewer lanes as the others run out of jobs, are the short ones.
  std::vector<std::uint32_t> order_;
  bool from_last_ = false;     // the loads ascend: no order_ is made, they are taken from the last
  std::size_t next_ = 0;       // the next job to start, in that order
  std::uint64_t charged_ = 0;  // passes made and not yet charged
  // Turns of the lanes until the next charge, and the lanes that take a pass in each.
  std::int64_t countdown_ = std::numeric_limits<std::int64_t>::max();
  int turning_ = 1;
  bool ended_ = false;  // the budget has ended
  // The product rule of every load that a lane takes, when they all have one.
  LaneRules rules_ = LaneRules::any;
};

// A search that ends where the lane stands: found below the loss, or at the job's limit.
void LaneSearch::finish(const Lane& lane) {
  const Fields ev = lane_loss(lane);
  LinesAnswer& answer = answers_[lane.job];
  // Field by field: an answer put together whole is built on the stack a part at a time and
  // read back at once, which the processor cannot forward and waits for, at every job's end.
  if (order_key(ev) < lane.stop_key || at_limit_) {
    answer.outcome = Outcome::answered;
    answer.lines = static_cast<std::int32_t>(lane.v);
    answer.blocking = real_of(ev);
  } else {
    set_too_many(answer);
  }
}

// A lane whose E has reached zero stays there: A * 0 is 0, V + 0 is V, and 0 / V is 0, every
// pass without a fault, and E = 0 is below the loss only where the lane's search ended at the
// zero (a loss above 0). So the search runs to its limit without a pass to compute, and its
// passes are charged a chunk at a time as run_passes charges them.
bool LaneSearch::finish_at_zero(const Lane& lane) {
  const std::int32_t most = jobs_[lane.job].most;
  for (auto v = static_cast<std::int32_t>(lane.v); v < most;) {
    const std::int32_t until = charge_point(budget_, v, most);
    if (!charge_run(budget_, v, until)) break;
    v = until;
  }
  LinesAnswer& answer = answers_[lane.job];
  if (at_limit_) {
    answer = {Outcome::answered, most, REAL{}};
  } else {
    set_too_many(answer);
  }
  if (!may_run(budget_)) ended_ = true;
  return false;
}

// Pass v + 1 by the plain operations, for what the fast pass leaves. False when the search has
// ended with it (a fault, or E at zero without an end here).
bool LaneSearch::plain_pass(Lane& lane) {
  const Pass pass = next_loss(lane_loss(lane), fields_of(jobs_[lane.job].load),
                              static_cast<std::int32_t>(lane.v + 1));
  if (pass.fault != PassFault::none) {
    answers_[lane.job] = {outcome_of(pass.fault), 0, REAL{}};
    return false;
  }
  lane.m = pass.ev.m;
  lane.exponent = pass.ev.exponent;
  ++lane.v;
  if (is_zero(pass.ev) && !detail::lane_ends(lane)) return finish_at_zero(lane);
  return true;
}

// Puts the next job that needs a lane into lane, from E(0) = 1 or after its first pass; the jobs
// that need none are answered on the way. False when no job is left or the budget has ended.
bool LaneSearch::start(Lane& lane) {
  while (!ended_ && next_ < jobs_.size()) {
    const std::size_t at = next_++;
    const std::size_t index = from_last_ ? jobs_.size() - 1 - at : order_[at];
    const LinesJob& job = jobs_[index];
    const Fields load = fields_of(job.load);
    const FastLoad fast = prepare_load(load);
    // Loads that no fast pass takes, and limits that allow no pass, are searches of their own.
    if (!fast.usable || job.most < 1) {
      answers_[index] = at_limit_ ? lines_answer_of(loss_of_lines(job.load, job.most, budget_))
                                  : find_lines(job.loss, job.load, job.most, budget_);
      if (!may_run(budget_)) ended_ = true;
      continue;
    }
    // The passes made so far are charged before the step, as one search after another charges
    // them, and the next charge comes where the budget has passes left after it.
    if (budget_ != nullptr && (!charge() || !begin_run(budget_) || !charge())) {
      ended_ = true;
      break;
    }
    lane = Lane{kLossOfNoLines.m,
                kLossOfNoLines.exponent,
                0,
                static_cast<std::uint32_t>(job.most),
                order_key(fields_of(job.loss)),
                fast,
                index};
    // A load with a short significand takes E(0) = 1 in its product as any E: its first pass is
    // the lane's own, in the loop beside the others', and the refill waits for no divide. The
    // full product's first pass is the plain one's.
    if (fast.rule != ProductRule::full) return true;
    const Pass first = next_loss(kLossOfNoLines, load, 1);
    ++charged_;
    if (first.fault != PassFault::none) {
      answers_[index] = {outcome_of(first.fault), 0, REAL{}};
      continue;
    }
    lane.m = first.ev.m;
    lane.exponent = first.ev.exponent;
    lane.v = 1;
    if (detail::lane_ends(lane)) {
      finish(lane);
    } else if (!is_zero(first.ev) || finish_at_zero(lane)) {
      return true;
    }
  }
  return false;
}

// Charges the passes made since the last charge and counts the turns until the next one; false
// when the budget has ended.
bool LaneSearch::charge() {
  if (budget_ == nullptr) return true;
  if (!budget_->charge(charged_)) {
    ended_ = true;
    return false;
  }
  charged_ = 0;
  const std::int32_t chunk = charge_point(budget_, 0, Budget::kChunk);
  countdown_ = std::max<std::int64_t>(1, chunk / turning_);
  return true;
}

// The lanes after a turn whose passes were not all taken, or whose searches did not all go on:
// in lane order, each pass left to the plain operations, and each search that ended answered and
// its lane refilled. A lane left without a job is dropped, the lanes after it moving down; the
// count of lanes left.
int LaneSearch::settle(Lane* lanes, int count, unsigned declined) {
  int k = 0;
  for (int at = 0; at < count; ++at) {
    Lane& lane = lanes[k];
    if (k != at) lane = lanes[at];
    bool going_on = true;
    if (declined >> at & 1u) going_on = plain_pass(lane);
    if (going_on && detail::lane_ends(lane)) {
      finish(lane);
      going_on = false;
    }
    if (going_on || start(lane)) ++k;
    if (ended_) return 0;
  }
  return k;
}

// A pass of each of K lanes, every lane's before any lane's search is looked at: a search's end
// is the branch that the processor cannot foresee, and what it issued before it stands. False
// when a pass was left (declined names the lanes) or a search ended.
template <LaneRules kRules, int... k>
[[gnu::always_inline]] inline bool LaneSearch::turn_all(Lane* lanes, unsigned& declined,
                                                        std::integer_sequence<int, k...>) {
  declined = ((static_cast<unsigned>(!detail::lane_pass<kRules>(lanes[k])) << k) | ...);
  // Every lane's end is looked at, none skipped: one branch for them all.
  bool ends = false;
  ((ends |= detail::lane_ends(lanes[k])), ...);
  return (declined == 0) & !ends;
}

template <LaneRules kRules>
void LaneSearch::run_with(Lane* lanes, int count) {
  switch (count) {
    case 4:
      return run_lanes<4, kRules>(lanes);
    case 3:
      return run_lanes<3, kRules>(lanes);
    case 2:
      return run_lanes<2, kRules>(lanes);
    case 1:
      return run_lanes<1, kRules>(lanes);
    default:
      return;
  }
}

// K lanes in turn, each pass of one lane independent of the others' until a search ends; then
// the lane takes the next job, or, with none left, the loop goes on with fewer lanes.
template <int K, LaneRules kRules>
void LaneSearch::run_lanes(Lane* lanes) {
  turning_ = K;
  if (!charge()) return;
  // The counts of the loop kept in locals, so that they stay in registers, and handed back
  // where the budget or a refill takes them.
  std::int64_t countdown = countdown_;
  std::uint64_t charged = charged_;
  for (;;) {
    if (--countdown == 0) [[unlikely]] {
      charged_ = charged;
      if (!charge()) return;
      countdown = countdown_;
      charged = charged_;
    }
    charged += K;
    unsigned declined = 0;
    if (!turn_all<kRules>(lanes, declined, std::make_integer_sequence<int, K>{})) [[unlikely]] {
      charged_ = charged;
      countdown_ = countdown;
      const int left = settle(lanes, K, declined);
      if (ended_) return;
      if (left != K) return run_with<kRules>(lanes, left);
      countdown = countdown_;
      charged = charged_;
    }
  }
}

// Ranges of loads come in ascending, so they are taken from the last; any other order is sorted.
// On the way, whether all the loads that lanes take have one product rule.
void LaneSearch::order_by_load() {
  from_last_ = true;
  bool first = true;  // no load that a lane takes met yet
  std::int64_t last_key = std::numeric_limits<std::int64_t>::min();
  for (const LinesJob& job : jobs_) {
    const Fields load = fields_of(job.load);
    const std::int64_t key = order_key(load);
    if (key < last_key) from_last_ = false;
    last_key = key;
    const FastLoad fast = prepare_load(load);
    if (fast.usable) {
      const LaneRules rules = detail::only(fast.rule);
      rules_ = first || rules == rules_ ? rules : LaneRules::any;
      first = false;
    }
  }
  if (from_last_) return;
  std::vector<std::pair<std::int64_t, std::uint32_t>> keys(jobs_.size());
  for (std::uint32_t i = 0; i < jobs_.size(); ++i)
    keys[i] = {order_key(fields_of(jobs_[i].load)), i};
  std::stable_sort(keys.begin(), keys.end(),
                   [](const auto& a, const auto& b) { return a.first > b.first; });
  order_.resize(keys.size());
  for (std::size_t i = 0; i < keys.size(); ++i) order_[i] = keys[i].second;
}

void LaneSearch::run(int lanes) {
  for (std::size_t i = 0; i < jobs_.size(); ++i) set_too_many(answers_[i]);
  order_by_load();
  std::array<Lane, kMostLanes> state{};
  int filled = 0;
  while (filled < std::clamp(lanes, 1, kMostLanes) && start(state[filled])) ++filled;
  switch (rules_) {
    case LaneRules::short_whole:
      run_with<LaneRules::short_whole>(state.data(), filled);
      break;
    case LaneRules::short_operand:
      run_with<LaneRules::short_operand>(state.data(), filled);
      break;
    case LaneRules::full:
      run_with<LaneRules::full>(state.data(), filled);
      break;
    case LaneRules::any:
      run_with<LaneRules::any>(state.data(), filled);
      break;
  }
  if (budget_ != nullptr && charged_ > 0) budget_->charge(charged_);
}

}  // namespace

void find_lines_each(std::span<const LinesJob> jobs, std::span<LinesAnswer> answers, Budget* budget,
                     int lanes) {
  LaneSearch(jobs, answers, budget).run(lanes);
}

void loss_of_lines_each(std::span<const LossJob> jobs, std::span<LossAnswer> answers,
                        Budget* budget, int lanes) {
  std::vector<LinesJob> searches(jobs.size());
  for (std::size_t i = 0; i < jobs.size(); ++i) searches[i] = {REAL{}, jobs[i].load, jobs[i].lines};
  std::vector<LinesAnswer> found(jobs.size());
  LaneSearch(searches, found, budget, true).run(lanes);
  for (std::size_t i = 0; i < jobs.size(); ++i) answers[i] = {found[i].outcome, found[i].blocking};
}

}  // namespace erlang
