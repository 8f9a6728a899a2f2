// /api/lines, /api/loss and /api/load: the query turned into the command line's arguments, so
// that every value goes through the same rules as on the command line.
#include <array>
#include <optional>
#include <string>

#include "server/handler.h"
#include "server/json.h"
#include "server/limits.h"

namespace server {
namespace {

using commands::Arguments;
using commands::Question;

// A query parameter and the argument list that its values join.
struct Parameter {
  std::string_view name;
  std::vector<std::string> Arguments::*values;
};

struct Api {
  Question question;
  std::string_view name;
  std::array<Parameter, 2> parameters;  // both needed
};

constexpr std::array kApis = {
    Api{Question::lines, "lines", {{{"loss", &Arguments::first}, {"load", &Arguments::second}}}},
    Api{Question::loss, "loss", {{{"lines", &Arguments::first}, {"load", &Arguments::second}}}},
    Api{Question::load, "load", {{{"lines", &Arguments::first}, {"loss", &Arguments::second}}}},
};

const Api& api_for(Question question) {
  for (const Api& entry : kApis) {
    if (entry.question == question) return entry;
  }
  return kApis.front();
}

// A switch of the model: "1", "true" or "on" (what a checked box sends) sets it, "0" or
// "false" clears it.
std::optional<bool> switch_value(std::string_view value) {
  if (value == "1" || value == "true" || value == "on") return true;
  if (value == "0" || value == "false") return false;
  return std::nullopt;
}

// The model's parameters, the same for the three calculations and with the command line's
// meaning: recall and sources are values (given once), per_idle_source and time_congestion
// switches. A response when the parameter is refused; taken says whether it was one of them.
std::optional<Response> take_model(const QueryPair& pair, commands::ModelArguments& model,
                                   bool& taken) {
  taken = true;
  if (pair.name == "recall" || pair.name == "sources") {
    std::optional<std::string>& slot = pair.name == "recall" ? model.recall : model.sources;
    if (slot) return error_response(400, pair.name + " given twice", pair.name, pair.value);
    slot = pair.value;
    return std::nullopt;
  }
  if (pair.name == "per_idle_source" || pair.name == "time_congestion") {
    const std::optional<bool> on = switch_value(pair.value);
    if (!on) {
      return error_response(400, pair.name + " must be 1 or 0 (true or false)", pair.name,
                            pair.value);
    }
    (pair.name == "per_idle_source" ? model.per_idle_source : model.time_congestion) = *on;
    return std::nullopt;
  }
  taken = false;
  return std::nullopt;
}

// "=5": a value without a parameter's name. The body names the empty parameter, as every
// refusal of a parameter does.
Response nameless(std::string_view value) {
  const std::string message = "a parameter without a name ('=" + std::string(value) + "')";
  Response response = error_response(400, message);
  response.body = json_object({{"error", message}, {"parameter", ""}, {"value", value}}) + "\n";
  return response;
}

}  // namespace

std::string too_large(std::string_view what, std::uint64_t asked, std::uint64_t limit) {
  return "the request asks for " + std::to_string(asked) + " " + std::string(what) +
         ", more than the " + std::to_string(limit) + " one request may take";
}

Outcome api(Question question, std::span<const QueryPair> query, std::uint64_t max_passes) {
  const Api& entry = api_for(question);
  Arguments arguments;
  arguments.question = question;
  Format format = Format::json;
  for (const QueryPair& pair : query) {
    if (pair.name.empty()) return nameless(pair.value);
    if (pair.name == "format") {
      if (pair.value != "json" && pair.value != "csv") {
        return error_response(400, "format must be json or csv", "format", pair.value);
      }
      format = pair.value == "csv" ? Format::csv : Format::json;
      continue;
    }
    bool taken = false;
    if (std::optional<Response> refused = take_model(pair, arguments.model, taken)) {
      return std::move(*refused);
    }
    if (taken) continue;
    const Parameter* parameter = nullptr;
    for (const Parameter& candidate : entry.parameters) {
      if (candidate.name == pair.name) parameter = &candidate;
    }
    if (parameter == nullptr) {
      return error_response(400, "unknown parameter '" + pair.name + "'", pair.name, pair.value);
    }
    (arguments.*(parameter->values)).push_back(pair.value);
  }
  for (const Parameter& parameter : entry.parameters) {
    if ((arguments.*(parameter.values)).empty()) {
      return error_response(400, "missing " + std::string(parameter.name), parameter.name, "");
    }
  }
  auto planned = commands::plan_calculation(arguments);
  if (const auto* refusal = std::get_if<commands::Refusal>(&planned)) {
    return error_response(400, refusal->message, refusal->parameter, refusal->value);
  }
  auto& plan = std::get<commands::Plan>(planned);
  if (plan.row_count() > kMaxRows) {
    return error_response(413, too_large("rows", plan.row_count(), kMaxRows));
  }
  if (plan.estimated_passes() > max_passes) {
    return error_response(413, too_large("passes", plan.estimated_passes(), max_passes));
  }
  return Calculation{std::move(plan), format, entry.name};
}

}  // namespace server
