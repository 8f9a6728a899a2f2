#include "server/workers.h"

#include <poll.h>

#include <algorithm>

#include "server/limits.h"

namespace server {

void Task::stop(StopReason reason) {
  StopReason none = StopReason::none;
  // The reason first, so that a calculation that sees its budget ended finds why.
  if (stopped.compare_exchange_strong(none, reason)) budget.stop();
}

Workers::Workers(unsigned count, std::chrono::seconds deadline) : deadline_(deadline) {
  // With one worker asked for, a second takes the small calculations beside it.
  const unsigned threads = std::max(count, 2u);
  most_waiting_ = std::size_t{threads} * kWaitingPerWorker;
  threads_.reserve(threads);
  for (unsigned i = 0; i < threads; ++i) {
    threads_.emplace_back([this, small_only = i == 0] { run(small_only); });
  }
  watcher_ = std::thread([this] { watch(); });
}

Workers::~Workers() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  wake_small_.notify_all();
  for (std::thread& thread : threads_) thread.join();
  {
    std::lock_guard lock(mutex_);
    watch_ended_ = true;
  }
  watch_wake_.notify_all();
  watcher_.join();
}

bool Workers::submit(Size size, std::shared_ptr<Task> task, const std::function<void()>& admitted) {
  {
    std::lock_guard lock(mutex_);
    if (size == Size::small) {
      if (small_waiting_passes_ + task->estimate > most_waiting_ * kMaxPasses) return false;
      small_waiting_passes_ += task->estimate;
    } else if (large_.size() >= most_waiting_) {
      return false;
    }
    admitted();
    (size == Size::small ? small_ : large_).push_back(std::move(task));
  }
  wake_.notify_one();
  if (size == Size::small) wake_small_.notify_one();
  watch_wake_.notify_one();
  return true;
}

void Workers::run(bool small_only) {
  for (;;) {
    std::shared_ptr<Task> task;
    {
      std::unique_lock lock(mutex_);
      (small_only ? wake_small_ : wake_).wait(lock, [&] {
        return stopping_ || !small_.empty() || (!small_only && !large_.empty());
      });
      auto& queue = !small_.empty() || small_only ? small_ : large_;
      if (queue.empty()) return;  // stopping, and nothing left for this worker
      task = std::move(queue.front());
      queue.pop_front();
      if (&queue == &small_) small_waiting_passes_ -= task->estimate;
      running_.push_back({task, std::chrono::steady_clock::now()});
    }
    task->compute(*task);
    {
      std::lock_guard lock(mutex_);
      std::erase_if(running_, [&](const Running& r) { return r.task == task; });
    }
    task->deliver(*task);
  }
}

// Every so often while there are tasks: the sockets of those waiting and under way, and the time
// the running ones took. A task taken out of its queue is delivered here, outside the lock.
void Workers::watch() {
  std::unique_lock lock(mutex_);
  while (!watch_ended_) {
    if (small_.empty() && large_.empty() && running_.empty()) {
      watch_wake_.wait(lock);
    } else {
      watch_wake_.wait_for(lock, kWatchEvery);
    }
    const auto now = std::chrono::steady_clock::now();
    std::vector<std::shared_ptr<Task>> watched(small_.begin(), small_.end());
    watched.insert(watched.end(), large_.begin(), large_.end());
    for (const Running& r : running_) {
      watched.push_back(r.task);
      if (now - r.began >= deadline_) r.task->stop(StopReason::too_long);
    }
    if (watched.empty()) continue;
    lock.unlock();
    std::vector<std::shared_ptr<Task>> dropped;
    look_at(watched, dropped);
    for (const auto& task : dropped) task->deliver(*task);
    lock.lock();
  }
}

// Stops the tasks whose client has hung up, and takes those still queued out of their queue into
// dropped. A socket that the library closed after its task was delivered may be seen here once
// more; it can only stop a task that has finished.
void Workers::look_at(const std::vector<std::shared_ptr<Task>>& watched,
                      std::vector<std::shared_ptr<Task>>& dropped) {
  std::vector<pollfd> sockets;
  sockets.reserve(watched.size());
  for (const auto& task : watched) sockets.push_back({task->socket, POLLRDHUP, 0});
  if (poll(sockets.data(), sockets.size(), 0) <= 0) return;
  std::lock_guard lock(mutex_);
  for (std::size_t i = 0; i < sockets.size(); ++i) {
    if ((sockets[i].revents & (POLLRDHUP | POLLHUP | POLLERR | POLLNVAL)) == 0) continue;
    const std::shared_ptr<Task>& task = watched[i];
    task->stop(StopReason::client_gone);
    for (auto* queue : {&small_, &large_}) {
      const auto queued = std::find(queue->begin(), queue->end(), task);
      if (queued == queue->end()) continue;
      if (queue == &small_) small_waiting_passes_ -= task->estimate;
      queue->erase(queued);
      dropped.push_back(task);
    }
  }
}

}  // namespace server
