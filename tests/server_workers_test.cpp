// The page server's workers over loopback, each test against a server of its own: a small
// request answered while every other worker computes a large one, a client that hangs up freeing
// its worker, the bounded queue, the pass budget that stops a calculation and the deadline
// behind it, and a tiny one whose work outruns the event loop's bound handed to a worker. A budget
// far above the server's own lets a calculation run for minutes, so that only the server's own stop
// can end it within a test's guard.
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "server/limits.h"
#include "server/server.h"
#include "server/test_seam.h"
#include "tests/http_client.h"

namespace {

using namespace std::chrono_literals;

// Some 20,000 million passes: minutes of one core.
constexpr std::string_view kLong =
    "/api/lines?loss=0.01&load=1000:1999.9:0.1&sources=1000000&per_idle_source=1";
constexpr std::string_view kSmall = "/api/lines?loss=0.01&load=10";
// Large by its estimate, and done in well under a second.
constexpr std::string_view kLargeish = "/api/lines?loss=0.01&load=1:3000:1";
constexpr std::uint64_t kAmple = 1'000'000'000'000;

// A deadline far off, unless the test is of the deadline: only the server's other stops end a
// long request within the guards.
std::unique_ptr<server::Server> start(unsigned workers, std::uint64_t max_passes,
                                      std::chrono::seconds deadline = 600s) {
  server::ServerOptions options;
  options.site.port = 0;
  options.site.max_passes = max_passes;
  options.workers = workers;
  options.compute_deadline = deadline;
  auto started = server::Server::start(options);
  if (auto* reason = std::get_if<std::string>(&started)) {
    ADD_FAILURE() << *reason;
    return nullptr;
  }
  return std::move(std::get<std::unique_ptr<server::Server>>(started));
}

// A request sent on a connection of its own, whose reply is read later; hung up at the end.
class Pending {
 public:
  Pending(std::uint16_t port, std::string_view target) : fd_(http::connect_to(port)) {
    EXPECT_GE(fd_, 0);
    const std::string request = http::get(target, port);
    EXPECT_EQ(send(fd_, request.data(), request.size(), MSG_NOSIGNAL),
              static_cast<ssize_t>(request.size()));
  }
  ~Pending() { hang_up(); }
  Pending(const Pending&) = delete;
  Pending& operator=(const Pending&) = delete;

  // Whether the server has written or closed anything yet.
  bool answered() const {
    pollfd watched{fd_, POLLIN, 0};
    return poll(&watched, 1, 0) > 0;
  }
  std::optional<http::Reply> reply(std::chrono::milliseconds guard = 30s) {
    std::string bytes;
    if (!http::read_until_closed(fd_, bytes, guard)) return std::nullopt;
    return http::parse_reply(bytes);
  }
  void hang_up() {
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
  }

 private:
  int fd_;
};

std::vector<std::unique_ptr<Pending>> begin_requests(std::uint16_t port, std::string_view target,
                                                     int count) {
  std::vector<std::unique_ptr<Pending>> requests;
  for (int i = 0; i < count; ++i) requests.push_back(std::make_unique<Pending>(port, target));
  return requests;
}

std::optional<http::Reply> get(std::uint16_t port, std::string_view target) {
  return http::exchange(port, http::get(target, port), 30s);
}

// With three workers: two take the first two long requests and the third waits; the worker kept
// for small requests answers the small one while all three are still under way.
TEST(server_workers, ASmallRequestIsAnsweredWhileEveryOtherWorkerIsBusy) {
  const auto server = start(3, kAmple);
  ASSERT_TRUE(server);
  const auto large = begin_requests(server->port(), kLong, 3);
  std::this_thread::sleep_for(200ms);  // let them be taken first
  const auto reply = get(server->port(), kSmall);
  ASSERT_TRUE(reply);
  EXPECT_EQ(reply->status, 200);
  EXPECT_EQ(reply->body.rfind("{\"rows\": [{\"loss\":\"0.01\",\"load\":\"10\",\"lines\":18", 0),
            0u);
  for (const auto& request : large) EXPECT_FALSE(request->answered());
}

// Two long requests whose clients hang up, on the one worker that takes large requests: the one
// under way stops, the one waiting leaves its queue, and the next large request is served.
TEST(server_workers, AClientThatHangsUpFreesItsWorker) {
  const auto server = start(2, kAmple);
  ASSERT_TRUE(server);
  auto large = begin_requests(server->port(), kLong, 2);
  std::this_thread::sleep_for(200ms);
  for (const auto& request : large) request->hang_up();
  const auto reply = get(server->port(), kLargeish);
  ASSERT_TRUE(reply);
  EXPECT_EQ(reply->status, 200);
}

// Two workers, one of them for large requests: one large under way and four waiting at most;
// the rest are refused at once with 503 and Retry-After, while small requests have their own
// queue and are still answered.
TEST(server_workers, BeyondTheQueueARequestIsRefusedAtOnce) {
  const auto server = start(2, kAmple);
  ASSERT_TRUE(server);
  const auto large = begin_requests(server->port(), kLong, 7);
  std::vector<Pending*> refused;
  for (const auto deadline = std::chrono::steady_clock::now() + 30s;
       refused.size() < 2 && std::chrono::steady_clock::now() < deadline;) {
    refused.clear();
    for (const auto& request : large) {
      if (request->answered()) refused.push_back(request.get());
    }
    std::this_thread::sleep_for(10ms);
  }
  ASSERT_GE(refused.size(), 2u);
  for (Pending* request : refused) {
    const auto reply = request->reply();
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->status, 503);
    EXPECT_EQ(reply->header("retry-after"), "1");
    EXPECT_EQ(reply->header("content-type"), "application/json");
    EXPECT_EQ(reply->body, "{\"error\": \"the server is busy: try again in a moment\"}\n");
  }
  std::size_t waiting = 0;
  for (const auto& request : large) waiting += request->answered() ? 0 : 1;
  EXPECT_GE(waiting, 4u);
  const auto small = get(server->port(), kSmall);
  ASSERT_TRUE(small);
  EXPECT_EQ(small->status, 200);
}

