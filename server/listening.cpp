/*
 * Turns a numeric address and a port into a listening TCP socket, and tests and rewrites addresses
 * as text. open_listening goes through socket, bind and listen, and a failure of any of the three
 * ends it with a message for people; after them it reads back the name the system gave the socket.
 * On success the descriptor is the caller's to close, on failure none is left open. Host names are
 * not looked up.
 */
#include "server/listening.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "server/server.h"

namespace server {
namespace {

union SocketAddress {
  sockaddr any;
  sockaddr_in v4;
  sockaddr_in6 v6;
};

std::string failure(std::string_view address, std::uint16_t port, int error) {
  const std::string where = page_address(address, port);  // http://HOST:PORT/
  return "cannot listen on " + where.substr(7, where.size() - 8) + ": " + std::strerror(error);
}

}  // namespace

std::string page_address(std::string_view address, std::uint16_t port) {
  const bool v6 = address.find(':') != std::string_view::npos;
  std::string host = v6 ? std::string("[").append(address).append("]") : std::string(address);
  return "http://" + host + ":" + std::to_string(port) + "/";
}

bool is_loopback(std::string_view address) {
  const std::string text(address);
  in_addr v4{};
  // In host order the first octet is the top byte, so the whole of 127.x.x.x counts, not just
  // 127.0.0.1.
  if (inet_pton(AF_INET, text.c_str(), &v4) == 1) return (ntohl(v4.s_addr) >> 24) == 127;
  in6_addr v6{};
  return inet_pton(AF_INET6, text.c_str(), &v6) == 1 && IN6_IS_ADDR_LOOPBACK(&v6);
}

std::string ipv4_if_mapped(std::string_view address) {
  const std::string text(address);
  in6_addr v6{};
  char name[INET_ADDRSTRLEN] = {};
  if (inet_pton(AF_INET6, text.c_str(), &v6) != 1 || !IN6_IS_ADDR_V4MAPPED(&v6) ||
      inet_ntop(AF_INET, &v6.s6_addr[12], name, sizeof name) == nullptr) {
    return text;
  }
  return name;
}

std::variant<Listening, std::string> open_listening(std::string_view address, std::uint16_t port) {
  const std::string text(address);
  SocketAddress where{};
  socklen_t length = 0;
  if (inet_pton(AF_INET, text.c_str(), &where.v4.sin_addr) == 1) {
    where.v4.sin_family = AF_INET;
    where.v4.sin_port = htons(port);
    length = sizeof where.v4;
  } else if (inet_pton(AF_INET6, text.c_str(), &where.v6.sin6_addr) == 1) {
    where.v6.sin6_family = AF_INET6;
    where.v6.sin6_port = htons(port);
    length = sizeof where.v6;
  } else {
    return "'" + text + "' is not an IPv4 or IPv6 address";
  }
  const int fd = socket(where.any.sa_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) return failure(text, port, errno);
  const int on = 1;
  setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  // Without this, a socket on "::" could take IPv4 clients too, depending on the system's setting.
  if (where.any.sa_family == AF_INET6) setsockopt(fd, IPPROTO_IPV6, IPV6_V6ONLY, &on, sizeof on);
  if (bind(fd, &where.any, length) != 0 || listen(fd, SOMAXCONN) != 0) {
    // Kept before close(), which may overwrite errno.
    const int error = errno;
    close(fd);
    return failure(text, port, error);
  }
  SocketAddress bound{};
  socklen_t boundlength = sizeof bound;
  // Port 0 has become a real port by now, and only the system knows which.
  getsockname(fd, &bound.any, &boundlength);
  char name[INET6_ADDRSTRLEN] = {};
  const bool v4 = bound.any.sa_family == AF_INET;
  inet_ntop(bound.any.sa_family, v4 ? static_cast<void*>(&bound.v4.sin_addr) : &bound.v6.sin6_addr,
            name, sizeof name);
  return Listening{fd, name, ntohs(v4 ? bound.v4.sin_port : bound.v6.sin6_port)};
}

}  // namespace server
