// The page server and the request's own faults, in exact bytes over loopback: the Host given
// once, a NUL byte wherever it stands in the head, parameters without a name, and API requests
// that a page of another site had the browser send.
#include <gtest/gtest.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

#include "server/server.h"
#include "tests/http_client.h"

namespace {

class server_protocol : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    server::ServerOptions options;
    options.site.port = 0;
    auto started = server::Server::start(options);
    ASSERT_TRUE(std::holds_alternative<std::unique_ptr<server::Server>>(started));
    running_ = std::move(std::get<std::unique_ptr<server::Server>>(started)).release();
  }
  static void TearDownTestSuite() { delete running_; }

  static std::string host() { return "127.0.0.1:" + std::to_string(running_->port()); }
  static http::Reply request(const std::string& bytes) {
    return http::exchange(running_->port(), bytes).value_or(http::Reply{});
  }
  // GET target with the given header lines and Connection: close.
  static std::string get(const std::string& target, const std::string& lines) {
    return "GET " + target + " HTTP/1.1\r\n" + lines + "Connection: close\r\n\r\n";
  }
  static std::string error(const std::string& message) {
    return "{\"error\": \"" + message + "\"}\n";
  }

  static server::Server* running_;
};

server::Server* server_protocol::running_ = nullptr;

const std::string kMalformed = "the request head holds a NUL byte or a malformed header line";

TEST_F(server_protocol, TheHostIsGivenOnce) {
  const std::string h = "Host: " + host() + "\r\n";
  const std::vector<std::pair<std::string, std::string>> cases = {
      {get("/", h + h), error("the request has more than one Host")},
      {get("/", h + "host: evil.example\r\n"), error("the request has more than one Host")},
      {get("/api/lines?loss=0.01&load=10", h + "X-A: b\r\n" + h),
       error("the request has more than one Host")},
      {get("/", ""), error("an HTTP/1.1 request needs a Host")},
      {get("/", "Host : " + host() + "\r\n"), error(kMalformed)},
  };
  for (const auto& [bytes, body] : cases) {
    const http::Reply reply = request(bytes);
    EXPECT_EQ(reply.status, 400) << bytes;
    EXPECT_EQ(reply.body, body) << bytes;
    EXPECT_EQ(reply.header("x-content-type-options"), "nosniff") << bytes;
  }
  EXPECT_EQ(request("GET / HTTP/1.0\r\n\r\n").status, 200);
}

// Each head is served without the NUL byte that '@' marks and refused with it, however its lines
// are laid out.
TEST_F(server_protocol, ANulByteInTheHeadIsRefused) {
  const std::string h = "Host: " + host() + "\r\n";
  const std::vector<std::string> heads = {
      get("/@", h),
      get("/sty@le.css", h),
      get("/api/lines?loss=0.01&load=10@", h),
      get("/api/lines?loss=0.01&load=1@0", h),
      get("/api/lines?loss=1%25&lo%61d=1%30", h + "X-A: a@b\r\n"),
      get("/", "Host: 127.0.0.1:@" + std::to_string(running_->port()) + "\r\n"),
      get("/", h + "X-A: \t a@b  \t\r\nX-B:\r\nX-C: \r\n"),
      get("/", h + "Cookie: k=v@w; l=m\r\n"),
      "\r\n" + get("/", h + "X-A: @x\r\n"),
      "GET / HTTP/1.1\nHost: " + host() + "\nX-A: a@b\nConnection: close\n\n",
      "GET / HTTP/1.0\r\nX-A: a@b\r\n\r\n",
      "HEAD /app.js HTTP/1.1\r\n" + h + "X-A: a@b\r\nConnection: close\r\n\r\n",
  };
  for (const std::string& head : heads) {
    std::string clean = head, faulty = head;
    clean.erase(clean.find('@'), 1);
    faulty[faulty.find('@')] = '\0';
    EXPECT_EQ(request(clean).status, 200) << clean;
    const http::Reply refused = request(faulty);
    EXPECT_EQ(refused.status, 400) << clean;
    EXPECT_EQ(refused.body, head.rfind("HEAD", 0) == 0 ? "" : error(kMalformed)) << clean;
  }
  EXPECT_EQ(request(get(std::string("/\0x", 3), h)).body, error(kMalformed));
  // In a header's name the library itself refuses it, finding no colon.
  EXPECT_EQ(request(get("/", h + std::string("X\0Y: z\r\n", 8))).status, 400);
  // A folded header line is refused too.
  EXPECT_EQ(request(get("/", h + "X-A: a\r\n b\r\n")).body, error(kMalformed));
  // Of two requests sent together, only the one with the NUL byte is refused.
  const int fd = http::connect_to(running_->port());
  ASSERT_GE(fd, 0);
  const std::string first = "GET /style.css HTTP/1.1\r\n" + h + "\r\n";
  ASSERT_TRUE(http::send_all(fd, first + get(std::string("/\0x", 3), h)));
  // Both replies may come in one read: take all the bytes, then the replies one after another.
  std::string bytes;
  ASSERT_TRUE(http::read_until_closed(fd, bytes, std::chrono::seconds(10)));
  close(fd);
  const auto served = http::parse_reply(bytes);
  ASSERT_TRUE(served);
  const std::size_t next = bytes.find(
      "HTTP/1.1 ", bytes.find("\r\n\r\n") + std::stoul(served->header("content-length")));
  ASSERT_NE(next, std::string::npos) << bytes;
  const auto refused = http::parse_reply(std::string_view(bytes).substr(next));
  ASSERT_TRUE(refused);
  EXPECT_EQ(served->status, 200);
  EXPECT_EQ(refused->status, 400);
}

