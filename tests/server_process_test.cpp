// `erlang-lines serve` as a whole process: its address line, the stop on a signal that lets a
// request under way finish, the second Ctrl-C, what it says when it cannot listen, and idle
// clients and large requests that do not starve the others.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "tests/http_client.h"

namespace {

using namespace std::chrono_literals;

// Takes its own copy of the arguments and puts the program and its command in front: {"--port",
// "0"} becomes {ERLANG_LINES, "serve", "--port", "0"}. Port 0 lets the system pick a free port, so
// a test must read server.port() before it can connect.
http::ServerProcess serve(std::vector<std::string> args) {
  args.insert(args.begin(), {ERLANG_LINES, "serve"});
  return http::ServerProcess(args);
}

// A calculation that takes a good part of a second on one core, so that a signal sent just
// after it was asked for arrives while it is under way.
std::string slow_request(std::uint16_t port) {
  return http::get(std::string(SLOW_TARGET), port);
}

TEST(server_process, WritesItsAddressAndStopsOnSigterm) {
  auto server = serve({"--port", "0"});
  const std::string line = server.address_line();
  // rfind with position 0 can match only at the start, so this is a prefix test. The port is left
  // out of it because the system chose it.
  ASSERT_EQ(line.rfind("http://127.0.0.1:", 0), 0u) << line;
  EXPECT_EQ(line.back(), '/');
  EXPECT_GT(server.port(), 0);
  const auto reply = http::exchange(server.port(), http::get("/", server.port()));
  ASSERT_TRUE(reply);
  EXPECT_EQ(reply->status, 200);
  server.signal(SIGTERM);
  // A stop by SIGTERM is a normal end: exit code 0 and, below, nothing on the error stream.
  EXPECT_EQ(server.wait(), 0);
  EXPECT_EQ(server.error_text(), "");
}

// Runs the same scene for SIGTERM and SIGINT, each with a fresh server: one worker is busy with a
// slow calculation when the signal comes, and the client must still get the whole answer before
// the process ends with 0.
TEST(server_process, ARequestUnderWayAtSigtermCompletes) {
  for (const int stop : {SIGTERM, SIGINT}) {
    auto server = serve({"--port", "0", "-j", "1"});
    ASSERT_FALSE(server.address_line().empty());
    std::optional<http::Reply> reply;
    std::thread client([&] { reply = http::exchange(server.port(), slow_request(server.port())); });
    // Gives the request time to arrive. A signal sent at once could come before the client has
    // connected, and the test would then try a refused connection instead of a drain.
    std::this_thread::sleep_for(50ms);
    server.signal(stop);
    // The client thread writes reply through a reference, so it has to be joined before reply is
    // read. It also has to come before the ASSERT, which returns on failure: destroying a thread
    // that is still joinable ends the whole test program.
    client.join();
    ASSERT_TRUE(reply) << stop;
    EXPECT_EQ(reply->status, 200) << stop;
    EXPECT_EQ(reply->body.rfind("{\"rows\": [", 0), 0u) << stop;
    EXPECT_EQ(server.wait(), 0) << stop;
    // A new connection after the stop is refused.
    EXPECT_EQ(http::connect_to(server.port()), -1);
  }
}

// Here the signal falls in the middle of a request's head rather than in its calculation. The
// server has to go on reading from a connection whose request has begun, answer it, and only then
// close the connection and exit.
TEST(server_process, ARequestBegunAtSigtermIsAnswered) {
  auto server = serve({"--port", "0"});
  ASSERT_FALSE(server.address_line().empty());
  const int fd = http::connect_to(server.port());
  ASSERT_GE(fd, 0);
  const std::string request = http::get("/api/lines?loss=0.01&load=10", server.port());
  // All but the last 10 bytes, not a true half. The blank line that ends the head is among the 10
  // held back, so the server cannot take the request as complete before the signal.
  const std::size_t half = request.size() - 10;
  ASSERT_EQ(send(fd, request.data(), half, MSG_NOSIGNAL), static_cast<ssize_t>(half));
  std::this_thread::sleep_for(200ms);
  server.signal(SIGTERM);
  // Lets the server act on the signal while the head is still unfinished; without this pause the
  // rest could arrive before the stop has begun.
  std::this_thread::sleep_for(200ms);
  const std::size_t rest = request.size() - half;
  ASSERT_EQ(send(fd, request.data() + half, rest, MSG_NOSIGNAL), static_cast<ssize_t>(rest));
  std::string bytes;
  EXPECT_TRUE(http::read_until_closed(fd, bytes, 10s));
  close(fd);
  const auto reply = http::parse_reply(bytes);
  ASSERT_TRUE(reply);
  EXPECT_EQ(reply->status, 200);
  EXPECT_EQ(reply->body.rfind("{\"rows\": [", 0), 0u);
  EXPECT_EQ(server.wait(), 0);
}

// The first SIGINT starts the drain, the second must cut it short. Success is judged by how the
// process ended and by the time it took, not by the replies, which the clients throw away.
TEST(server_process, ASecondCtrlCEndsItAtOnce) {
  auto server = serve({"--port", "0", "-j", "1"});
  ASSERT_FALSE(server.address_line().empty());
  const int fd = http::connect_to(server.port());
  ASSERT_GE(fd, 0);
  // Three slow calculations in a row on one worker keep the drain waiting.
  const std::string slow = slow_request(server.port());
  std::thread clients[3];
  // The threads use server and slow by reference; both outlive them because the threads are joined
  // before the test returns.
  for (auto& c : clients) c = std::thread([&] { http::exchange(server.port(), slow); });
  std::this_thread::sleep_for(50ms);
  const auto begun = std::chrono::steady_clock::now();
  server.signal(SIGINT);
  std::this_thread::sleep_for(50ms);
  server.signal(SIGINT);
  // An exit code cannot be negative, so -SIGINT stands for a process that the signal itself ended,
  // unlike the 0 of a finished drain.
  EXPECT_EQ(server.wait(), -SIGINT);
  // The time runs from the first signal and so includes the 50 ms between the two.
  EXPECT_LT(std::chrono::steady_clock::now() - begun, 1s);
  for (auto& c : clients) c.join();
  close(fd);
}

// Three ways to fail before listening: a port already held, an address that is not this machine's,
// and a host name where an address is due. Each must leave the address line empty, write one exact
// message and exit with 1, the code that sets them apart from the usage errors, which exit with 2.
TEST(server_process, AnAddressThatCannotBeBoundIsOneLineAndExit1) {
  auto first = serve({"--port", "0"});
  ASSERT_FALSE(first.address_line().empty());
  const std::string taken = std::to_string(first.port());
  struct Case {
    std::vector<std::string> args;
    std::string message;
  };
  const std::vector<Case> cases = {
      {{"--port", taken},
       "erlang-lines serve: cannot listen on 127.0.0.1:" + taken + ": Address already in use\n"},
      {{"--bind", "192.0.2.1", "--port", "0"},
       "erlang-lines serve: cannot listen on 192.0.2.1:0: Cannot assign requested address\n"},
      {{"--bind", "example.org"},
       "erlang-lines serve: 'example.org' is not an IPv4 or IPv6 address\n"},
  };
  for (const Case& c : cases) {
    auto second = serve(c.args);
    EXPECT_EQ(second.address_line(), "") << c.args[1];
    EXPECT_EQ(second.wait(), 1) << c.args[1];
    EXPECT_EQ(second.error_text(), c.message);
  }
  first.signal(SIGTERM);
  EXPECT_EQ(first.wait(), 0);
}

// Each case pairs a command line with its message. Mistakes in the form of the line, such as an
// unknown, repeated or valueless option, end with the hint at --help; values out of range name the
// range instead. "-j2 --jobs 2" counts as a repeat because both spell one option, and after "--"
// even "--port" is a plain argument.
TEST(server_process, UsageErrorsExit2) {
  const std::string help = " (try erlang-lines serve --help)";
  const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
      {{"--port"}, "option '--port' needs a value" + help},
      {{"--port", "65536"}, "--port takes a port number from 0 to 65535"},
      {{"--port", "-1"}, "--port takes a port number from 0 to 65535"},
      {{"--port=-1"}, "--port takes a port number from 0 to 65535"},
      {{"-j", "0"}, "-j '0' must be a whole number from 1 to 1024"},
      {{"-j1025"}, "-j '1025' must be a whole number from 1 to 1024"},
      {{"--jobs=x"}, "-j 'x' must be a whole number from 1 to 1024"},
      {{"--port", "0", "--port=1"}, "option '--port' given twice" + help},
      {{"-j2", "--jobs", "2"}, "option '--jobs' given twice" + help},
      {{"--verbose"}, "unknown option '--verbose' for serve" + help},
      {{"--help=me"}, "unknown option '--help=me' for serve" + help},
      {{"8080"}, "unknown argument '8080' for serve" + help},
      {{"--", "--port"}, "unknown argument '--port' for serve" + help},
  };
  for (const auto& [args, message] : cases) {
    auto server = serve(args);
    EXPECT_EQ(server.address_line(), "");
    EXPECT_EQ(server.wait(), 2) << args[0];
    EXPECT_EQ(server.error_text(), "erlang-lines: " + message + "\n");
  }
  // Help answers whatever values the line holds; a fault of the options goes first.
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"--help"}, {"--port", "65536", "-h"}}) {
    auto server = serve(args);
    // With help there is no address to write, so address_line() gives the first line of the help
    // text. The port 65536 beside -h would otherwise exit with 2, as in the cases above.
    EXPECT_EQ(server.address_line(), "Usage: erlang-lines serve [--bind ADDR] [--port N] [-j N]");
    EXPECT_EQ(server.wait(), 0);
  }
}

