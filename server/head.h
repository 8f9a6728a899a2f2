// What a request head holds beside its target and its query, as the HTTP library left it: the
// headers the server reads, and whether the head came whole. The library parses the head in
// place, in the buffer that received it, and hands every piece on as a NUL-terminated string, so
// that a NUL byte sent inside a piece cuts it short unseen; the rest of the piece is left in the
// buffer between the pieces.
#pragma once

#include <optional>
#include <span>
#include <string_view>

namespace server {

// Whether the pieces, in order (the method, the target, the version, each header's name and
// value), account for every byte of the head: before, between and after them only what the
// library put there for the spaces, colons and line ends it cut out, or blanks.
bool head_is_whole(std::string_view head, std::span<const std::string_view> pieces);

// The headers of a request that the server reads.
struct Headers {
  std::optional<std::string_view> host;  // the first
  bool host_repeated = false;
  std::optional<std::string_view> fetch_site;  // Sec-Fetch-Site
  std::optional<std::string_view> origin;
  bool blank_in_name = false;  // "Host : x" names no header a server may accept
  // Takes one header, its name in any case.
  void take(std::string_view name, std::string_view value);
};

}  // namespace server
