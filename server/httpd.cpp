// The one file that speaks to the HTTP library. Its event loop is one thread that polls every
// connection, so an idle client costs a socket, not a thread; a calculation suspends its
// connection, runs on a worker and resumes it with the answer.
#include <microhttpd.h>
#include <unistd.h>

#include <atomic>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "server/handler.h"
#include "server/limits.h"
#include "server/listening.h"
#include "server/workers.h"

namespace server {
namespace {

// One request, from its first line to the end of its response.
struct Exchange {
  explicit Exchange(const char* sent) : target(sent) {}
  std::string target;       // as sent
  bool begun = false;       // the handler has seen its head
  bool routed = false;      // answered, or handed to a worker
  bool after_stop = false;  // begun on a kept-alive connection after a stop began
  std::mutex mutex;
  std::optional<Response> response;  // a worker's answer, waiting for the resume
  bool abandoned = false;            // its client went while it was suspended
};

class HttpServer final : public Server {
 public:
  HttpServer(const Options& options, Listening listening)
      : site_(options.site),
        socket_(listening.socket),
        workers_(
            std::in_place, options.workers,
            options.compute_deadline.count() != 0 ? options.compute_deadline : kComputeDeadline) {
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
    // The workers finish their jobs and resume every suspended connection before the loop stops.
    workers_.reset();
    MHD_stop_daemon(daemon_);
  }

  bool begin() {
    const unsigned flags =
        MHD_USE_AUTO | MHD_USE_INTERNAL_POLLING_THREAD | MHD_ALLOW_SUSPEND_RESUME;
    daemon_ = MHD_start_daemon(
        flags, 0, nullptr, nullptr, &HttpServer::on_request, this, MHD_OPTION_LISTEN_SOCKET,
        static_cast<MHD_socket>(socket_), MHD_OPTION_URI_LOG_CALLBACK, &HttpServer::on_target, this,
        MHD_OPTION_NOTIFY_COMPLETED, &HttpServer::on_completed, this, MHD_OPTION_CONNECTION_TIMEOUT,
        static_cast<unsigned>(kIdleTimeoutSeconds), MHD_OPTION_CONNECTION_LIMIT,
        static_cast<unsigned>(kMaxConnections), MHD_OPTION_CONNECTION_MEMORY_LIMIT,
        static_cast<std::size_t>(kConnectionMemoryBytes), MHD_OPTION_END);
    return daemon_ != nullptr;  // from now on the library owns the listening socket
  }

  const std::string& address() const override { return site_.address; }
  std::uint16_t port() const override { return site_.port; }

  bool drain() override {
    stopping_ = true;
    // The library hands the listening socket back; closing it refuses new connections at once.
    const MHD_socket listener = MHD_quiesce_daemon(daemon_);
    if (listener != MHD_INVALID_SOCKET) close(listener);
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

  static void on_completed(void* self, MHD_Connection*, void** context,
                           MHD_RequestTerminationCode) {
    auto* exchange = static_cast<Exchange*>(*context);
    if (exchange == nullptr) return;
    static_cast<HttpServer*>(self)->under_way_.fetch_sub(1);
    delete exchange;
    *context = nullptr;
  }

  // Called at the end of the head, then for each piece of a body, then once more at the end, and
  // again after a resume. A response queued before the end would close the connection, so only a
  // method that is refused anyway is answered at the head.
  static MHD_Result on_request(void* self, MHD_Connection* connection, const char*,
                               const char* method, const char*, const char*, std::size_t* body_size,
                               void** context) {
    auto* server = static_cast<HttpServer*>(self);
    auto* exchange = static_cast<Exchange*>(*context);
    if (exchange == nullptr) return MHD_NO;
    const std::string_view verb = method;
    const bool readable = verb == "GET" || verb == "HEAD";
    if (!exchange->begun) {
      exchange->begun = true;
      if (readable) return MHD_YES;
      return server->answer_now(connection, exchange, method);
    }
    if (*body_size != 0) {
      *body_size = 0;  // a body is not read
      return MHD_YES;
    }
    if (!exchange->routed) return server->answer_now(connection, exchange, method);
    std::optional<Response> ready;
    {
      std::lock_guard lock(exchange->mutex);
      if (exchange->abandoned) return MHD_NO;  // closes the connection
      ready = std::move(exchange->response);
    }
    return ready ? send(connection, *ready) : MHD_YES;
  }

  // Routes the request: an answer at once, or a calculation handed to a worker while the
  // connection waits, suspended.
  MHD_Result answer_now(MHD_Connection* connection, Exchange* exchange, const char* method) {
    exchange->routed = true;
    if (exchange->after_stop) return send(connection, stopping_response());
    const char* host =
        MHD_lookup_connection_value(connection, MHD_HEADER_KIND, MHD_HTTP_HEADER_HOST);
    Request request{method,
                    exchange->target,
                    host != nullptr ? std::optional<std::string_view>(host) : std::nullopt,
                    {}};
    MHD_get_connection_values_n(connection, MHD_GET_ARGUMENT_KIND, &HttpServer::on_query_pair,
                                &request.query);
    Outcome outcome = route(request, site_);
    if (auto* response = std::get_if<Response>(&outcome)) return send(connection, *response);
    std::lock_guard lock(submitting_);
    if (workers_gone_) return send(connection, stopping_response());
    auto& calculation = std::get<Calculation>(outcome);
    const Size size =
        calculation.plan.estimated_passes() < kSmallPasses ? Size::small : Size::large;
    // While the connection is suspended the library does not see its client hang up: the
    // workers' watch looks at the socket itself.
    auto task = std::make_shared<Task>(
        MHD_get_connection_info(connection, MHD_CONNECTION_INFO_CONNECTION_FD)->connect_fd,
        passes_allowed(site_));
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
  MHD_Daemon* daemon_ = nullptr;
  std::atomic<unsigned> under_way_{0};
  std::atomic<bool> stopping_{false};  // drain() has begun
  std::mutex submitting_;
  bool workers_gone_ = false;  // no more jobs for the workers
};

}  // namespace

std::variant<std::unique_ptr<Server>, std::string> Server::start(const Options& options) {
  auto listening = open_listening(options.site.address, options.site.port);
  if (auto* reason = std::get_if<std::string>(&listening)) return *reason;
  auto server = std::make_unique<HttpServer>(options, std::get<Listening>(listening));
  if (!server->begin()) return std::string("the HTTP server could not be started");
  return std::unique_ptr<Server>(std::move(server));
}

}  // namespace server
