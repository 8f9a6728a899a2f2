/*
 * Sends raw request bytes over loopback sockets, splits the answers into status, headers and body,
 * and runs a server as a child process with its output on pipes. exchange chains connect_to,
 * send_all, read_until_closed and parse_reply for one connection per request, while read_reply
 * serves a connection that stays open. Sockets and pipes are read through the same helper,
 * read_some, against a deadline fixed at the start of the wait, so slow pieces cannot stretch it.
 */
#include "tests/http_client.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>

namespace http {
namespace {

using Clock = std::chrono::steady_clock;

int remaining(Clock::time_point deadline) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
  // Clamped at 0 because poll takes a negative timeout as waiting forever.
  return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

// Reads what is there within the deadline; 0 at end of file, -1 on the deadline or an error.
ssize_t read_some(int fd, std::string& into, Clock::time_point deadline) {
  pollfd watched{fd, POLLIN, 0};
  if (poll(&watched, 1, remaining(deadline)) <= 0) return -1;
  char buffer[16384];
  const ssize_t got = read(fd, buffer, sizeof buffer);
  if (got > 0) into.append(buffer, static_cast<std::size_t>(got));
  return got;
}

std::string lowercase(std::string text) {
  // The lambda takes unsigned char because tolower is undefined for negative char values.
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

}  // namespace

int connect_to(std::uint16_t port, bool ipv6, const char* ipv4) {
  const int fd = socket(ipv6 ? AF_INET6 : AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  int result = -1;
  if (ipv6) {
    sockaddr_in6 where{};
    where.sin6_family = AF_INET6;
    where.sin6_port = htons(port);
    where.sin6_addr = in6addr_loopback;
    result = connect(fd, reinterpret_cast<sockaddr*>(&where), sizeof where);
  } else {
    sockaddr_in where{};
    where.sin_family = AF_INET;
    where.sin_port = htons(port);
    inet_pton(AF_INET, ipv4, &where.sin_addr);
    result = connect(fd, reinterpret_cast<sockaddr*>(&where), sizeof where);
  }
  if (result != 0) {
    // The caller gets only -1, so the descriptor has to be closed here.
    close(fd);
    return -1;
  }
  return fd;
}

bool read_until_closed(int socket, std::string& into, std::chrono::milliseconds guard) {
  const auto deadline = Clock::now() + guard;
  for (;;) {
    const ssize_t got = read_some(socket, into, deadline);
    if (got == 0) return true;
    if (got < 0) return false;
  }
}

bool send_all(int socket, std::string_view bytes) {
  std::size_t sent = 0;
  while (sent < bytes.size()) {
    // MSG_NOSIGNAL turns a write to a closed connection into an error return; SIGPIPE would end
    // the test process. send may take only part of the bytes, hence the loop.
    const ssize_t put = send(socket, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
    if (put <= 0) return false;
    sent += static_cast<std::size_t>(put);
  }
  return true;
}

std::optional<Reply> read_reply(int socket, std::chrono::milliseconds guard) {
  const auto deadline = Clock::now() + guard;
  std::string bytes;
  std::size_t end = std::string::npos;
  while ((end = bytes.find("\r\n\r\n")) == std::string::npos) {
    if (read_some(socket, bytes, deadline) <= 0) return {};
  }
  auto reply = parse_reply(bytes);
  if (!reply) return {};
  // A reply without Content-Length gives an empty string here, which strtoul reads as 0, so the
  // body is empty.
  const std::size_t length = std::strtoul(reply->header("content-length").c_str(), nullptr, 10);
  // The 4 is the blank line's CR LF CR LF: with end at 60 and a length of 5, the reply is whole at
  // 69 bytes.
  while (bytes.size() < end + 4 + length) {
    if (read_some(socket, bytes, deadline) <= 0) return {};
  }
  reply->body = bytes.substr(end + 4, length);
  return reply;
}

bool ended_by_peer(int socket) {
  pollfd watched{socket, POLLIN, 0};
  if (poll(&watched, 1, 0) <= 0) return false;
  char byte = 0;
  // MSG_PEEK leaves the byte for a later read. Unread data gives 1, so a peer that wrote and then
  // closed counts as ended only once its data is read.
  const ssize_t got = recv(socket, &byte, 1, MSG_PEEK | MSG_DONTWAIT);
  return got == 0 || (got < 0 && errno != EAGAIN && errno != EWOULDBLOCK);
}

std::optional<Reply> parse_reply(std::string_view bytes) {
  const std::size_t end = bytes.find("\r\n\r\n");
  if (end == std::string_view::npos || bytes.substr(0, 9).substr(0, 5) != "HTTP/") return {};
  Reply reply;
  // The status follows "HTTP/1.1 ", which is 9 characters. The checks above ensure at least 9
  // bytes ("HTTP/" and the blank line), so substr cannot throw.
  reply.status = std::atoi(std::string(bytes.substr(9, 3)).c_str());
  std::string_view head = bytes.substr(0, end);
  head.remove_prefix(std::min(head.size(), head.find("\r\n") + 2));
  while (!head.empty()) {
    // The last header line has no CR LF within head, so find gives npos and min takes the rest.
    const std::size_t line_end = std::min(head.size(), head.find("\r\n"));
    const std::string_view line = head.substr(0, line_end);
    const std::size_t colon = line.find(':');
    if (colon != std::string_view::npos) {
      std::string_view value = line.substr(colon + 1);
      while (!value.empty() && value.front() == ' ') value.remove_prefix(1);
      // A repeated header keeps its last value.
      reply.headers[lowercase(std::string(line.substr(0, colon)))] = std::string(value);
    }
    head.remove_prefix(std::min(head.size(), line_end + 2));
  }
  reply.body = std::string(bytes.substr(end + 4));
  return reply;
}

std::optional<Reply> exchange(std::uint16_t port, std::string_view request,
                              std::chrono::milliseconds guard) {
  const int fd = connect_to(port);
  if (fd < 0) return {};
  // A failed send does not end the exchange: what the server wrote before closing is still read
  // and parsed.
  send_all(fd, request);
  std::string bytes;
  const bool closed = read_until_closed(fd, bytes, guard);
  close(fd);
  if (!closed) return {};
  return parse_reply(bytes);
}

std::string get(std::string_view target, std::uint16_t port, std::string_view method) {
  return std::string(method) + " " + std::string(target) +
         " HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) + "\r\nConnection: close\r\n\r\n";
}

ServerProcess::ServerProcess(const std::vector<std::string>& args) {
  int out[2], err[2];
  if (pipe2(out, O_CLOEXEC) != 0 || pipe2(err, O_CLOEXEC) != 0) return;
  pid_ = fork();
  if (pid_ == 0) {
    // The copies made by dup2 lack the close-on-exec flag, so only descriptors 1 and 2 of the
    // pipes survive execv.
    dup2(out[1], 1);
    dup2(err[1], 2);
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    // Reached only when execv fails; wait then reports 127.
    _exit(127);
  }
  // The parent must drop its write ends, or reading the pipes would never reach end of file after
  // the child exits.
  close(out[1]);
  close(err[1]);
  output_ = out[0];
  error_ = err[0];
}

ServerProcess::~ServerProcess() {
  if (pid_ > 0 && !reaped_) {
    kill(pid_, SIGKILL);
    // SIGKILL cannot be caught, so this wait needs no guard; it also leaves no zombie.
    waitpid(pid_, nullptr, 0);
  }
  if (output_ >= 0) close(output_);
  if (error_ >= 0) close(error_);
}

std::string ServerProcess::address_line(std::chrono::milliseconds guard) {
  const auto deadline = Clock::now() + guard;
  // Bytes past the first line stay in output_seen_, so a second call returns the same line without
  // reading.
  while (output_seen_.find('\n') == std::string::npos) {
    if (read_some(output_, output_seen_, deadline) <= 0) return {};
  }
  std::string line = output_seen_.substr(0, output_seen_.find('\n'));
  // The last colon is the one before the port, even in an IPv6 address: "[::1]:8080" gives 8080.
  const std::size_t colon = line.rfind(':');
  if (colon != std::string::npos)
    port_ = static_cast<std::uint16_t>(std::atoi(line.c_str() + colon + 1));
  return line;
}

void ServerProcess::signal(int number) const {
  // Once the child is reaped its pid may belong to another process, so nothing is sent.
  if (pid_ > 0 && !reaped_) kill(pid_, number);
}

std::optional<int> ServerProcess::wait(std::chrono::milliseconds guard) {
  const auto deadline = Clock::now() + guard;
  int status = 0;
  // WNOHANG returns 0 while the child runs, so it is polled every 2 ms until the deadline.
  while (waitpid(pid_, &status, WNOHANG) == 0) {
    if (remaining(deadline) == 0) return std::nullopt;
    usleep(2000);
  }
  reaped_ = true;
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  // A child ended by SIGKILL gives -9, which cannot be mistaken for an exit code, as those are
  // never negative.
  return -WTERMSIG(status);
}

std::string ServerProcess::error_text() {
  std::string text;
  // If the pipe is still open after 2 seconds, the text read so far is returned.
  read_until_closed(error_, text, std::chrono::milliseconds(2000));
  return text;
}

}  // namespace http
