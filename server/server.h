// The calculator's page and its API, served over HTTP on the user's own machine: the three
// calculations of the command line, as JSON rows or CSV, and the page that draws them. Offers the
// `serve` subcommand, a running server for tests (port 0 picks a free port), and the request
// handler on its own, from a request's method, target, query and Host to the whole response.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace server {

// `erlang-lines serve [--bind ADDR] [--port N] [-j N]` (args from the word after "serve"):
// listens until SIGINT or SIGTERM, then lets the requests under way finish. The exit code: 0
// after a stop, 1 when it cannot listen, 2 for a usage error.
int serve_command(std::span<char* const> args);

// Where the server listens and answers.
struct Site {
  std::string address = "127.0.0.1";  // a numeric IPv4 or IPv6 address
  std::uint16_t port = 8080;
  // Set while the address is a loopback one: only Host names of this machine are answered.
  bool check_host = true;
  // Passes one request may take; 0 for the server's own limit (a test may ask for another).
  std::uint64_t max_passes = 0;
};

// One name=value of a request's query, decoded ('+' a space, %XX a byte); a name without '='
// has an empty value.
struct QueryPair {
  std::string name;
  std::string value;
};

struct Request {
  std::string_view method;
  std::string_view target;               // as sent: path and query, not decoded
  std::optional<std::string_view> host;  // the first Host; absent when none was sent
  std::vector<QueryPair> query;          // in the order sent, a name given twice kept twice
  std::string_view version = {};         // "HTTP/1.1" or "HTTP/1.0"
  bool host_repeated = false;            // more than one Host
  // A NUL byte anywhere in the head, a folded header line, or a blank before a header's colon.
  bool malformed = false;
  // Where a browser says the request comes from (Sec-Fetch-Site, Origin); tools send neither.
  std::optional<std::string_view> fetch_site = std::nullopt;
  std::optional<std::string_view> origin = std::nullopt;
  std::string_view body = {};  // the body of a request whose route reads one (POST /api/groups)
};

struct Response {
  unsigned status = 200;
  std::string content_type;
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;                  // owned bytes, or
  std::string_view fixed_body = {};  // bytes built into the program (the page's files)
  std::string_view bytes() const { return fixed_body.data() != nullptr ? fixed_body : body; }
};

// The whole answer to one request, calculation included, on the calling thread.
Response respond(const Request& request, const Site& site);

// True when the address is a loopback one (127.0.0.0/8 or ::1).
bool is_loopback(std::string_view address);

struct ServerOptions {
  Site site;
  unsigned workers = 1;  // calculations at once, 1 to 1024
  // Connections at once; 0: the server's own limit, or what the open-file limit allows.
  unsigned connections = 0;
  // How long a calculation may compute before it is stopped; 0 for the server's own deadline.
  std::chrono::seconds compute_deadline{0};
};

// A listening server with its event loop and its calculation workers.
class Server {
 public:
  // Listens at options.site (port 0: a free port); on failure the one-line reason.
  static std::variant<std::unique_ptr<Server>, std::string> start(const ServerOptions& options);
  virtual ~Server() = default;
  // The address and the port it listens on, the address as the system writes it.
  virtual const std::string& address() const = 0;
  virtual std::uint16_t port() const = 0;
  // Stops taking connections and waits for the requests under way, at most the drain bound;
  // true when they all finished.
  virtual bool drain() = 0;
};

}  // namespace server
