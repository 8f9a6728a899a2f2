// Work items computed on several threads and taken on the calling thread in their own order, as
// soon as each is ready, with a bounded number waiting: the rows of a table come out in order
// while later rows are still being computed.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace commands {

// Runs make(t) for t = 0 .. count - 1 on threads workers and calls take(result, more) for each
// on this thread in the order of t; more tells whether the next result is already there. At
// most ahead results are made before they are taken. When take returns false no further work
// starts, and ordered_work returns false once the workers have finished what they began.
// With no workers, each result is made on this thread just before it is taken, and the next
// counts as there: it is made at once when asked for.
template <typename Result, typename Make, typename Take>
bool ordered_work(std::size_t count, unsigned threads, std::size_t ahead, Make&& make,
                  Take&& take) {
  if (threads == 0) {
    for (std::size_t t = 0; t < count; ++t) {
      if (!take(make(t), t + 1 < count)) return false;
    }
    return true;
  }
  std::mutex mutex;
  std::condition_variable changed;
  std::vector<std::optional<Result>> slots(count);
  std::size_t next = 0;   // the next item to start
  std::size_t taken = 0;  // the items taken so far
  bool stopped = false;

  const auto work = [&] {
    std::unique_lock lock(mutex);
    for (;;) {
      changed.wait(lock, [&] { return stopped || next >= count || next < taken + ahead; });
      if (stopped || next >= count) return;
      const std::size_t t = next++;
      lock.unlock();
      Result result = make(t);
      lock.lock();
      slots[t].emplace(std::move(result));
      changed.notify_all();
    }
  };
  std::vector<std::jthread> workers;
  workers.reserve(threads);
  for (unsigned i = 0; i < threads; ++i) workers.emplace_back(work);

  bool completed = true;
  for (std::unique_lock lock(mutex); taken < count;) {
    changed.wait(lock, [&] { return slots[taken].has_value(); });
    Result result = std::move(*slots[taken]);
    slots[taken].reset();
    ++taken;
    const bool more = taken < count && slots[taken].has_value();
    changed.notify_all();
    lock.unlock();
    const bool go_on = take(std::move(result), more);
    lock.lock();
    if (!go_on) {
      stopped = true;
      completed = false;
      changed.notify_all();
      break;
    }
  }
  workers.clear();  // joins
  return completed;
}

}  // namespace commands
