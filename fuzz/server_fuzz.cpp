// The page server's request handler on arbitrary requests: the first byte picks the method, and
// the rest is the target and, after a newline, the Host (none without a newline), and after
// another newline the body (a table of groups for POST /api/groups). In the server
// the HTTP library decodes the query into its pairs; here they are only cut from the target's
// query at '&' and the first '=', not decoded, which is enough to hand the handler any bytes. Every
// answer must have a status the server gives, a type, and for JSON a body that is valid UTF-8 and
// opens as one of the server's objects, whatever the target held. A calculation within the
// server's limits may still take a second, many under the sanitizers: only small ones are run.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "server/test_seam.h"  // the two steps of respond(), so that big calculations are skipped

namespace {

bool valid_utf8(std::string_view s) {
  for (std::size_t i = 0; i < s.size();) {
    const auto lead = static_cast<unsigned char>(s[i]);
    const std::size_t length = lead < 0x80   ? 1
                               : lead < 0xC2 ? 0
                               : lead < 0xE0 ? 2
                               : lead < 0xF0 ? 3
                               : lead < 0xF5 ? 4
                                             : 0;
    if (length == 0 || i + length > s.size()) return false;
    for (std::size_t k = 1; k < length; ++k) {
      if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
    }
    i += length;
  }
  return true;
}

// Test-only: the target's query as pairs, each byte kept as it is.
std::vector<server::QueryPair> cut_query(std::string_view target) {
  std::vector<server::QueryPair> pairs;
  const std::size_t mark = target.find('?');
  if (mark == std::string_view::npos) return pairs;
  std::string_view query = target.substr(mark + 1);
  while (!query.empty()) {
    const std::size_t end = query.find('&');
    const std::string_view piece = query.substr(0, end);
    query.remove_prefix(end == std::string_view::npos ? query.size() : end + 1);
    const std::size_t equals = piece.find('=');
    pairs.push_back(
        {std::string(piece.substr(0, equals)),
         equals == std::string_view::npos ? std::string() : std::string(piece.substr(equals + 1))});
  }
  return pairs;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  static constexpr std::string_view kMethods[] = {"GET", "HEAD", "POST", "OPTIONS"};
  const std::string_view method = kMethods[data[0] % 4];
  std::string_view rest(reinterpret_cast<const char*>(data + 1), size - 1);
  server::Request request{method, rest, std::nullopt, {}};
  if (const std::size_t newline = rest.find('\n'); newline != std::string_view::npos) {
    request.target = rest.substr(0, newline);
    const std::string_view after = rest.substr(newline + 1);
    const std::size_t body = after.find('\n');
    request.host = after.substr(0, body);
    if (body != std::string_view::npos) request.body = after.substr(body + 1);
  }
  request.query = cut_query(request.target);
  server::Site site;
  site.port = 8080;
  server::Routed outcome = server::route(request, site);
  if (const auto* calculation = std::get_if<server::Calculation>(&outcome)) {
    if (calculation->estimated_passes() > 200'000) return 0;
    outcome = server::answer(*calculation);
  }
  const server::Response& response = std::get<server::Response>(outcome);
  switch (response.status) {
    case 200:
    case 400:
    case 403:
    case 404:
    case 405:
    case 413:
    case 414:
      break;
    default:
      std::abort();
  }
  if (response.content_type.empty()) std::abort();
  if (response.content_type == "application/json") {
    const std::string_view body = response.bytes();
    if (!valid_utf8(body)) std::abort();
    if (body.substr(0, 2) != "{\"" || body.substr(body.size() - 2) != "}\n") std::abort();
  }
  return 0;
}
