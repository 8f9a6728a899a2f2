#include "server/connections.h"

#include <fcntl.h>
#include <linux/tcp.h>
#include <netinet/in.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <optional>

#include "server/limits.h"

namespace server {
namespace {

// How often the heads under way are looked at: the deadline holds to within this.
constexpr std::chrono::milliseconds kSweep{250};

// The bytes the system has received on a connection, read or not; nullopt when it does not
// say.
std::optional<std::uint64_t> bytes_received(int socket) {
  tcp_info info{};
  socklen_t size = sizeof info;
  if (getsockopt(socket, IPPROTO_TCP, TCP_INFO, &info, &size) != 0) return std::nullopt;
  if (size < offsetof(tcp_info, tcpi_bytes_received) + sizeof info.tcpi_bytes_received) {
    return std::nullopt;
  }
  return info.tcpi_bytes_received;
}

}  // namespace

Connections::Connections(unsigned limit, HandOver hand_over)
    : limit_(limit), hand_over_(std::move(hand_over)) {
  if (pipe2(wake_, O_NONBLOCK | O_CLOEXEC) != 0) wake_[0] = wake_[1] = -1;
}

void Connections::start(int listening) {
  listening_ = listening;
  thread_ = std::thread([this] { run(); });
}

Connections::~Connections() {
  stop();
  for (const int end : wake_) {
    if (end >= 0) close(end);
  }
}

void Connections::stop_accepting() {
  std::unique_lock lock(mutex_);
  accepting_ = false;
  wake();
  changed_.wait(lock, [this] { return !listened_ || stopping_; });
  if (!listened_) close_listening();
}

void Connections::stop() {
  {
    std::lock_guard lock(mutex_);
    if (stopping_) return;
    stopping_ = true;
    wake();
  }
  if (thread_.joinable()) thread_.join();
  std::lock_guard lock(mutex_);
  close_listening();
}

void Connections::wake() {
  if (wake_[1] >= 0) (void)!write(wake_[1], "", 1);
}

void Connections::close_listening() {
  if (listening_ >= 0) close(listening_);
  listening_ = -1;
}

void Connections::run() {
  auto swept = Clock::now();
  auto listen_again = swept;
  for (;;) {
    bool listen = false;
    {
      std::lock_guard lock(mutex_);
      if (stopping_) return;
      if (!accepting_ && listened_) {
        listened_ = false;
        changed_.notify_all();
      }
      listen = listened_ && Clock::now() >= listen_again;
    }
    pollfd watched[2] = {{wake_[0], POLLIN, 0}, {listen ? listening_ : -1, POLLIN, 0}};
    if (poll(watched, 2, static_cast<int>(kSweep.count())) > 0 &&
        (watched[0].revents & POLLIN) != 0) {
      char ignored[64];
      while (read(wake_[0], ignored, sizeof ignored) > 0) {
      }
    }
    // Without a descriptor for the next one, the listening socket rests until the next sweep.
    if ((watched[1].revents & POLLIN) != 0 && !accept_waiting()) listen_again = swept + kSweep;
    if (Clock::now() - swept >= kSweep) {
      sweep();
      swept = Clock::now();
    }
  }
}

// Every connection that waits, each made room for or refused; false when the process has no
// descriptor left for one.
bool Connections::accept_waiting() {
  for (;;) {
    sockaddr_storage address{};
    socklen_t size = sizeof address;
    const int socket = accept4(listening_, reinterpret_cast<sockaddr*>(&address), &size,
                               SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (socket < 0) {
      if (errno == EINTR || errno == ECONNABORTED) continue;
      return errno != EMFILE && errno != ENFILE && errno != ENOBUFS && errno != ENOMEM;
    }
    {
      std::lock_guard lock(mutex_);
      if (counted() >= limit_ && !make_room()) {
        close(socket);
        continue;
      }
      held_[socket] = Held{Phase::handed, false, Clock::now(), 0};
    }
    if (!hand_over_(socket, reinterpret_cast<sockaddr*>(&address), size)) {
      std::lock_guard lock(mutex_);
      held_.erase(socket);
    }
  }
}

// Closes the connection that a newcomer may replace; false when every one is busy.
bool Connections::make_room() {
  int chosen = -1;
  int chosen_rank = 3;
  Clock::time_point chosen_since;
  for (const auto& [socket, held] : held_) {
    if (held.phase != Phase::waiting && held.phase != Phase::sending) continue;
    const int rank = held.phase == Phase::sending ? 0 : held.answered ? 2 : 1;
    if (rank < chosen_rank || (rank == chosen_rank && held.since < chosen_since)) {
      chosen = socket;
      chosen_rank = rank;
      chosen_since = held.since;
    }
  }
  if (chosen < 0) return false;
  close_held(chosen, held_[chosen]);
  return true;
}

// A head whose first byte has come starts its deadline; one past it is closed. A connection the
// library never took up is forgotten.
void Connections::sweep() {
  std::lock_guard lock(mutex_);
  const auto now = Clock::now();
  for (auto it = held_.begin(); it != held_.end();) {
    auto& [socket, held] = *it;
    if (held.phase == Phase::handed && now - held.since >= kHeadDeadline) {
      it = held_.erase(it);
      continue;
    }
    if (held.phase == Phase::waiting) {
      const std::optional<std::uint64_t> received = bytes_received(socket);
      if (!received || *received > held.received) {
        held.phase = Phase::sending;
        if (received) held.since = now;
      }
    }
    if (held.phase == Phase::sending && now - held.since >= kHeadDeadline) {
      close_held(socket, held);
    }
    ++it;
  }
}

// The library sees the end of the connection and closes it in its own turn.
void Connections::close_held(int socket, Held& held) {
  shutdown(socket, SHUT_RDWR);
  held.phase = Phase::closing;
}

std::size_t Connections::counted() const {
  std::size_t count = 0;
  for (const auto& entry : held_) count += entry.second.phase != Phase::closing ? 1 : 0;
  return count;
}

void Connections::started(int socket) {
  std::lock_guard lock(mutex_);
  Held& held = held_[socket];
  if (held.phase == Phase::closing) return;
  held = Held{Phase::waiting, false, Clock::now(), 0};
}

void Connections::head_received(int socket) {
  std::lock_guard lock(mutex_);
  const auto found = held_.find(socket);
  if (found != held_.end() && found->second.phase != Phase::closing) {
    found->second.phase = Phase::busy;
  }
}

void Connections::answered(int socket) {
  std::lock_guard lock(mutex_);
  const auto found = held_.find(socket);
  if (found == held_.end() || found->second.phase == Phase::closing) return;
  const std::optional<std::uint64_t> received = bytes_received(socket);
  found->second = Held{Phase::waiting, true, Clock::now(), received.value_or(0)};
}

void Connections::closed(int socket) {
  std::lock_guard lock(mutex_);
  held_.erase(socket);
}

}  // namespace server
