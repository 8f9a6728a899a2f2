// The page server's tests talk HTTP over loopback with exact bytes, so that every status, header
// and body is checked as the server wrote it, and start the built program as a server of its own
// for what only a whole process shows (its address line, its signals, its exit code). Every wait
// has a hang guard.
#pragma once

#include <chrono>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace http {

using namespace std::chrono_literals;

struct Reply {
  int status = 0;
  std::map<std::string, std::string> headers;  // names in lower case
  std::string body;
  std::string header(const std::string& name) const {
    const auto found = headers.find(name);
    return found == headers.end() ? std::string() : found->second;
  }
};

// A connection to 127.0.0.1 (or ::1, or another loopback address) at port; -1 when it cannot be
// made.
int connect_to(std::uint16_t port, bool ipv6 = false, const char* ipv4 = "127.0.0.1");

// Sends the request bytes on a fresh connection and reads the reply until the server closes it;
// empty on the guard or when the reply is not HTTP.
std::optional<Reply> exchange(std::uint16_t port, std::string_view request,
                              std::chrono::milliseconds guard = 10s);

// Splits a whole reply (head and body) into its parts.
std::optional<Reply> parse_reply(std::string_view bytes);

// "GET target HTTP/1.1" with Host 127.0.0.1:port and Connection: close.
std::string get(std::string_view target, std::uint16_t port, std::string_view method = "GET");

// Reads until the peer closes or the guard; true when it closed.
bool read_until_closed(int socket, std::string& into, std::chrono::milliseconds guard);

// Sends all the bytes; false when the connection broke first.
bool send_all(int socket, std::string_view bytes);

// Reads one reply, its head and the body its Content-Length gives, from a connection that stays
// open; empty on the guard, at the end of the connection, or when the reply is not HTTP.
std::optional<Reply> read_reply(int socket, std::chrono::milliseconds guard = 10s);

// Whether the peer has ended the connection (closed or reset it), without waiting.
bool ended_by_peer(int socket);

// The built program running `serve` as a child, its standard output and error on pipes.
class ServerProcess {
 public:
  explicit ServerProcess(const std::vector<std::string>& args);
  ~ServerProcess();  // kills a child still running
  ServerProcess(const ServerProcess&) = delete;
  ServerProcess& operator=(const ServerProcess&) = delete;

  // The first line of standard output, without its line end; empty when it ends first.
  std::string address_line(std::chrono::milliseconds guard = 10s);
  std::uint16_t port() const { return port_; }
  void signal(int number) const;
  // Its exit code, or minus its signal; nullopt when it has not ended within the guard.
  std::optional<int> wait(std::chrono::milliseconds guard = 10s);
  // Everything on standard error once it has ended.
  std::string error_text();

 private:
  int pid_ = -1;
  int output_ = -1;
  int error_ = -1;
  std::string output_seen_;
  std::uint16_t port_ = 0;
  bool reaped_ = false;
};

}  // namespace http
