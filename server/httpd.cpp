// The one file that speaks to the HTTP library. Its event loop is one thread that polls every
// connection, so an idle client costs a socket, not a thread; a calculation suspends its
// connection, runs on a worker and resumes it with the answer, unless it is tiny enough to be
// answered on the loop within a bound of its own (limits.h).
#include <microhttpd.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "platform/platform.h"
#include "server/bodies.h"
#include "server/connections.h"
#include "server/handler.h"
#include "server/head.h"
#include "server/limits.h"
#include "server/listening.h"
#include "server/workers.h"

namespace server {
namespace {

// One request, from its first line to the end of its response.
struct Exchange {
  explicit Exchange(const char* sent) : target(sent), target_at(sent) {}
  std::string target;       // as sent, up to a NUL byte
  const char* target_at;    // where the library holds it, for the check of the whole head
  bool begun = false;       // the handler has seen its head
  bool routed = false;      // answered, or handed to a worker
  bool after_stop = false;  // begun on a kept-alive connection after a stop began
  std::mutex mutex;
  std::optional<Response> response;  // a worker's answer, waiting for the resume
  bool abandoned = false;            // its client went while it was suspended
  Body body;                         // of a route that reads one
};

class HttpServer final : public Server {
 public:
  HttpServer(const ServerOptions& options, Listening listening)
      : site_(options.site),
        socket_(listening.socket),
        workers_(
            std::in_place, options.workers,
            options.compute_deadline.count() != 0 ? options.compute_deadline : kComputeDeadline),
        connections_(options.connections != 0 ? options.connections : connection_limit(),
                     [this](int socket, const sockaddr* from, socklen_t size) {
                       return MHD_add_connection(daemon_, socket, from, size) == MHD_YES;
                     }) {
    site_.address = listening.address;
    site_.port = listening.port;
  }

  ~HttpServer() override {
    if (daemon_ == nullptr) {
      close(socket_);
      return;
    }
    {
      std::lock_guard lock(submitting_);
      workers_gone_ = true;
    }
    connections_.stop();
    // The workers finish their jobs and resume every suspended connection before the loop stops.
    workers_.reset();
    MHD_stop_daemon(daemon_);
  }

  // poll(), not the library's automatic choice, which on Linux is its epoll loop: in this version
  // that loop waits again with the whole timeout after a full batch of 128 ready connections, so
  // that with a multiple of 128 ready at once no connection is served until the next timeout.
  // The connections are accepted by Connections and handed over; the library's limit leaves room
  // for those that Connections has closed and the library has yet to see go.
  bool begin() {
    const unsigned flags = MHD_USE_POLL | MHD_USE_INTERNAL_POLLING_THREAD |
                           MHD_ALLOW_SUSPEND_RESUME | MHD_USE_ITC | MHD_USE_NO_LISTEN_SOCKET;
    daemon_ = MHD_start_daemon(
        flags, 0, nullptr, nullptr, &HttpServer::on_request, this, MHD_OPTION_URI_LOG_CALLBACK,
        &HttpServer::on_target, this, MHD_OPTION_NOTIFY_COMPLETED, &HttpServer::on_completed, this,
        MHD_OPTION_NOTIFY_CONNECTION, &HttpServer::on_connection, this,
        MHD_OPTION_CONNECTION_TIMEOUT, static_cast<unsigned>(kIdleTimeoutSeconds),
        MHD_OPTION_CONNECTION_LIMIT, connections_.limit() + kClosingRoom,
        MHD_OPTION_CONNECTION_MEMORY_LIMIT, static_cast<std::size_t>(kConnectionMemoryBytes),
        MHD_OPTION_END);
    if (daemon_ == nullptr) return false;
    connections_.start(socket_);  // from now on Connections owns the listening socket
    return true;
  }

  // As many connections as there are descriptors for, up to the server's limit.
  static unsigned connection_limit() {
    const unsigned files =
        platform::raise_open_files(kMaxConnections + kSpareDescriptors + kClosingRoom);
    const unsigned spare = kSpareDescriptors + kClosingRoom;
    return files > spare ? std::min(kMaxConnections, files - spare) : 1;
  }

  const std::string& address() const override { return site_.address; }
  std::uint16_t port() const override { return site_.port; }

