/*
 * Splits a query into decoded pairs of name and value. parse_query cuts at '&' and then at the
 * first '=' while the text is still encoded, and only then decodes each side, so that %26 or %3D
 * stays part of its name or value. No input is refused.
 */
#include "server/query.h"

namespace server {
namespace {

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::string decode(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '+') {
      out += ' ';
    } else if (c == '%' && i + 2 < text.size() && hex_digit(text[i + 1]) >= 0 &&
               hex_digit(text[i + 2]) >= 0) {
      // "%41" gives 4 * 16 + 1 = 65, 'A'; the two digits are then skipped.
      out += static_cast<char>(hex_digit(text[i + 1]) * 16 + hex_digit(text[i + 2]));
      i += 2;
    } else {
      out += c;
    }
  }
  return out;
}

}  // namespace

std::vector<QueryPair> parse_query(std::string_view query) {
  std::vector<QueryPair> pairs;
  while (!query.empty()) {
    const std::size_t end = query.find('&');
    const std::string_view piece = query.substr(0, end);
    query.remove_prefix(end == std::string_view::npos ? query.size() : end + 1);
    if (piece.empty()) continue;
    const std::size_t equals = piece.find('=');
    // "a" and "a=" come out alike, with an empty value.
    if (equals == std::string_view::npos) {
      pairs.push_back({decode(piece), {}});
    } else {
      pairs.push_back({decode(piece.substr(0, equals)), decode(piece.substr(equals + 1))});
    }
  }
  return pairs;
}

}  // namespace server
