// The listening socket, made here rather than by the HTTP library so that a port in use or an
// address that cannot be bound is reported with the system's own reason.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

namespace server {

struct Listening {
  int socket = -1;
  std::string address;  // numeric, as the system writes it
  std::uint16_t port = 0;
};

// A socket bound to address and port (0: a free one) and listening; or why not.
std::variant<Listening, std::string> open_listening(std::string_view address, std::uint16_t port);

// An IPv4 address written as IPv6 (::ffff:127.0.0.1) in its IPv4 form, which is what an IPv6
// socket that takes only IPv6 could never listen on; any other text as it is.
std::string ipv4_if_mapped(std::string_view address);

// The page's address for people and scripts: http://ADDRESS:PORT/, an IPv6 address in brackets.
std::string page_address(std::string_view address, std::uint16_t port);

}  // namespace server
