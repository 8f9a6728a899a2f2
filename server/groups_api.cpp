// POST /api/groups: a table of trunk groups in the body, read by the same reader as the command
// line's --input, and answered with the rows of the other calculations, the table's own columns
// first.
#include <optional>
#include <string>
#include <vector>

#include "commands/groups.h"
#include "server/handler.h"
#include "server/json.h"
#include "server/limits.h"

namespace server {
namespace {

using commands::Question;

// Matches exactly, case included; any other word, the empty one too, gives nullopt, which
// groups_api() turns into a 400.
std::optional<Question> question_named(std::string_view name) {
  if (name == "lines") return Question::lines;
  if (name == "loss") return Question::loss;
  if (name == "load") return Question::load;
  if (name == "offered") return Question::offered;
  return std::nullopt;
}

// The refused lines: all of them in error, one a line, and each on its own with how many more.
Response refused_lines(const commands::GroupsRefusal& refusal) {
  std::string lines = "[";
  for (const std::string& line : refusal.lines) {
    // A size above 1 means that an element already follows the bracket, so the first gets no comma
    // and an empty list stays valid JSON.
    if (lines.size() > 1) lines += ", ";
    lines += commands::json_string(line);
  }
  Response response = error_response(400, refusal.text());
  // Only the status and headers of error_response() survive; the body is replaced whole. Refused
  // lines a and b with 3 more end in "refused": ["a", "b"], "more": 3.
  response.body = "{\"error\": " + commands::json_string(refusal.text()) +
                  ", \"refused\": " + lines + "], \"more\": " + std::to_string(refusal.more) +
                  "}\n";
  return response;
}

}  // namespace

Routed groups_api(std::span<const QueryPair> query, std::string_view body,
                  std::uint64_t max_passes) {
  commands::Arguments arguments;
  commands::Format format = commands::Format::json;
  std::optional<Question> question;
  // Pairs are taken in the order sent and the first bad one answers, before the body is read at
  // all.
  for (const QueryPair& pair : query) {
    if (pair.name.empty()) return nameless(pair.value);
    CommonTake took = take_common(pair, arguments, format);
    if (Response* refused = std::get_if<Response>(&took)) return std::move(*refused);
    if (std::holds_alternative<Taken>(took)) continue;
    if (pair.name != "question") {
      return error_response(400, "unknown parameter '" + pair.name + "'", pair.name, pair.value);
    }
    // A repeated question overwrites the earlier one, so lines then loss asks for loss; without
    // the parameter it stays nullopt and goes to the reader that way.
    question = question_named(pair.value);
    if (!question) {
      return error_response(400, "question must be lines, loss, load or offered", "question",
                            pair.value);
    }
  }
  commands::GroupsSettings settings{.question = question,
                                    .model = arguments.model,
                                    .traffic = arguments.traffic,
                                    .carried = arguments.carried,
                                    .name = "groups",
                                    .most_rows = kMaxGroups,
                                    .api_words = true};
  auto read = commands::read_groups(std::move(settings), body);
  if (const auto* refusal = std::get_if<commands::GroupsRefusal>(&read)) {
    // A nonzero row count marks a table with too many groups, a 413; zero means faults in the
    // lines themselves, a 400 that lists them.
    if (refusal->rows != 0)
      return error_response(413, too_large("groups", refusal->rows, kMaxGroups));
    return refused_lines(*refusal);
  }
  auto& plan = std::get<commands::Plan>(read);
  // Exactly kMaxRows rows still pass. Rows are checked before passes, so a table over both limits
  // is told of its rows.
  if (plan.row_count() > kMaxRows) {
    return error_response(413, too_large("rows", plan.row_count(), kMaxRows));
  }
  // This is only an estimate made before any row is computed; the budget given to answer() bounds
  // the work actually done.
  if (plan.estimated_passes() > max_passes) {
    return error_response(413, too_large("passes", plan.estimated_passes(), max_passes));
  }
  // The caller drops the body once this returns, so the plan must not depend on it.
  return Calculation{std::move(plan), format, "groups"};
}

}  // namespace server