TEST_F(server_protocol, AParameterWithoutANameIsRefusedByItsValue) {
  const std::string h = "Host: " + host() + "\r\n";
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"/api/lines?=5&loss=0.01&load=10", "5"},
      {"/api/lines?loss=0.01&&=x&load=10", "x"},
      {"/api/loss?lines=5&load=1&=", ""},
      {"/api/load?lines=5&loss=0.01&=%3D", "="},
  };
  for (const auto& [target, value] : cases) {
    const http::Reply reply = request(get(target, h));
    EXPECT_EQ(reply.status, 400) << target;
    EXPECT_EQ(reply.body, "{\"error\": \"a parameter without a name ('=" + value +
                              "')\", \"parameter\": \"\", \"value\": \"" + value + "\"}\n")
        << target;
  }
}

// The page's own requests say same-origin; a link followed or an address typed says none;
// tools send neither header.
TEST_F(server_protocol, TheApiAnswersOnlyItsOwnPage) {
  const std::string h = "Host: " + host() + "\r\n";
  const std::string refused = error("this server answers its API only for its own page");
  const std::string port = std::to_string(running_->port());
  const std::vector<std::pair<std::string, int>> cases = {
      {h, 200},
      {h + "Sec-Fetch-Site: same-origin\r\n", 200},
      {h + "Sec-Fetch-Site: none\r\n", 200},
      {h + "Origin: http://" + host() + "\r\n", 200},
      {"Host: LocalHost:" + port + "\r\nOrigin: http://localhost:" + port + "\r\n", 200},
      {h + "Sec-Fetch-Site: same-origin\r\nOrigin: http://" + host() + "\r\n", 200},
      {h + "Sec-Fetch-Site: cross-site\r\n", 403},
      {h + "Sec-Fetch-Site: same-site\r\n", 403},
      {h + "Sec-Fetch-Site: Same-Origin\r\n", 403},
      {h + "Origin: http://evil.example\r\n", 403},
      {h + "Origin: null\r\n", 403},
      {h + "Origin: http://localhost:" + port + "\r\n", 403},
      {h + "Origin: https://" + host() + "\r\n", 403},
      {h + "Origin: http://127.0.0.1:" + std::to_string(running_->port() + 1) + "\r\n", 403},
      {h + "Sec-Fetch-Site: same-origin\r\nOrigin: http://evil.example\r\n", 403},
  };
  for (const auto& [lines, status] : cases) {
    for (const char* target : {"/api/lines?loss=0.01&load=10", "/api/loss?lines=5&load=1",
                               "/api/load?lines=5&loss=0.01&format=csv"}) {
      const http::Reply reply = request(get(target, lines));
      EXPECT_EQ(reply.status, status) << lines << target;
      if (status == 403) {
        EXPECT_EQ(reply.body, refused) << lines;
      }
    }
    // A table of groups that another site's page sends is refused the same way.
    const std::string groups = "loss,load\n0.01,10\n";
    const http::Reply posted = request("POST /api/groups HTTP/1.1\r\n" + lines +
                                       "Content-Length: " + std::to_string(groups.size()) +
                                       "\r\nConnection: close\r\n\r\n" + groups);
    EXPECT_EQ(posted.status, status) << lines;
    if (status == 403) {
      EXPECT_EQ(posted.body, refused) << lines;
    }
  }
  // The page itself may be opened from anywhere, and a request without Host has the listening
  // address for its own origin.
  EXPECT_EQ(request(get("/", h + "Sec-Fetch-Site: cross-site\r\n")).status, 200);
  EXPECT_EQ(
      request("GET /api/lines?loss=0.01&load=10 HTTP/1.0\r\nOrigin: http://" + host() + "\r\n\r\n")
          .status,
      200);
}

}  // namespace
