// The request handler in two steps, so that the event loop does only the quick part: routing,
// checks and the plan of a calculation on the loop's thread; the rows on a worker. The fuzz target
// of the handler uses the two steps too, to leave out the calculations that take long.
#pragma once

#include <span>
#include <string_view>
#include <variant>

#include "commands/calculation.h"
#include "commands/writers.h"
#include "server/server.h"

namespace server {

// A calculation that passed every check and is within the limits.
struct Calculation {
  commands::Plan plan;
  commands::Format format = commands::Format::json;  // json or csv
  std::string_view name;  // "lines", "loss" or "load", for the file name of a download
};

using Outcome = std::variant<Response, Calculation>;

// Everything but the rows: an answer, or the calculation that makes it.
Outcome route(const Request& request, const Site& site);

// The rows of a calculation, written in its format.
Response answer(const Calculation& calculation);

// A JSON error response; members after "error" as given.
Response error_response(unsigned status, std::string_view message, std::string_view parameter = {},
                        std::string_view value = {});

// The headers every response carries: the page's scripts and styles only from this server, no
// sniffing of types, and no caching unless the response says otherwise.
void add_common_headers(Response& response);

// The API's own route handler: the query of /api/NAME to an outcome.
Outcome api(commands::Question question, std::span<const QueryPair> query);

}  // namespace server
