// Calls that wait (Erlang C), a model beside the loss models (models.h): a call that finds every
// line busy waits, as long as it takes, for the next free one, and the calls are served in the
// order they came; holding times are exponential. For N lines and a load A below N, the
// probability that a call waits is C = N B / (N - A (1 - B)), B Erlang B at N lines; the mean
// wait of all calls W = C h / (N - A), of the calls that wait h / (N - A); the share of calls
// answered within T is SL = 1 - C e^(-(N - A) T / h), h the mean holding time.
#pragma once

#include <cstdint>
#include <optional>

#include "erlang/models.h"
#include "numbers/real.h"

namespace erlang {

struct Queue {
  numbers::REAL holding = numbers::REAL::kOne;  // h, above 0: 1 measures the waits in holding times
  // T in the unit of h, 0 or more: the target is then the share of calls answered within T, and
  // the answers give it; otherwise the target is the probability of waiting.
  std::optional<numbers::REAL> within;
};

// One row's answer: the row of the loss models (lines, load, the blocking B at them, passes,
// reason) and the waits at its lines and load.
struct QueueAnswer {
  ModelAnswer row;
  numbers::REAL waiting{};            // C
  numbers::REAL mean_wait{};          // W, over all calls, in the unit of h
  numbers::REAL mean_wait_waiting{};  // over the calls that wait
  numbers::REAL service_level{};      // with within
};

// The three questions (models.h), the target read as the model says: the smallest lines whose C
// is below it, or whose SL is at least it; C (W, SL) at the lines; the largest five-digit load
// that the lines take at it. A load at or above the lines is the reason overloaded.
QueueAnswer queue_lines(Queue model, numbers::REAL target, numbers::REAL load,
                        erlang::Budget* budget = nullptr);
QueueAnswer queue_loss(Queue model, std::int32_t lines, numbers::REAL load,
                       erlang::Budget* budget = nullptr);
QueueAnswer queue_load(Queue model, std::int32_t lines, numbers::REAL target,
                       erlang::Budget* budget = nullptr);

}  // namespace erlang