  bool drain() override {
    stopping_ = true;
    connections_.stop_accepting();
    const auto deadline = std::chrono::steady_clock::now() + kDrainBound;
    while (under_way_.load() > 0) {
      if (std::chrono::steady_clock::now() >= deadline) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
  }

 private:
  // The request line has come: from here on the request is under way, and a stop waits for it.
  static void* on_target(void* self, const char* target, MHD_Connection*) {
    auto* server = static_cast<HttpServer*>(self);
    server->under_way_.fetch_add(1);
    auto* exchange = new Exchange(target);
    exchange->after_stop = server->stopping_.load();
    return exchange;
  }

  static void on_completed(void* self, MHD_Connection* connection, void** context,
                           MHD_RequestTerminationCode) {
    static_cast<HttpServer*>(self)->connections_.answered(socket_of(connection));
    auto* exchange = static_cast<Exchange*>(*context);
    if (exchange == nullptr) return;
    static_cast<HttpServer*>(self)->bodies_.drop(exchange->body);
    static_cast<HttpServer*>(self)->under_way_.fetch_sub(1);
    delete exchange;
    *context = nullptr;
  }

  static void on_connection(void* self, MHD_Connection* connection, void**,
                            MHD_ConnectionNotificationCode code) {
    Connections& connections = static_cast<HttpServer*>(self)->connections_;
    const int socket = socket_of(connection);
    code == MHD_CONNECTION_NOTIFY_STARTED ? connections.started(socket)
                                          : connections.closed(socket);
  }

  static int socket_of(MHD_Connection* connection) {
    const MHD_ConnectionInfo* info =
        MHD_get_connection_info(connection, MHD_CONNECTION_INFO_CONNECTION_FD);
    return info != nullptr ? info->connect_fd : -1;
  }

  // Called at the end of the head, then for each piece of a body, then once more at the end, and
  // again after a resume. A response queued before the end would close the connection, so only a
  // method that is refused anyway is answered at the head.
  static MHD_Result on_request(void* self, MHD_Connection* connection, const char*,
                               const char* method, const char* version, const char* body,
                               std::size_t* body_size, void** context) {
    auto* server = static_cast<HttpServer*>(self);
    auto* exchange = static_cast<Exchange*>(*context);
    if (exchange == nullptr) return MHD_NO;
    const std::string_view verb = method;
    const bool with_body = reads_body(verb, exchange->target);
    const bool readable = verb == "GET" || verb == "HEAD" || with_body;
    if (!exchange->begun) {
      exchange->begun = true;
      server->connections_.head_received(socket_of(connection));
      // A body announced longer than the limit is refused before any of it comes.
      if (with_body && announced_length(connection) > kMaxBodyBytes) {
        exchange->routed = true;
        return send(connection, body_too_large());
      }
      if (readable) return MHD_YES;
      return server->answer_now(connection, exchange, method, version);
    }
    if (*body_size != 0) {
      // A refused body is read to its end and dropped: the refusal answers at the end.
      if (with_body && !exchange->routed) server->bodies_.keep(exchange->body, {body, *body_size});
      *body_size = 0;  // any other body is not read
      return MHD_YES;
    }
    if (!exchange->routed) return server->answer_now(connection, exchange, method, version);
    std::optional<Response> ready;
    {
      std::lock_guard lock(exchange->mutex);
      if (exchange->abandoned) return MHD_NO;  // closes the connection
      ready = std::move(exchange->response);
    }
    return ready ? send(connection, *ready) : MHD_YES;
  }

  // The Content-Length of the head; 0 when there is none (a chunked body is counted as it comes).
  static std::uint64_t announced_length(MHD_Connection* connection) {
    const char* length =
        MHD_lookup_connection_value(connection, MHD_HEADER_KIND, MHD_HTTP_HEADER_CONTENT_LENGTH);
    std::uint64_t n = 0;
    for (const char* c = length; c != nullptr && *c >= '0' && *c <= '9'; ++c) {
      if (n > kMaxBodyBytes) break;
      n = n * 10 + static_cast<unsigned>(*c - '0');
    }
    return n;
  }

  // Routes the request: an answer at once (a tiny calculation's too), or a calculation handed to
  // a worker while the connection waits, suspended.
  MHD_Result answer_now(MHD_Connection* connection, Exchange* exchange, const char* method,
                        const char* version) {
    exchange->routed = true;
    if (exchange->after_stop) return send(connection, stopping_response());
    if (exchange->body.refused) return send(connection, *exchange->body.refused);
    const Request request = read_request(connection, *exchange, method, version);
    Routed outcome = route(request, site_);
    bodies_.drop(exchange->body);  // the plan holds what it needs of it
    if (auto* response = std::get_if<Response>(&outcome)) return send(connection, *response);
    std::lock_guard lock(submitting_);
    if (workers_gone_) return send(connection, stopping_response());
    auto& calculation = std::get<Calculation>(outcome);
    if (std::optional<Response> quick = answer_at_once(calculation, site_)) {
      return send(connection, *quick);
    }
    const Size size = calculation.estimated_passes() < kSmallPasses ? Size::small : Size::large;
    // While the connection is suspended the library does not see its client hang up: the
    // workers' watch looks at the socket itself.
    auto task = std::make_shared<Task>(
        MHD_get_connection_info(connection, MHD_CONNECTION_INFO_CONNECTION_FD)->connect_fd,
        passes_allowed(site_));
    task->estimate = calculation.estimated_passes();
    task->compute = [exchange, calculation = std::move(calculation)](Task& task) {
      // Stopped from outside: past the deadline, or its client gone, when nothing is sent.
      std::optional<Response> response = answer(calculation, task.budget);
      if (!response) response = overdue_response();
      std::lock_guard lock(exchange->mutex);
      exchange->response = std::move(response);
    };
    task->deliver = [connection, exchange](Task& task) {
      {
        std::lock_guard lock(exchange->mutex);
        exchange->abandoned = task.stopped.load() == StopReason::client_gone;
      }
      MHD_resume_connection(connection);
    };
    const bool taken = workers_->submit(size, std::move(task),
                                        [connection] { MHD_suspend_connection(connection); });
    return taken ? MHD_YES : send(connection, busy_response());
  }

  // The request from its head, which the library parsed in place (see head.h).
  static Request read_request(MHD_Connection* connection, const Exchange& exchange,
                              const char* method, const char* version) {
    struct Read {
      Headers headers;
      std::vector<std::string_view> pieces;
    } read;
    read.pieces = {method, std::string_view(exchange.target_at, exchange.target.size()), version};
    MHD_get_connection_values_n(
        connection, MHD_HEADER_KIND,
        [](void* into, MHD_ValueKind, const char* name, std::size_t name_size, const char* value,
           std::size_t value_size) {
          auto& read = *static_cast<Read*>(into);
          read.headers.take({name, name_size}, {value, value_size});
          read.pieces.insert(read.pieces.end(), {{name, name_size}, {value, value_size}});
          return MHD_YES;
        },
        &read);
    const MHD_ConnectionInfo* size =
        MHD_get_connection_info(connection, MHD_CONNECTION_INFO_REQUEST_HEADER_SIZE);
    // The target as seen ends where the space before the version was; one cut short by a NUL
    // byte does not.
    const auto at = [](const char* piece) { return reinterpret_cast<std::uintptr_t>(piece); };
    const bool whole = at(version) == at(exchange.target_at) + exchange.target.size() + 1 &&
                       (size == nullptr ||
                        head_is_whole(std::string_view(method, size->header_size), read.pieces));
    Request request{method, exchange.target, read.headers.host, {}};
    request.version = version;
    request.host_repeated = read.headers.host_repeated;
    request.malformed = !whole || read.headers.blank_in_name;
    request.fetch_site = read.headers.fetch_site;
    request.origin = read.headers.origin;
    request.body = exchange.body.bytes;
    MHD_get_connection_values_n(connection, MHD_GET_ARGUMENT_KIND, &HttpServer::on_query_pair,
                                &request.query);
    return request;
  }

  // The query's pairs as the library decoded them, with their sizes, so that a %00 stays a byte.
  // An empty piece (between two '&') names nothing and is left out.
  static MHD_Result on_query_pair(void* pairs, MHD_ValueKind, const char* name,
                                  std::size_t name_size, const char* value,
                                  std::size_t value_size) {
    if (name_size == 0 && value == nullptr) return MHD_YES;
    static_cast<std::vector<QueryPair>*>(pairs)->push_back(
        {std::string(name, name_size),
         value != nullptr ? std::string(value, value_size) : std::string()});
    return MHD_YES;
  }

  // A request begun after a stop began (on a kept-alive connection).
  static Response stopping_response() {
    Response response = error_response(503, "the server is stopping");
    response.headers.emplace_back("Connection", "close");
    add_common_headers(response);
    return response;
  }

  // A calculation refused because the workers' queue for its size is full.
  static Response busy_response() {
    Response response = error_response(503, "the server is busy: try again in a moment");
    response.headers.emplace_back("Retry-After", "1");
    add_common_headers(response);
    return response;
  }

  // A calculation stopped at the deadline.
  static Response overdue_response() {
    Response response = error_response(503, "the calculation ran past its deadline");
    add_common_headers(response);
    return response;
  }

  static MHD_Result send(MHD_Connection* connection, const Response& response) {
    const std::string_view bytes = response.bytes();
    MHD_Response* reply = MHD_create_response_from_buffer(
        bytes.size(), const_cast<char*>(bytes.data()),
        response.fixed_body.data() != nullptr ? MHD_RESPMEM_PERSISTENT : MHD_RESPMEM_MUST_COPY);
    if (reply == nullptr) return MHD_NO;
    MHD_add_response_header(reply, MHD_HTTP_HEADER_CONTENT_TYPE, response.content_type.c_str());
    for (const auto& [name, value] : response.headers) {
      MHD_add_response_header(reply, name.c_str(), value.c_str());
    }
    const MHD_Result queued = MHD_queue_response(connection, response.status, reply);
    MHD_destroy_response(reply);
    return queued;
  }

  Site site_;
  int socket_;
  std::optional<Workers> workers_;
  Connections connections_;
  MHD_Daemon* daemon_ = nullptr;
  std::atomic<unsigned> under_way_{0};
  std::atomic<bool> stopping_{false};  // drain() has begun
  Bodies bodies_;
  std::mutex submitting_;
  bool workers_gone_ = false;  // no more jobs for the workers
};

}  // namespace

std::variant<std::unique_ptr<Server>, std::string> Server::start(const ServerOptions& options) {
  auto listening = open_listening(options.site.address, options.site.port);
  if (auto* reason = std::get_if<std::string>(&listening)) return *reason;
  auto server = std::make_unique<HttpServer>(options, std::get<Listening>(listening));
  if (!server->begin()) return std::string("the HTTP server could not be started");
  return std::unique_ptr<Server>(std::move(server));
}

}  // namespace server
