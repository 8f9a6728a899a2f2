// The threads that compute the rows, so that the event loop never waits for a calculation, and
// the watch over them. Calculations are shared out by their size, not by their client (every
// client of a loopback server has the same address): one worker takes only small ones, so that
// a small request is answered while every other worker is busy with large ones. Each size waits
// in a queue of its own, bounded (the large by their count, the small by their work); beyond it a
// calculation is refused at once. The watch looks at the connections of the calculations waiting
// and under way: one whose client has hung up is stopped at its next budget check, or taken out of
// its queue, and one that computes past the deadline is stopped too.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "commands/calculation.h"

namespace server {

enum class Size { small, large };

// Why a calculation was stopped before its end.
enum class StopReason : std::uint8_t { none, client_gone, too_long };

// One calculation handed to the workers.
struct Task {
  Task(int client, std::uint64_t passes) : socket(client), budget(passes) {}
  const int socket;  // the client's connection, which the watch only looks at
  commands::Budget budget;
  std::uint64_t estimate = 0;  // the passes its plan expects, for the bound of its queue
  std::atomic<StopReason> stopped{StopReason::none};
  // On a worker, within the budget.
  std::function<void(Task&)> compute;
  // Once the watch no longer looks at the socket: after compute, or in its place when the client
  // went while the task waited.
  std::function<void(Task&)> deliver;

  // Stops the calculation for the reason, unless it was stopped already.
  void stop(StopReason reason);
};

class Workers {
 public:
  // count calculations at once, on two threads at least: one of them takes only small ones;
  // each is stopped after deadline.
  Workers(unsigned count, std::chrono::seconds deadline);
  // Finishes the tasks queued, then joins.
  ~Workers();
  Workers(const Workers&) = delete;
  Workers& operator=(const Workers&) = delete;

  // Queues the task, calling admitted just before; false, and neither done, when its size's
  // queue is full.
  bool submit(Size size, std::shared_ptr<Task> task, const std::function<void()>& admitted);

 private:
  struct Running {
    std::shared_ptr<Task> task;
    std::chrono::steady_clock::time_point began;
  };

  void run(bool small_only);
  void watch();
  void look_at(const std::vector<std::shared_ptr<Task>>& watched,
               std::vector<std::shared_ptr<Task>>& dropped);

  std::mutex mutex_;
  std::condition_variable wake_;        // the workers that take every size
  std::condition_variable wake_small_;  // the one that takes small calculations only
  std::condition_variable watch_wake_;
  std::deque<std::shared_ptr<Task>> small_;
  std::deque<std::shared_ptr<Task>> large_;
  std::vector<Running> running_;
  std::size_t most_waiting_ = 0;  // large calculations waiting
  // Small ones are bounded by their work instead: as many as fit in the work of most_waiting_
  // large ones, so that a burst of tiny requests from many connections still waits its turn.
  std::uint64_t small_waiting_passes_ = 0;
  const std::chrono::seconds deadline_;
  bool stopping_ = false;
  bool watch_ended_ = false;
  std::vector<std::thread> threads_;
  std::thread watcher_;
};

}  // namespace server