// Under a budget of two million passes: a request estimated within it that takes more is
// stopped by its budget and answered 413 with the passes it had taken, the same each time, and
// without its rows; one estimated beyond it is refused before any work.
TEST(server_workers, TheBudgetStopsACalculationThatTakesMore) {
  const auto server = start(2, 2'000'000);
  ASSERT_TRUE(server);
  const std::string target = "/api/lines?loss=0.01&load=9999.9&sources=10000&time_congestion=1";
  const auto first = get(server->port(), target);
  ASSERT_TRUE(first);
  EXPECT_EQ(first->status, 413);
  EXPECT_EQ(first->header("content-type"), "application/json");
  const std::string opening = "{\"error\": \"the request asks for ";
  const std::string closing = " passes, more than the 2000000 one request may take\"}\n";
  ASSERT_EQ(first->body.rfind(opening, 0), 0u) << first->body;
  ASSERT_GT(first->body.size(), opening.size() + closing.size());
  EXPECT_EQ(first->body.substr(first->body.size() - closing.size()), closing);
  const std::string asked =
      first->body.substr(opening.size(), first->body.size() - opening.size() - closing.size());
  EXPECT_GT(std::stoull(asked), 2'000'000u);
  const auto again = get(server->port(), target);
  ASSERT_TRUE(again);
  EXPECT_EQ(again->body, first->body);

  const auto estimated = get(server->port(), kLargeish);
  ASSERT_TRUE(estimated);
  EXPECT_EQ(estimated->status, 413);
  EXPECT_EQ(estimated->body.rfind(opening, 0), 0u);
}

// The deadline is the backstop behind a budget estimated wrong: here no budget stops the long
// request, and the deadline of one second does, with 503.
TEST(server_workers, ACalculationPastItsDeadlineIsAnswered503) {
  const auto server = start(2, kAmple, 1s);
  ASSERT_TRUE(server);
  const auto reply = get(server->port(), kLong);
  ASSERT_TRUE(reply);
  EXPECT_EQ(reply->status, 503);
  EXPECT_EQ(reply->body, "{\"error\": \"the calculation ran past its deadline\"}\n");
}

// Estimated well within the event loop's bound, and more work than that: a loss this small
// needs more lines past the load than the estimate allows for.
constexpr std::string_view kTinyEstimate = "/api/lines?loss=1E-38&load=5500";

server::Calculation calculation_of(const server::Request& request, const server::Site& site) {
  server::Routed outcome = server::route(request, site);
  EXPECT_TRUE(std::holds_alternative<server::Calculation>(outcome));
  return std::get<server::Calculation>(std::move(outcome));
}

// A tiny calculation answered at once is the response that the handler gives on its own, byte
// for byte, in either format and under each model; a larger one is left to the workers.
TEST(server_workers, ATinyCalculationAnsweredAtOnceIsTheHandlersAnswer) {
  server::Site site;
  site.check_host = false;
  const struct {
    std::string_view path;
    std::vector<server::QueryPair> query;
    bool at_once;
  } cases[] = {
      {"/api/lines", {{"loss", "0.01"}, {"load", "100"}}, true},
      {"/api/loss", {{"lines", "10"}, {"load", "10"}, {"format", "csv"}}, true},
      {"/api/load", {{"lines", "10"}, {"loss", "1%"}}, true},
      {"/api/lines", {{"loss", "0.01"}, {"load", "10"}, {"recall", "0.5"}}, true},
      {"/api/lines", {{"loss", "0.01"}, {"load", "1:100:1"}}, false},
  };
  for (const auto& c : cases) {
    const server::Request request{"GET", c.path, std::nullopt, c.query};
    const std::optional<server::Response> quick =
        server::answer_at_once(calculation_of(request, site), site);
    ASSERT_EQ(quick.has_value(), c.at_once) << c.path << " " << c.query.size();
    if (!quick) continue;
    const server::Response expected = server::respond(request, site);
    EXPECT_EQ(quick->status, expected.status) << c.path;
    EXPECT_EQ(quick->content_type, expected.content_type) << c.path;
    EXPECT_EQ(quick->headers, expected.headers) << c.path;
    EXPECT_EQ(quick->body, expected.body) << c.path;
  }
}

