// The routes, the Host check and the headers every response carries.
#include <algorithm>
#include <array>
#include <cctype>
#include <memory>
#include <optional>
#include <string>

#include "server/handler.h"
#include "server/json.h"
#include "server/limits.h"
#include "server/listening.h"
#include "server/page_files.h"

namespace server {
namespace {

// Everything starts forbidden, so a new kind of resource on the page needs its own entry here.
// With 'self' alone, inline scripts and styles do not run; they must be served as files.
constexpr std::string_view kSecurityPolicy =
    "default-src 'none'; script-src 'self'; style-src 'self'; img-src 'self' data:; "
    "connect-src 'self'; base-uri 'none'; form-action 'self'; frame-ancestors 'none'";

// The calculations; any other path is one of the page's files (page_files.h) or not found.
struct Route {
  // Compared whole with the target's path, so a trailing slash does not match.
  std::string_view path;
  commands::Question question;
};

constexpr std::array kRoutes = {
    Route{"/api/lines", commands::Question::lines},
    Route{"/api/loss", commands::Question::loss},
    Route{"/api/load", commands::Question::load},
    Route{"/api/offered", commands::Question::offered},
};

std::string lowercase(std::string_view text) {
  std::string out(text);
  // The lambda takes unsigned char because std::tolower is undefined for negative values, which a
  // plain char above 127 may be.
  std::transform(out.begin(), out.end(), out.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return out;
}

// A Host that names this machine at the listening port: a page elsewhere that has its own name
// pointed at 127.0.0.1 (DNS rebinding) still sends its own name and is refused.
bool host_allowed(std::string_view host, const Site& site) {
  // Host names are compared without regard to case.
  const std::string given = lowercase(host);
  const std::string port = std::to_string(site.port);
  const std::string bound =
      site.address.find(':') != std::string::npos ? "[" + site.address + "]" : site.address;
  for (const std::string& name : {std::string("127.0.0.1"), std::string("localhost"),
                                  std::string("[::1]"), lowercase(bound)}) {
    // Browsers leave out the port when it is 80, so only then may it be missing: at port 8080,
    // "LOCALHOST:8080" passes and "localhost" does not.
    if (given == name + ":" + port || (site.port == 80 && given == name)) return true;
  }
  return false;
}

// The faults of the head itself, whatever it asks for.
std::optional<Response> refuse_head(const Request& request) {
  if (request.malformed) {
    return error_response(400, "the request head holds a NUL byte or a malformed header line");
  }
  // With two Hosts, the one checked might not be the one that was meant.
  if (request.host_repeated) return error_response(400, "the request has more than one Host");
  if (!request.host && request.version == "HTTP/1.1") {
    return error_response(400, "an HTTP/1.1 request needs a Host");
  }
  return std::nullopt;
}

// A request that a page of another site had the browser send: a page may send one to any
// address, this server's too, without ever seeing the answer. The browser says so in
// Sec-Fetch-Site, or with an Origin other than this server's own: the scheme and the Host that
// the request was sent to (the listening address without one).
bool from_another_site(const Request& request, const Site& site) {
  // "none" is a request the user made directly, by typing the address for instance. "same-site"
  // counts as another site, since another port of the same host is enough for it.
  if (request.fetch_site && *request.fetch_site != "same-origin" && *request.fetch_site != "none") {
    return true;
  }
  // Clients that are not browsers usually send neither header, and they are answered.
  if (!request.origin) return false;
  std::string own = page_address(site.address, site.port);
  own.pop_back();  // its '/'
  if (request.host) own = "http://" + std::string(*request.host);
  return lowercase(*request.origin) != lowercase(own);
}

// The trunk groups of a body, the one route that takes a POST and only a POST.
constexpr std::string_view kGroupsPath = "/api/groups";

std::string_view path_of(std::string_view target) {
  // Without a '?', find gives npos and the whole target is the path.
  return target.substr(0, target.find('?'));
}

Routed groups(const Request& request, const Site& site) {
  if (request.method != "POST") {
    Response response = error_response(405, "only POST is answered at /api/groups");
    response.headers.emplace_back("Allow", "POST");
    return response;
  }
  if (from_another_site(request, site)) {
    return error_response(403, "this server answers its API only for its own page");
  }
  return groups_api(request.query, request.body, passes_allowed(site));
}

Response page_file(std::string_view path) {
  const PageFile* file = find_page_file(path);
  if (file == nullptr) return error_response(404, "not found");
  Response response;
  response.content_type = file->content_type;
  response.fixed_body = file->bytes;
  // Lets the browser keep a copy but makes it ask again before using it; being set here, it also
  // keeps add_common_headers from adding no-store.
  response.headers.emplace_back("Cache-Control", "no-cache");
  return response;
}

// Picks the answer for a request, or the calculation that will give it. The order matters: length,
// head and Host are checked before any path is looked at, and the groups' path comes before the
// method test, which would refuse its POST.
Routed dispatch(const Request& request, const Site& site) {
  if (request.target.size() > kMaxTargetBytes) {
    return error_response(
        414, "the request target is longer than " + std::to_string(kMaxTargetBytes) + " bytes");
  }
  if (std::optional<Response> refused = refuse_head(request)) return std::move(*refused);
  if (site.check_host && request.host && !host_allowed(*request.host, site)) {
    return error_response(403, "this server answers only requests for its own address");
  }
  const std::string_view path = path_of(request.target);
  if (path == kGroupsPath) return groups(request, site);
  // HEAD follows the same path as GET from here on, calculations included.
  if (request.method != "GET" && request.method != "HEAD") {
    Response response = error_response(405, "only GET and HEAD are answered");
    response.headers.emplace_back("Allow", "GET, HEAD");
    return response;
  }
  for (const Route& route : kRoutes) {
    if (route.path != path) continue;
    if (from_another_site(request, site)) {
      return error_response(403, "this server answers its API only for its own page");
    }
    return api(route.question, request.query, passes_allowed(site));
  }
  if (path == "/api/table") {
    if (from_another_site(request, site)) {
      return error_response(403, "this server answers its API only for its own page");
    }
    return table_api(request.query, passes_allowed(site));
  }
  if (path == "/api/models") return models_api(request.query);
  // An unknown path, under /api/ or not, ends here as a 404.
  return page_file(path);
}

}  // namespace

// Tells whether a request's body is wanted, from its method and target alone. It must agree with
// dispatch, which hands a body only to groups(); the query is ignored, so /api/groups?x=1 counts
// too.
bool reads_body(std::string_view method, std::string_view target) {
  return method == "POST" && path_of(target) == kGroupsPath;
}

// Made outside route(), so it adds the common headers itself, as no_room_for_body does.
Response body_too_large() {
  Response response =
      error_response(413, "the request's body is longer than the " + std::to_string(kMaxBodyBytes) +
                              " bytes one request may send");
  add_common_headers(response);
  return response;
}

Response no_room_for_body() {
  Response response = error_response(503, "the server is busy: try again in a moment");
  // In seconds.
  response.headers.emplace_back("Retry-After", "1");
  add_common_headers(response);
  return response;
}

// To be called once for each response: a second call would repeat the first three headers. Headers
// of the response's own must be in place before it, or a Cache-Control set later would stand
// beside no-store.
void add_common_headers(Response& response) {
  response.headers.emplace_back("Content-Security-Policy", std::string(kSecurityPolicy));
  response.headers.emplace_back("X-Content-Type-Options", "nosniff");
  response.headers.emplace_back("Referrer-Policy", "no-referrer");
  const bool cached = std::any_of(response.headers.begin(), response.headers.end(),
                                  [](const auto& h) { return h.first == "Cache-Control"; });
  if (!cached) response.headers.emplace_back("Cache-Control", "no-store");
}

// Without a parameter the value is left out as well. The common headers are not added here;
// route() or the caller does that.
Response error_response(unsigned status, std::string_view message, std::string_view parameter,
                        std::string_view value) {
  Response response;
  response.status = status;
  response.content_type = "application/json";
  response.body =
      parameter.empty()
          ? json_object({{"error", message}})
          : json_object({{"error", message}, {"parameter", parameter}, {"value", value}});
  response.body += '\n';
  return response;
}

Routed route(const Request& request, const Site& site) {
  Routed outcome = dispatch(request, site);
  // A Calculation has no headers yet: answer() adds them once it is computed.
  if (auto* response = std::get_if<Response>(&outcome)) add_common_headers(*response);
  return outcome;
}

// Computes within the budget and writes the result as CSV or JSON. Just one of rows and cells is
// filled, and that choice also picks the writer below. Null means that the calculation was stopped
// before its end and there is nothing to send.
std::optional<Response> answer(const Calculation& calculation, commands::Budget& budget) {
  std::optional<commands::Table> rows;
  std::optional<commands::CapacityTable> cells;
  if (calculation.table) {
    cells = commands::compute_table(*calculation.table, 1, &budget);
  } else {
    rows = commands::compute_rows(calculation.plan, 1, &budget);
  }
  // Tested before ended(), so that running out of passes is told to the client as a 413 and not
  // taken for a stop.
  if (budget.exceeded()) {
    Response refused = error_response(413, too_large("passes", budget.spent(), budget.limit()));
    add_common_headers(refused);
    return refused;
  }
  // Stopped for another reason: what was computed may be incomplete and is dropped.
  if (budget.ended()) return std::nullopt;
  Response response;
  if (calculation.format == commands::Format::csv) {
    response.content_type = "text/csv; charset=utf-8";
    response.headers.emplace_back(
        "Content-Disposition",
        "attachment; filename=\"erlang-lines-" + std::string(calculation.name) + ".csv\"");
    const auto writer = commands::csv_writer();
    // CSV has one writer for both kinds, so a table's cells are turned into rows first; JSON gives
    // them a body of their own.
    response.body = commands::write_table(*writer, rows ? *rows : commands::table_rows(*cells));
  } else {
    response.content_type = "application/json";
    const auto writer = commands::json_body_writer();
    response.body =
        rows ? commands::write_table(*writer, *rows) : commands::table_json_body(*cells);
  }
  add_common_headers(response);
  return response;
}

std::uint64_t passes_allowed(const Site& site) {
  // A site's 0 means no limit of its own, hence the built-in 50,000,000.
  return site.max_passes != 0 ? site.max_passes : kMaxPasses;
}

Response answer(const Calculation& calculation) {
  commands::Budget budget(kMaxPasses);
  // Relies on this budget ending only by running out, which gives a 413 and not null; nothing else
  // here holds it to stop it.
  return *answer(calculation, budget);
}

// Tries a small calculation on the calling thread; null means that it belongs to the workers. An
// estimate of 5,999 passes is tried, one of 6,000 is not.
std::optional<Response> answer_at_once(const Calculation& calculation, const Site& site) {
  if (calculation.estimated_passes() >= kQuickPasses) return std::nullopt;
  // The site's own limit still holds when it is the lower: with 1,000 allowed, the budget is
  // 1,000.
  commands::Budget budget(std::min(kQuickPasses, passes_allowed(site)));
  std::optional<Response> response = answer(calculation, budget);
  // Past the quick budget, answer() has made a 413 that speaks of that budget and not of the
  // request's real allowance, so it is thrown away and the work starts afresh elsewhere.
  if (budget.ended()) return std::nullopt;
  return response;
}

// Does the whole of a request in one call, computing on the caller's thread with the site's full
// allowance, however large the estimate.
Response respond(const Request& request, const Site& site) {
  Routed outcome = route(request, site);
  if (auto* calculation = std::get_if<Calculation>(&outcome)) {
    commands::Budget budget(passes_allowed(site));
    return *answer(*calculation, budget);
  }
  return std::get<Response>(std::move(outcome));
}

}  // namespace server
