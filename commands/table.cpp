// Capacity tables planned as the rows of `load` or `lines` for the same values, so that every
// value goes through the same rules: their heads, their title and their rows' reasons.
#include "commands/table.h"

#include <algorithm>
#include <cctype>

#include "commands/model_calculation.h"
#include "commands/plan.h"
#include "commands/traffic.h"

namespace commands {

using namespace numbers;

namespace {

const Group& group_of(const TablePlan& table) {
  return table.plan.data().groups.front();
}

// A plain decimal's text times 100: "0.00001" is 0.001 (%).
std::string hundred_times(std::string_view text) {
  const std::size_t point = std::min(text.find('.'), text.size());
  std::string digits(text.substr(0, point));
  if (point < text.size()) digits += text.substr(point + 1);
  const std::size_t whole = point + 2;
  if (digits.size() < whole) digits.append(whole - digits.size(), '0');
  std::string out = digits.substr(0, whole);
  out.erase(0, std::min(out.find_first_not_of('0'), out.size() - 1));
  std::string fraction = digits.substr(whole);
  fraction.erase(std::min(fraction.find_last_not_of('0') + 1, fraction.size()));
  return fraction.empty() ? out : out + "." + fraction;
}

}  // namespace

std::vector<std::string> TablePlan::loss_heads() const {
  const ValueSequence& given_losses = loss_values();
  std::vector<std::string> heads;
  for (std::size_t k = 0; k < given_losses.lists.size(); ++k) {
    const ValueList& list = given_losses.lists[k];
    const std::string& given = losses[k];
    if (std::holds_alternative<Value>(list.values)) {
      heads.push_back(given);
      continue;
    }
    const bool percent = !given.empty() && given.back() == '%';
    for (std::uint64_t i = 0; i < list.size(); ++i) {
      const std::string text = list.at(Kind::loss, i, Reading::text).text;
      heads.push_back(percent && text.find_first_of("Ee") == std::string::npos
                          ? hundred_times(text) + "%"
                          : text);
    }
  }
  return heads;
}

namespace {

// A holding time as given, with its unit: a plain number is seconds.
std::string time_words(const std::string& time) {
  const bool plain = !time.empty() &&
                     (std::isdigit(static_cast<unsigned char>(time.back())) || time.back() == '.');
  return plain ? time + " s" : time;
}

// What the loads are, as the title names them: counts of calls or minutes, or a load in a unit.
std::string load_words(const TrafficArguments& traffic) {
  if (traffic.holding) return "busy-hour calls of " + time_words(*traffic.holding);
  if (traffic.busy_hour_share)
    return "minutes a day at a busy-hour share of " + *traffic.busy_hour_share;
  if (traffic.unit && *traffic.unit == "ccs") return "load in CCS";
  return "load in Erlangs";
}

bool loads_counted(const TrafficArguments& traffic) {
  return traffic.holding || traffic.busy_hour_share;
}

// A table is one value of each model option: its title names them.
std::optional<Refusal> one_model_value(const ModelPlan& model) {
  for (std::size_t i = 0; i < model.options.size(); ++i) {
    if (model.options[i].values.size <= 1) continue;
    const ModelOption& option = model.model->options[i];
    return Refusal{std::string(option.flag) + " takes one value in a table, not a range",
                   std::string(option.name), "",
                   std::string(option.name) + " takes one value in a table, not a range"};
  }
  return std::nullopt;
}

// The model and its parameters as the title names them.
std::string model_words(const ModelPlan& model) {
  if (model.model == &plain_model()) return "plain Erlang B";
  std::string words(model.model->title);
  const ModelValues values = values_at(model, 0);
  for (std::size_t i = 0; i < model.options.size(); ++i) {
    if (!values.on[i]) continue;
    words += i == 0 ? ": " : ", ";
    words += model.model->options[i].flag;
    if (model.model->options[i].form == OptionForm::value) words += " " + values.values[i].text;
  }
  return words;
}

}  // namespace

const ValueSequence& TablePlan::row_values() const {
  return cells == Question::load ? group_of(*this).first : group_of(*this).second;
}

const ValueSequence& TablePlan::loss_values() const {
  return cells == Question::load ? group_of(*this).second : group_of(*this).first;
}

bool TablePlan::by_neighbours() const {
  return cells == Question::load && group_of(*this).model.model == &plain_model() &&
         plan.data().extras.traffic.conversion == Conversion::none;
}

std::string TablePlan::title() const {
  std::string loads = load_words(traffic);
  const std::string model = model_words(group_of(*this).model);
  if (cells == Question::lines) {
    const std::string each = loads_counted(traffic) ? "each number of " : "each ";
    return "Lines that " + each + loads + " needs at each loss, " + model;
  }
  loads[0] = static_cast<char>(loads[0] - 'a' + 'A');
  return loads + " that each number of lines takes at each loss, " + model;
}

std::uint64_t TablePlan::row_count() const {
  return row_values().size;
}

std::uint64_t TablePlan::column_count() const {
  return loss_values().size;
}

std::uint64_t TablePlan::estimated_passes() const {
  // A plain load cell past a band's first two rows: its bracket from the guess and its
  // bisection, some six runs of find_load's 24; the first two rows search as `load` does. Every
  // other cell is its model's row of `load` or `lines`.
  const std::uint64_t full = plan.estimated_passes();
  const std::uint64_t rows = row_count();
  if (!by_neighbours() || rows <= 2) return full;
  constexpr std::uint64_t kCellRuns = 6;
  return full / erlang::kLoadSearchRuns * kCellRuns + full / rows * 2;
}

std::variant<TablePlan, Refusal> plan_table(const TableArguments& args) {
  Arguments arguments;
  arguments.question = args.cells;
  arguments.model = args.model;
  arguments.traffic = args.traffic;
  std::vector<std::string> losses = args.losses;
  if (losses.empty()) losses.assign(kPublishedGrades.begin(), kPublishedGrades.end());
  if (args.cells == Question::load) {
    arguments.first = args.rows;
    arguments.second = std::move(losses);
  } else {
    arguments.first = std::move(losses);
    arguments.second = args.rows;
  }
  std::variant<Plan, Refusal> plan = plan_calculation(arguments);
  if (auto* refusal = std::get_if<Refusal>(&plan)) return std::move(*refusal);
  TablePlan table{std::move(std::get<Plan>(plan)), args.cells,
                  args.cells == Question::load ? arguments.second : arguments.first, args.traffic};
  if (std::optional<Refusal> refusal = one_model_value(group_of(table).model)) return *refusal;
  if (table.cell_count() > kMostTableCells) {
    return Refusal{"a table takes at most " +
                       std::string(grouped_digits(kMostTableCells, ',').view()) + " cells, not " +
                       std::string(grouped_digits(table.cell_count(), ',').view()),
                   std::string(table.side()), ""};
  }
  return table;
}

bool CapacityTable::all_answered() const {
  return std::all_of(rows.begin(), rows.end(), [](const TableRow& row) {
    return std::all_of(row.reasons.begin(), row.reasons.end(),
                       [](const std::string& reason) { return reason.empty(); });
  });
}

std::string CapacityTable::row_reasons(std::size_t row) const {
  const std::vector<std::string>& reasons = rows[row].reasons;
  std::string text;
  std::vector<bool> said(reasons.size());
  for (std::size_t j = 0; j < reasons.size(); ++j) {
    if (reasons[j].empty() || said[j]) continue;
    if (!text.empty()) text += "; ";
    for (std::size_t k = j; k < reasons.size(); ++k) {
      if (reasons[k] != reasons[j]) continue;
      said[k] = true;
      text += k == j ? losses[k] : " " + losses[k];
    }
    text += ": " + reasons[j];
  }
  return text;
}

}  // namespace commands