// Estimated within the event loop's budget, and more work than that budget: the loop's bound,
// or a server's own budget below it. The loop's budget runs out on the way, within its limit,
// and the request still gets the answer that the handler gives on its own, a 413 where the
// server's budget runs out too: a worker computed it within the whole budget.
TEST(server_workers, ATinyEstimateWhoseWorkIsLargerGetsItsAnswer) {
  const struct {
    std::string_view target;
    std::string load;
    std::uint64_t max_passes;
    unsigned status;
  } cases[] = {
      {kTinyEstimate, "5500", server::kMaxPasses, 200},
      {"/api/lines?loss=1E-38&load=1000", "1000", 1300, 413},
  };
  for (const auto& c : cases) {
    server::Site site;
    site.check_host = false;
    site.max_passes = c.max_passes;
    const server::Request request{
        "GET", c.target, std::nullopt, {{"loss", "1E-38"}, {"load", c.load}}};
    const server::Calculation calculation = calculation_of(request, site);
    const std::uint64_t limit = std::min(server::kQuickPasses, c.max_passes);
    ASSERT_LT(calculation.plan.estimated_passes(), limit) << c.target;
    commands::Budget bound(limit);
    server::answer(calculation, bound);
    ASSERT_TRUE(bound.exceeded()) << c.target;
    EXPECT_LE(bound.spent(), limit + commands::Budget::kStepCost) << c.target;
    EXPECT_FALSE(server::answer_at_once(calculation, site)) << c.target << " left to a worker";
    const server::Response expected = server::respond(request, site);
    ASSERT_EQ(expected.status, c.status) << c.target;

    const auto server = start(2, c.max_passes);
    ASSERT_TRUE(server);
    const auto reply = get(server->port(), c.target);
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->status, static_cast<int>(c.status)) << c.target;
    EXPECT_EQ(reply->body, expected.body) << c.target;
  }
}

// Many such requests at once, and tiny ones beside them: the page is answered while they are
// under way, and each of them with its rows.
TEST(server_workers, ThePageIsAnsweredWhileTinyRequestsRun) {
  const auto server = start(2, server::kMaxPasses);
  ASSERT_TRUE(server);
  const auto alone = get(server->port(), kTinyEstimate);
  const auto small_alone = get(server->port(), kSmall);
  ASSERT_TRUE(alone && small_alone);
  auto requests = begin_requests(server->port(), kTinyEstimate, 40);
  auto small = begin_requests(server->port(), kSmall, 40);
  const auto page = get(server->port(), "/");
  ASSERT_TRUE(page);
  EXPECT_EQ(page->status, 200);
  EXPECT_EQ(page->header("content-type"), "text/html; charset=utf-8");
  for (const auto& [pending, body] :
       {std::pair{&requests, alone->body}, {&small, small_alone->body}}) {
    for (const auto& request : *pending) {
      const auto reply = request->reply();
      ASSERT_TRUE(reply);
      EXPECT_EQ(reply->status, 200);
      EXPECT_EQ(reply->body, body);
    }
  }
}

// Bodies that come in at once share the server's room: a body past its own limit is refused
// with 413, one that finds the room full with 503, and a body dropped gives its room back.
TEST(server_workers, TheBodiesHeldAtOnceShareTheServersRoom) {
  server::Bodies bodies(10, 6);
  server::Body first, second, third;
  EXPECT_TRUE(bodies.keep(first, "abcd"));
  EXPECT_TRUE(bodies.keep(first, "ef"));
  EXPECT_FALSE(bodies.keep(first, "g"));
  ASSERT_TRUE(first.refused.has_value());
  EXPECT_EQ(first.refused->status, 413u);
  EXPECT_EQ(first.bytes, "");  // dropped, its room given back
  EXPECT_TRUE(bodies.keep(second, "123456"));
  EXPECT_TRUE(bodies.keep(third, "7890"));
  EXPECT_FALSE(bodies.keep(third, "x"));
  ASSERT_TRUE(third.refused.has_value());
  EXPECT_EQ(third.refused->status, 503u);
  EXPECT_FALSE(bodies.keep(third, "y"));  // refused once for all
  bodies.drop(second);
  server::Body fourth, fifth;
  EXPECT_TRUE(bodies.keep(fourth, "123456"));
  EXPECT_TRUE(bodies.keep(fifth, "7890"));
}

}  // namespace
