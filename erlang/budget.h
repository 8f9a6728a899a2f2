// The work one calculation may take, in passes of the loss recurrence, and a stop asked from
// outside it (its client gone, say). The searches charge the budget as they go: a step for each
// run of passes, then its passes a chunk at a time, so that the hot loop only meets its chunk's
// end where it met its last count. Once the budget has ended, every search returns soon with an
// answer that means nothing, and the caller asks the budget before it uses any. A search given
// no budget runs to its end.
#pragma once

#include <algorithm>
#include <atomic>
#include <cstdint>

namespace erlang {

class Budget {
 public:
  // Passes charged at once, at most: a stop is seen within this many passes, a limit within
  // the passes it has left (charge_point).
  static constexpr std::int32_t kChunk = 1 << 14;
  // Each run of passes comes with a step of the search around it (its REAL arithmetic, a load
  // read from its text), which costs about as much as this many passes (about a microsecond):
  // where the runs are short, the steps are most of the work.
  static constexpr std::uint64_t kStepCost = 64;

  explicit Budget(std::uint64_t limit) : limit_(limit) {}
  Budget(const Budget&) = delete;
  Budget& operator=(const Budget&) = delete;

  // Counts passes as spent; false once the calculation is to end.
  bool charge(std::uint64_t passes) {
    const std::uint64_t spent = spent_.fetch_add(passes, std::memory_order_relaxed) + passes;
    return spent <= limit_ && !stop_.load(std::memory_order_relaxed);
  }
  // From any thread: the calculation ends at its next charge.
  void stop() { stop_.store(true, std::memory_order_relaxed); }

  std::uint64_t limit() const { return limit_; }
  std::uint64_t spent() const { return spent_.load(std::memory_order_relaxed); }
  // More passes were charged than the limit.
  bool exceeded() const { return spent() > limit_; }
  // Exceeded or stopped: what has been computed since means nothing.
  bool ended() const { return exceeded() || stop_.load(std::memory_order_relaxed); }

 private:
  const std::uint64_t limit_;
  std::atomic<std::uint64_t> spent_{0};
  std::atomic<bool> stop_{false};
};

// Whether work may go on: no budget, or one that has not ended.
inline bool may_run(const Budget* budget) {
  return budget == nullptr || !budget->ended();
}

// Whether a run of passes may begin: no budget, or one that has not ended and takes its step.
inline bool begin_run(Budget* budget) {
  return budget == nullptr || (!budget->ended() && budget->charge(Budget::kStepCost));
}

// The count at which a run from count to last, of passes that cost `cost` each, charges next:
// last itself without a budget. A chunk, or the passes left within the limit and one more, so
// that a small budget holds its run to its limit rather than to a chunk.
inline std::int32_t charge_point(const Budget* budget, std::int32_t count, std::int32_t last,
                                 std::uint64_t cost = 1) {
  if (budget == nullptr) return last;
  const std::uint64_t spent = budget->spent();
  const std::uint64_t left = spent < budget->limit() ? (budget->limit() - spent) / cost : 0;
  const auto chunk = static_cast<std::int32_t>(std::min<std::uint64_t>(Budget::kChunk, left + 1));
  return last - count <= chunk ? last : count + chunk;
}

// Charges the passes from count `from` to `to` (cost each) when there is a budget; false when
// the run is to end.
inline bool charge_run(Budget* budget, std::int32_t from, std::int32_t to, std::uint64_t cost = 1) {
  return budget == nullptr || budget->charge(static_cast<std::uint64_t>(to - from) * cost);
}

}  // namespace erlang
