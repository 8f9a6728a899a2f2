// The server's connections, accepted here and handed to the HTTP library, for the rules that the
// library has no words for. Every connection waiting on the listening socket is accepted at once
// (the library's loop takes one a turn, too few for a crowd of clients). A request head must be
// whole within kHeadDeadline of its first byte, however slowly it trickles in; the library's idle
// timeout starts again at every byte. At the connection limit a newcomer makes room by closing
// the connection that has spent longest sending its head; then one that has sent nothing since
// it was accepted; then the kept-alive one idle longest; with every connection busy, the
// newcomer is refused.
#pragma once

#include <sys/socket.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <unordered_map>

namespace server {

class Connections {
 public:
  // Gives an accepted socket to the HTTP library; false when the library refused it (and
  // closed it).
  using HandOver = std::function<bool(int socket, const sockaddr* address, socklen_t size)>;

  Connections(unsigned limit, HandOver hand_over);
  ~Connections();
  Connections(const Connections&) = delete;
  Connections& operator=(const Connections&) = delete;

  unsigned limit() const { return limit_; }

  // Takes over the listening socket and starts the thread that accepts and watches.
  void start(int listening);
  // Closes the listening socket, so that the system refuses new connections at once.
  void stop_accepting();
  // Ends the thread; what is open stays with the library.
  void stop();

  // What the library's thread tells of a connection, by its socket.
  void started(int socket);
  void head_received(int socket);  // the head is whole: the request is under way
  void answered(int socket);       // its answer is sent: the next head may come
  void closed(int socket);

 private:
  using Clock = std::chrono::steady_clock;
  enum class Phase { handed, waiting, sending, busy, closing };
  struct Held {
    Phase phase = Phase::handed;
    bool answered = false;       // has had an answer: the connection of a working client
    Clock::time_point since;     // when the phase began
    std::uint64_t received = 0;  // bytes received by then
  };

  void run();
  bool accept_waiting();
  bool make_room();
  void sweep();
  void close_held(int socket, Held& held);
  void wake();
  void close_listening();
  std::size_t counted() const;

  int listening_ = -1;
  const unsigned limit_;
  HandOver hand_over_;
  int wake_[2] = {-1, -1};
  std::mutex mutex_;
  std::condition_variable changed_;
  std::unordered_map<int, Held> held_;
  bool accepting_ = true;  // wanted
  bool listened_ = true;   // the thread still watches the listening socket
  bool stopping_ = false;  // or never started
  std::thread thread_;
};

}  // namespace server