// The options as every command of the program spells them: --name=VALUE, -jN.
TEST(server_process, OptionsTakeTheirValuesInEitherSpelling) {
  auto server = serve({"--port=0", "-j2", "--bind=127.0.0.1"});
  // An address line appears only if all three spellings were accepted; a rejected one would leave
  // it empty.
  ASSERT_EQ(server.address_line().rfind("http://127.0.0.1:", 0), 0u);
  server.signal(SIGTERM);
  EXPECT_EQ(server.wait(), 0);
}

// Every interface of a family: reachable from the network, and said so; the line gives the
// loopback address of the family, which a browser opens and which answers.
TEST(server_process, EveryInterfaceWritesTheLoopbackAddress) {
  struct Case {
    std::string bind;
    bool ipv6;
    std::string host;  // as the line and the Host header write it
    std::string family;
  };
  for (const Case& c :
       {Case{"0.0.0.0", false, "127.0.0.1", "IPv4"}, Case{"::", true, "[::1]", "IPv6"}}) {
    // A system without IPv6 fails already at making the socket. The IPv4 case stands first in the
    // list, so it has been checked by the time a skip leaves the test.
    if (c.ipv6) {
      const int probe = socket(AF_INET6, SOCK_STREAM, 0);
      if (probe < 0) GTEST_SKIP() << "no IPv6 on this machine";
      close(probe);
    }
    auto server = serve({"--bind", c.bind, "--port", "0"});
    const std::string line = server.address_line();
    // The socket can be made and the bind still fail, for example where IPv6 is built in but
    // switched off on the interfaces.
    if (c.ipv6 && line.empty()) GTEST_SKIP() << ":: cannot be bound here: " << server.error_text();
    const std::string at = c.host + ":" + std::to_string(server.port());
    EXPECT_EQ(line, "http://" + at + "/");
    const int fd = http::connect_to(server.port(), c.ipv6);
    ASSERT_GE(fd, 0) << c.bind;
    // Connection: close makes the server end the connection after its reply, which is what lets
    // read_until_closed return before its 10 s are over.
    const std::string request = "GET / HTTP/1.1\r\nHost: " + at + "\r\nConnection: close\r\n\r\n";
    send(fd, request.data(), request.size(), MSG_NOSIGNAL);
    std::string bytes;
    EXPECT_TRUE(http::read_until_closed(fd, bytes, 10s));
    close(fd);
    EXPECT_EQ(bytes.rfind("HTTP/1.1 200", 0), 0u) << c.bind;
    server.signal(SIGTERM);
    EXPECT_EQ(server.wait(), 0);
    EXPECT_EQ(server.error_text(), "erlang-lines serve: warning: " + c.bind + " listens on every " +
                                       c.family +
                                       " interface: the page is reachable from the network\n");
  }
}

