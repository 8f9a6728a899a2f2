// /api/lines, /api/loss, /api/load, /api/offered and /api/table: the query turned into the
// command line's arguments, so that every value goes through the same rules as on the command
// line, the conversions of the loads and the carried traffic among them; /api/models: the table
// of the loss models that the page offers.
#include <algorithm>
#include <array>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "commands/model.h"
#include "commands/writers.h"
#include "server/handler.h"
#include "server/json.h"
#include "server/limits.h"

namespace server {
namespace {

using commands::Arguments;
using commands::Format;
using commands::json_string;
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
    Api{Question::offered,
        "offered",
        {{{"lines", &Arguments::first}, {"carried", &Arguments::second}}}},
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

// The values that one parameter holds, as the page's fields take them: what spaces separate. A
// parameter without any keeps its text, for the value rules to refuse.
std::vector<std::string> values_in(std::string_view text) {
  std::vector<std::string> values;
  for (std::size_t from = text.find_first_not_of(' '); from != std::string_view::npos;) {
    const std::size_t to = std::min(text.find(' ', from), text.size());
    values.emplace_back(text.substr(from, to - from));
    from = text.find_first_not_of(' ', to);
  }
  if (values.empty()) values.emplace_back(text);
  return values;
}

// The models' parameters, the same for the three calculations and with the command line's
// meaning: each model option by its name, a value given once or a switch, each of them one
// value as its descriptor's option takes one.
CommonTake take_model(const QueryPair& pair, commands::ModelArguments& model) {
  const commands::ModelOption* option = commands::model_option_named(pair.name);
  if (option == nullptr) return NotCommon{};
  const std::vector<std::string> values = values_in(pair.value);
  if (values.size() > 1) {
    return error_response(400, pair.name + " takes one value, not several", pair.name, pair.value);
  }
  const std::string& value = values.front();
  if (option->form == commands::OptionForm::value) {
    if (!model.values.emplace(pair.name, value).second) {
      return error_response(400, pair.name + " given twice", pair.name, pair.value);
    }
    return Taken{};
  }
  const std::optional<bool> on = switch_value(value);
  if (!on) {
    return error_response(400, pair.name + " must be 1 or 0 (true or false)", pair.name,
                          pair.value);
  }
  if (*on) {
    model.switches.insert(pair.name);
  } else {
    model.switches.erase(pair.name);
  }
  return Taken{};
}

// The run's own parameters, with the command line's meaning: a conversion of the loads
// (holding, busy_hour_share, unit), each one value given once, and the switch carried.
CommonTake take_extras(const QueryPair& pair, Arguments& arguments) {
  commands::TrafficArguments& traffic = arguments.traffic;
  std::optional<std::string>* value = pair.name == "holding"           ? &traffic.holding
                                      : pair.name == "busy_hour_share" ? &traffic.busy_hour_share
                                      : pair.name == "unit"            ? &traffic.unit
                                                                       : nullptr;
  if (value == nullptr && pair.name != "carried") return NotCommon{};
  const std::vector<std::string> values = values_in(pair.value);
  if (values.size() > 1) {
    return error_response(400, pair.name + " takes one value, not several", pair.name, pair.value);
  }
  if (value == nullptr) {
    const std::optional<bool> on = switch_value(values.front());
    if (!on) {
      return error_response(400, "carried must be 1 or 0 (true or false)", pair.name, pair.value);
    }
    arguments.carried = *on;
  } else if (*value) {
    return error_response(400, pair.name + " given twice", pair.name, pair.value);
  } else {
    *value = values.front();
  }
  return Taken{};
}

// A JSON array of the items, each already JSON.
std::string json_array(const std::vector<std::string>& items) {
  std::string out = "[";
  for (const std::string& item : items) {
    if (out.size() > 1) out += ", ";
    out += item;
  }
  return out + "]";
}

// One model as the page reads it: its fields and switches (the parameters of its options), the
// switch that chooses it when its first option is one (on whenever it is chosen), the columns of
// its own, those whose values draw curves of their own (the options that take a range), and its
// own rules on the calculation's values.
std::string model_json(const commands::ModelDescriptor& model) {
  std::vector<std::string> fields, switches, on, curves, columns, rules;
  for (const commands::ModelOption& option : model.options) {
    const bool value = option.form == commands::OptionForm::value;
    const bool chooses = &option == &model.options.front();
    (value ? fields : chooses ? on : switches).push_back(json_string(option.name));
    if (value && option.ranges) curves.push_back(json_string(option.name));
  }
  for (const commands::ModelColumn& column : model.columns) {
    columns.push_back(json_string(column.name));
  }
  for (const commands::ModelRule& rule : model.rules) {
    rules.push_back(json_object({{"parameter", rule.parameter}, {"unless", rule.unless}}));
  }
  return "{\"name\": " + json_string(model.name) + ", \"fields\": " + json_array(fields) +
         ", \"switches\": " + json_array(switches) + ", \"on\": " + json_array(on) +
         ", \"curves\": " + json_array(curves) + ", \"columns\": " + json_array(columns) +
         ", \"rules\": " + json_array(rules) + "}";
}

}  // namespace

// The body names the empty parameter, as every refusal of a parameter does.
Response nameless(std::string_view value) {
  const std::string message = "a parameter without a name ('=" + std::string(value) + "')";
  Response response = error_response(400, message);
  response.body = json_object({{"error", message}, {"parameter", ""}, {"value", value}}) + "\n";
  return response;
}

CommonTake take_common(const QueryPair& pair, Arguments& arguments, Format& format) {
  if (pair.name == "format") {
    const std::optional<Format> named = commands::format_named(pair.value);
    if (named != Format::json && named != Format::csv) {
      return error_response(400, "format must be json or csv", "format", pair.value);
    }
    format = *named;
    return Taken{};
  }
  CommonTake took = take_model(pair, arguments.model);
  if (std::holds_alternative<NotCommon>(took)) took = take_extras(pair, arguments);
  return took;
}

std::string too_large(std::string_view what, std::uint64_t asked, std::uint64_t limit) {
  return "the request asks for " + std::to_string(asked) + " " + std::string(what) +
         ", more than the " + std::to_string(limit) + " one request may take";
}

Routed api(Question question, std::span<const QueryPair> query, std::uint64_t max_passes) {
  const Api& entry = api_for(question);
  Arguments arguments;
  arguments.question = question;
  Format format = Format::json;
  for (const QueryPair& pair : query) {
    if (pair.name.empty()) return nameless(pair.value);
    // The calculation's own values first: offered's carried is a value, not the switch.
    const Parameter* parameter = nullptr;
    for (const Parameter& candidate : entry.parameters) {
      if (candidate.name == pair.name) parameter = &candidate;
    }
    if (parameter == nullptr) {
      CommonTake took = take_common(pair, arguments, format);
      if (Response* refused = std::get_if<Response>(&took)) return std::move(*refused);
      if (std::holds_alternative<Taken>(took)) continue;
      return error_response(400, "unknown parameter '" + pair.name + "'", pair.name, pair.value);
    }
    for (std::string& value : values_in(pair.value)) {
      (arguments.*(parameter->values)).push_back(std::move(value));
    }
  }
  for (const Parameter& parameter : entry.parameters) {
    if ((arguments.*(parameter.values)).empty()) {
      return error_response(400, "missing " + std::string(parameter.name), parameter.name, "");
    }
  }
  auto planned = commands::plan_calculation(arguments);
  if (const auto* refusal = std::get_if<commands::Refusal>(&planned)) {
    return error_response(400, refusal->api_text(), refusal->parameter, refusal->value);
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

Routed table_api(std::span<const QueryPair> query, std::uint64_t max_passes) {
  commands::TableArguments arguments;
  Arguments common;  // the model's and the conversion's parameters
  Format format = Format::json;
  bool by_lines = false;
  bool by_load = false;
  for (const QueryPair& pair : query) {
    if (pair.name.empty()) return nameless(pair.value);
    // A table's cells carry nothing beside their answers.
    CommonTake took =
        pair.name == "carried" ? CommonTake{NotCommon{}} : take_common(pair, common, format);
    if (Response* refused = std::get_if<Response>(&took)) return std::move(*refused);
    if (std::holds_alternative<Taken>(took)) continue;
    std::vector<std::string>* values = nullptr;
    if (pair.name == "lines" || pair.name == "load") {
      (pair.name == "lines" ? by_lines : by_load) = true;
      values = &arguments.rows;
    } else if (pair.name == "loss") {
      values = &arguments.losses;
    } else {
      return error_response(400, "unknown parameter '" + pair.name + "'", pair.name, pair.value);
    }
    for (std::string& value : values_in(pair.value)) values->push_back(std::move(value));
  }
  if (by_lines == by_load) {
    return by_lines ? error_response(400, "lines and load make two tables, not one", "load", "")
                    : error_response(400, "missing lines or load", "lines", "");
  }
  arguments.cells = by_lines ? Question::load : Question::lines;
  arguments.model = std::move(common.model);
  arguments.traffic = std::move(common.traffic);
  auto planned = commands::plan_table(arguments);
  if (const auto* refusal = std::get_if<commands::Refusal>(&planned)) {
    return error_response(400, refusal->api_text(), refusal->parameter, refusal->value);
  }
  auto& table = std::get<commands::TablePlan>(planned);
  // Each cell is a row's calculation: the page's row limit counts the cells.
  if (table.cell_count() > kMaxRows) {
    return error_response(413, too_large("cells", table.cell_count(), kMaxRows));
  }
  if (table.estimated_passes() > max_passes) {
    return error_response(413, too_large("passes", table.estimated_passes(), max_passes));
  }
  commands::Plan plan = table.plan;
  return Calculation{std::move(plan), format, "table", std::move(table)};
}

Routed models_api(std::span<const QueryPair> query) {
  if (!query.empty()) {
    return error_response(400, "unknown parameter '" + query.front().name + "'", query.front().name,
                          query.front().value);
  }
  std::vector<std::string> models;
  for (const commands::ModelDescriptor* model : commands::model_table()) {
    models.push_back(model_json(*model));
  }
  Response response;
  response.content_type = "application/json";
  response.body = "{\"models\": " + json_array(models) + "}\n";
  return response;
}

}  // namespace server
