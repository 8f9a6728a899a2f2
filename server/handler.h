// The request handler in two steps, so that the event loop does only the quick part: routing,
// checks and the plan of a calculation on the loop's thread; the rows on a worker, but for a
// tiny calculation's, which the loop computes within a bound. The fuzz target of the handler
// uses the two steps too, to leave out the calculations that take long.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>

#include "commands/calculation.h"
#include "commands/table.h"
#include "commands/writers.h"
#include "server/server.h"

namespace server {

// A calculation that passed every check and is within the limits: rows of a plan, or the cells
// of a capacity table (whose plan is then the table's).
struct Calculation {
  commands::Plan plan;
  commands::Format format = commands::Format::json;  // json or csv
  std::string_view name;  // "lines", "loss", "load" or "table", for the file name of a download
  std::optional<commands::TablePlan> table{};

  std::uint64_t estimated_passes() const {
    return table ? table->estimated_passes() : plan.estimated_passes();
  }
};

// What a request is routed to: its answer, or the calculation whose rows are the answer.
using Routed = std::variant<Response, Calculation>;

// Everything but the rows: an answer, or the calculation that makes it.
Routed route(const Request& request, const Site& site);

// The rows of a calculation, written in its format, computed within the budget: a 413 when the
// budget runs out on the way, its rows not sent; nothing when it was stopped from outside.
std::optional<Response> answer(const Calculation& calculation, commands::Budget& budget);

// The same within a budget of its own, of the passes one request may take.
Response answer(const Calculation& calculation);

// The answer of a calculation estimated tiny, computed within a budget of the event loop's bound
// (limits.h) or the site's, the smaller; nothing when its estimate is larger or its work outruns
// that budget. A worker then computes it again within the whole budget, so that its answer is
// the one it has there.
std::optional<Response> answer_at_once(const Calculation& calculation, const Site& site);

// The message of a 413: the request asks for more of what than the limit.
std::string too_large(std::string_view what, std::uint64_t asked, std::uint64_t limit);

// A JSON error response; members after "error" as given.
Response error_response(unsigned status, std::string_view message, std::string_view parameter = {},
                        std::string_view value = {});

// The headers every response carries: the page's scripts and styles only from this server, no
// sniffing of types, and no caching unless the response says otherwise.
void add_common_headers(Response& response);

// The API's own route handler: the query of /api/NAME to an outcome, refused with 413 beyond the
// passes one request may take.
Routed api(commands::Question question, std::span<const QueryPair> query, std::uint64_t max_passes);

// What became of a query parameter that every calculation takes, the format and the models'
// options: not one of them, taken into the arguments, or refused with the response.
struct NotCommon {};
struct Taken {};
using CommonTake = std::variant<NotCommon, Taken, Response>;
CommonTake take_common(const QueryPair& pair, commands::Arguments& arguments,
                       commands::Format& format);

// "=5": a value without a parameter's name, refused.
Response nameless(std::string_view value);

// Whether the request's route reads a body: POST /api/groups. Any other request is answered at
// the end of its head.
bool reads_body(std::string_view method, std::string_view target);

// The refusal of a body longer than one request may send (413), or of one that the server has
// no room for while it holds the bodies of others (503).
Response body_too_large();
Response no_room_for_body();

// POST /api/groups: the trunk groups of the body, a table as --input takes it, and the query's
// question (or the one the header's columns ask), format and model; refused with 413 beyond the
// groups, rows or passes one request may take.
Routed groups_api(std::span<const QueryPair> query, std::string_view body,
                  std::uint64_t max_passes);
// /api/table: a capacity table's query (lines or load, loss, the models' parameters) to an
// outcome, its cells counted as rows against the row limit, refused with 413 beyond the passes.
Routed table_api(std::span<const QueryPair> query, std::uint64_t max_passes);

// The passes one request to the site may take.
std::uint64_t passes_allowed(const Site& site);

// /api/models: the loss models' table as the page reads it.
Routed models_api(std::span<const QueryPair> query);

}  // namespace server