TEST(server_process, OtherAddresses) {
  // Any 127.0.0.0/8 address is loopback: no warning, and its own name is a valid Host.
  {
    auto server = serve({"--bind", "127.0.0.2", "--port", "0"});
    const std::string line = server.address_line();
    ASSERT_EQ(line.rfind("http://127.0.0.2:", 0), 0u) << line;
    const std::string p = std::to_string(server.port());
    for (const auto& [host, status] : std::vector<std::pair<std::string, std::string>>{
             {"127.0.0.2:" + p, "200"}, {"localhost:" + p, "200"}, {"127.0.0.3:" + p, "403"}}) {
      const int fd = http::connect_to(server.port(), false, "127.0.0.2");
      ASSERT_GE(fd, 0);
      const std::string request =
          "GET / HTTP/1.1\r\nHost: " + host + "\r\nConnection: close\r\n\r\n";
      send(fd, request.data(), request.size(), MSG_NOSIGNAL);
      std::string bytes;
      EXPECT_TRUE(http::read_until_closed(fd, bytes, 10s));
      close(fd);
      // "HTTP/1.1 " is 9 characters and the status 3, so the first 12 hold just these two.
      EXPECT_EQ(bytes.substr(0, 12), "HTTP/1.1 " + status) << host;
    }
    server.signal(SIGTERM);
    EXPECT_EQ(server.wait(), 0);
    EXPECT_EQ(server.error_text(), "");
  }
  const int probe = socket(AF_INET6, SOCK_STREAM, 0);
  if (probe < 0) GTEST_SKIP() << "no IPv6 on this machine";
  close(probe);
  auto server = serve({"--bind", "::1", "--port", "0"});
  const std::string line = server.address_line();
  if (line.empty()) GTEST_SKIP() << "::1 cannot be bound here: " << server.error_text();
  EXPECT_EQ(line, "http://[::1]:" + std::to_string(server.port()) + "/");
  const int fd = http::connect_to(server.port(), true);
  ASSERT_GE(fd, 0);
  const std::string request = "GET / HTTP/1.1\r\nHost: [::1]:" + std::to_string(server.port()) +
                              "\r\nConnection: close\r\n\r\n";
  ASSERT_EQ(send(fd, request.data(), request.size(), MSG_NOSIGNAL),
            static_cast<ssize_t>(request.size()));
  std::string bytes;
  EXPECT_TRUE(http::read_until_closed(fd, bytes, 10s));
  close(fd);
  EXPECT_EQ(bytes.rfind("HTTP/1.1 200", 0), 0u);
  server.signal(SIGTERM);
  EXPECT_EQ(server.wait(), 0);
}

