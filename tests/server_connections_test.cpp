// The page server's connections at their limits, through real sockets: a crowd of kept-alive
// clients all served, heads that trickle in a byte a second closed at their deadline while a
// request beside them is answered, and at the connection limit the order in which connections
// make room for a newcomer.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "server/server.h"
#include "tests/http_client.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// The client's own sockets, closed at the end whatever happened.
struct Sockets {
  std::vector<int> fds;
  ~Sockets() {
    for (const int fd : fds) close(fd);
  }
};

// The test holds thousands of sockets of its own.
void allow_open_files(rlim_t wanted) {
  rlimit limit{};
  if (getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur >= wanted) return;
  limit.rlim_cur = std::min(wanted, limit.rlim_max);
  setrlimit(RLIMIT_NOFILE, &limit);
}

std::string kept_alive_get(std::string_view target, std::uint16_t port) {
  return "GET " + std::string(target) + " HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) +
         "\r\n\r\n";
}

std::chrono::milliseconds left(Clock::time_point deadline) {
  return std::max(0ms,
                  std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()));
}

http::ServerProcess serve() {
  return http::ServerProcess({ERLANG_LINES, "serve", "--port", "0"});
}

TEST(server_connections, TwoThousandKeptAliveClientsAreAllServed) {
  allow_open_files(2300);
  auto server = serve();
  ASSERT_FALSE(server.address_line().empty());
  Sockets clients;
  for (int i = 0; i < 2000; ++i) {
    const int fd = http::connect_to(server.port());
    ASSERT_GE(fd, 0) << i;
    clients.fds.push_back(fd);
  }
  // Each connection asks twice, a page file and a calculation, and stays open between.
  for (const char* target : {"/style.css", "/api/lines?loss=0.01&load=10"}) {
    for (const int fd : clients.fds) {
      ASSERT_TRUE(http::send_all(fd, kept_alive_get(target, server.port())));
    }
    const auto deadline = Clock::now() + 60s;
    int answered = 0;
    for (const int fd : clients.fds) {
      const auto reply = http::read_reply(fd, left(deadline));
      answered += reply && reply->status == 200 ? 1 : 0;
    }
    EXPECT_EQ(answered, 2000) << target;
  }
  server.signal(SIGTERM);
  EXPECT_EQ(server.wait(), 0);
}

// 800 clients that send one byte of a header a second: every one is closed once its head has
// taken its time, though it never falls silent, and a normal request is answered meanwhile.
TEST(server_connections, HeadsThatTrickleAreClosedAndOthersServed) {
  allow_open_files(1100);
  auto server = serve();
  ASSERT_FALSE(server.address_line().empty());
  const std::string begun =
      "GET / HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(server.port()) + "\r\nX-Slow: ";
  Sockets slow;
  for (int i = 0; i < 800; ++i) {
    const int fd = http::connect_to(server.port());
    ASSERT_GE(fd, 0) << i;
    ASSERT_TRUE(http::send_all(fd, begun));
    slow.fds.push_back(fd);
  }
  std::optional<http::Reply> reply;
  std::thread client([&] {
    reply = http::exchange(server.port(), http::get("/api/lines?loss=0.01&load=10", server.port()),
                           40s);
  });
  std::vector<bool> ended(slow.fds.size(), false);
  std::size_t still_open = slow.fds.size();
  for (int second = 0; second < 45 && still_open > 0; ++second) {
    std::this_thread::sleep_for(1s);
    for (std::size_t i = 0; i < slow.fds.size(); ++i) {
      if (ended[i]) continue;
      ended[i] = http::ended_by_peer(slow.fds[i]) ||
                 send(slow.fds[i], "a", 1, MSG_NOSIGNAL | MSG_DONTWAIT) < 0;
      still_open -= ended[i] ? 1 : 0;
    }
  }
  client.join();
  ASSERT_TRUE(reply);
  EXPECT_EQ(reply->status, 200);
  EXPECT_EQ(still_open, 0u);
  server.signal(SIGTERM);
  EXPECT_EQ(server.wait(), 0);
}

class server_connections_at_limit : public testing::Test {
 protected:
  void start(unsigned connections) {
    server::ServerOptions options;
    options.site.port = 0;
    options.workers = 1;
    options.connections = connections;
    auto started = server::Server::start(options);
    ASSERT_TRUE(std::holds_alternative<std::unique_ptr<server::Server>>(started));
    server_ = std::move(std::get<std::unique_ptr<server::Server>>(started));
  }
  std::uint16_t port() const { return server_->port(); }
  // A new client whose request is answered and whose connection stays open.
  int newcomer() {
    const int fd = http::connect_to(port());
    const auto reply = fd >= 0 && http::send_all(fd, kept_alive_get("/style.css", port()))
                           ? http::read_reply(fd)
                           : std::nullopt;
    EXPECT_TRUE(reply && reply->status == 200);
    held_.fds.push_back(fd);
    return fd;
  }
  static bool closed_soon(int fd) {
    std::string ignored;
    return http::read_until_closed(fd, ignored, 10s);
  }

  std::unique_ptr<server::Server> server_;
  Sockets held_;
};

// With 8 at once: a working client kept alive and idle, a client that has sent nothing, and six
// heads under way, the first begun a second before the others.
TEST_F(server_connections_at_limit, TheLongestHeadMakesRoomFirst) {
  start(8);
  const int kept = newcomer();
  const int silent = http::connect_to(port());
  held_.fds.push_back(silent);
  std::vector<int> heads;
  for (int i = 0; i < 6; ++i) {
    heads.push_back(http::connect_to(port()));
    held_.fds.push_back(heads.back());
    ASSERT_TRUE(http::send_all(heads.back(), "GET / HTTP/1.1\r\nHo"));
    if (i == 0) std::this_thread::sleep_for(1s);
  }
  std::this_thread::sleep_for(600ms);  // the server has seen every head begin

  newcomer();
  EXPECT_TRUE(closed_soon(heads[0]));
  for (const int fd : {heads[1], silent, kept}) EXPECT_FALSE(http::ended_by_peer(fd));
  for (int i = 1; i < 6; ++i) newcomer();
  for (const int fd : heads) EXPECT_TRUE(closed_soon(fd));
  EXPECT_FALSE(http::ended_by_peer(silent));
  EXPECT_FALSE(http::ended_by_peer(kept));
  newcomer();
  EXPECT_TRUE(closed_soon(silent));
  EXPECT_FALSE(http::ended_by_peer(kept));
  newcomer();
  EXPECT_TRUE(closed_soon(kept));
}

// A connection whose calculation is under way (some 0.4 s of work: the newcomer comes 50 ms
// after it) is never closed for a newcomer: the newcomer is refused.
TEST_F(server_connections_at_limit, ABusyConnectionKeepsItsPlace) {
  start(1);
  std::optional<http::Reply> slow;
  std::thread client(
      [&] { slow = http::exchange(port(), http::get(std::string(SLOW_TARGET), port()), 30s); });
  std::this_thread::sleep_for(50ms);
  const auto refused = http::exchange(port(), http::get("/", port()), 10s);
  client.join();
  EXPECT_FALSE(refused);
  ASSERT_TRUE(slow);
  EXPECT_EQ(slow->status, 200);
}

}  // namespace