// An IPv4 address written as IPv6 is the IPv4 address: listened on, shown and checked as such.
TEST(server_process, AnIpv4AddressWrittenAsIpv6IsThatAddress) {
  // The last spelling gives the IPv4 part in hexadecimal: 7f00:1 is the bytes 7f 00 00 01, that is
  // 127.0.0.1.
  for (const char* written : {"::ffff:127.0.0.1", "::FFFF:127.0.0.1", "0:0:0:0:0:ffff:7f00:1"}) {
    auto server = serve({"--bind", written, "--port", "0"});
    const std::string line = server.address_line();
    const std::string p = std::to_string(server.port());
    ASSERT_EQ(line, "http://127.0.0.1:" + p + "/") << server.error_text();
    const int fd = http::connect_to(server.port(), false, "127.0.0.1");
    ASSERT_GE(fd, 0);
    const std::string request =
        "GET / HTTP/1.1\r\nHost: 127.0.0.1:" + p + "\r\nConnection: close\r\n\r\n";
    send(fd, request.data(), request.size(), MSG_NOSIGNAL);
    std::string bytes;
    EXPECT_TRUE(http::read_until_closed(fd, bytes, 10s));
    close(fd);
    EXPECT_EQ(bytes.substr(0, 12), "HTTP/1.1 200") << written;
    server.signal(SIGTERM);
    EXPECT_EQ(server.wait(), 0);
    EXPECT_EQ(server.error_text(), "") << "a loopback address: no warning";
  }
}

// With -j 1 a second worker takes the small requests: one asked after four large ones, which the
// one worker for large requests takes in turn, is answered before the last of them.
TEST(server_process, WithOneWorkerASmallRequestStillGoesFirst) {
  // The order of the steps carries this test: four large requests are sent without reading their
  // replies, the small one is sent and awaited, and the fourth large one is looked at the moment
  // the small reply is in.
  auto server = serve({"--port", "0", "-j", "1"});
  ASSERT_FALSE(server.address_line().empty());
  std::vector<int> large;
  for (int i = 0; i < 4; ++i) {
    const int fd = http::connect_to(server.port());
    ASSERT_GE(fd, 0);
    const std::string request = slow_request(server.port());
    ASSERT_EQ(send(fd, request.data(), request.size(), MSG_NOSIGNAL),
              static_cast<ssize_t>(request.size()));
    large.push_back(fd);
  }
  const auto small =
      http::exchange(server.port(), http::get("/api/lines?loss=0.01&load=10", server.port()), 30s);
  pollfd last{large.back(), POLLIN, 0};
  // A timeout of 0 makes poll look without waiting. Any wait here, or a check placed between the
  // small reply and this line, would give the last large request time to finish and blur the
  // order.
  const bool last_answered = poll(&last, 1, 0) > 0;
  ASSERT_TRUE(small);
  EXPECT_EQ(small->status, 200);
  EXPECT_FALSE(last_answered);
  // Going first must not cost the others their answers: the four large requests are still served
  // in full.
  for (const int fd : large) {
    std::string bytes;
    EXPECT_TRUE(http::read_until_closed(fd, bytes, 30s));
    EXPECT_EQ(bytes.rfind("HTTP/1.1 200", 0), 0u);
    close(fd);
  }
  server.signal(SIGTERM);
  EXPECT_EQ(server.wait(), 0);
}

// 200 connections against two workers: were a worker tied to each open connection, the request
// would find none free. It must be answered within 10 s all the same, and afterwards the server
// must close the idle connections by itself.
TEST(server_process, IdleConnectionsDoNotStarveARequest) {
  auto server = serve({"--port", "0", "-j", "2"});
  ASSERT_FALSE(server.address_line().empty());
  std::vector<int> idle;
  for (int i = 0; i < 200; ++i) {
    const int fd = http::connect_to(server.port());
    ASSERT_GE(fd, 0) << i;
    idle.push_back(fd);
  }
  // Half of them slow: a head begun and never ended.
  for (std::size_t i = 0; i < idle.size(); i += 2) {
    // 18 is the length of this text: 14 for the request line, 2 for its line end and 2 for "Ho".
    send(idle[i], "GET / HTTP/1.1\r\nHo", 18, MSG_NOSIGNAL);
  }
  const auto begun = std::chrono::steady_clock::now();
  const auto reply =
      http::exchange(server.port(), http::get("/api/lines?loss=0.01&load=10", server.port()), 10s);
  const auto took = std::chrono::steady_clock::now() - begun;
  ASSERT_TRUE(reply);
  EXPECT_EQ(reply->status, 200);
  // The time is printed and not judged; the limit that holds is the 10 s given to the exchange.
  std::cout << "a request beside 200 idle connections took "
            << std::chrono::duration_cast<std::chrono::microseconds>(took).count() << " us\n";
  // And the idle ones are closed once they have sent nothing for the idle timeout.
  std::string ignored;
  // One of each kind: the front, index 0, has begun a head, and the back, index 199, is odd and
  // has sent nothing. The second wait is shorter because it starts when the first has ended.
  EXPECT_TRUE(http::read_until_closed(idle.front(), ignored, 15s));
  EXPECT_TRUE(http::read_until_closed(idle.back(), ignored, 5s));
  for (int fd : idle) close(fd);
  server.signal(SIGTERM);
  EXPECT_EQ(server.wait(), 0);
}

}  // namespace
