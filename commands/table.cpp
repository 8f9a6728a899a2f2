// Capacity tables: planned as the rows of `load` or `lines` for the same values, so that every
// value goes through the same rules, and computed a band of rows at a time, each band on a
// thread. A plain Erlang B load cell starts its search from its neighbours' answers
// (erlang/neighbour_load.h); every other cell is its model's question, as `load` or `lines` asks.
#include "commands/table.h"

#include <algorithm>

#include "commands/model_calculation.h"
#include "commands/ordered_work.h"
#include "commands/plan.h"
#include "commands/traffic.h"
#include "erlang/neighbour_load.h"

namespace commands {

using namespace numbers;

namespace {

const Group& group_of(const TablePlan& table) {
  return table.plan.data().groups.front();
}

// The sequences of the rows' values and of the losses, and the rows' kind.
const ValueSequence& row_values(const TablePlan& table) {
  return table.cells == Question::load ? group_of(table).first : group_of(table).second;
}
const ValueSequence& loss_values(const TablePlan& table) {
  return table.cells == Question::load ? group_of(table).second : group_of(table).first;
}
Kind row_kind(const TablePlan& table) {
  return table.cells == Question::load ? Kind::lines : Kind::load;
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

// The heads of the columns: a loss given alone as it was given, a loss of a range as its
// values read, in percent when the range was.
std::vector<std::string> loss_heads(const TablePlan& plan) {
  const ValueSequence& losses = loss_values(plan);
  std::vector<std::string> heads;
  for (std::size_t k = 0; k < losses.lists.size(); ++k) {
    const ValueList& list = losses.lists[k];
    const std::string& given = plan.losses[k];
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

// What the loads are, as the title names them.
std::string load_words(const TrafficArguments& traffic) {
  if (traffic.holding) return "busy-hour calls of " + *traffic.holding;
  if (traffic.busy_hour_share)
    return "minutes a day at a busy-hour share of " + *traffic.busy_hour_share;
  if (traffic.unit && *traffic.unit == "ccs") return "load in CCS";
  return "load in Erlangs";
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
  std::string words = "model " + std::string(model.model->name);
  const ModelValues values = values_at(model, 0);
  for (std::size_t i = 0; i < model.options.size(); ++i) {
    if (!values.on[i]) continue;
    words += i == 0 ? ": " : ", ";
    words += model.model->options[i].flag;
    if (model.model->options[i].form == OptionForm::value) words += " " + values.values[i].text;
  }
  return words;
}

// The plain Erlang B load cells of one column in the rows above, for the neighbours below.
struct Above {
  std::int32_t lines = 0;
  std::vector<std::int64_t> positions;  // -1 where a cell has no answer
};

// A band of rows of plain Erlang B load cells, each cell's search started from its neighbours.
class Band {
 public:
  Band(const std::vector<Value>& losses, Budget* budget) : losses_(losses), budget_(budget) {}

  TableRow row(const Value& head) {
    TableRow row{head.text, std::vector<Cell>(losses_.size()),
                 std::vector<std::string>(losses_.size())};
    // A range's values read into the domain whenever its bounds do; this guards the rest.
    if (std::optional<std::string> problem = domain_problem(Kind::lines, head.real)) {
      std::fill(row.reasons.begin(), row.reasons.end(), "lines " + head.text + " " + *problem);
      return row;
    }
    Above here{head.count, std::vector<std::int64_t>(losses_.size(), -1)};
    for (std::size_t j = 0; j < losses_.size() && erlang::may_run(budget_); ++j) {
      if (std::optional<std::string> problem = domain_problem(Kind::loss, losses_[j].real)) {
        row.reasons[j] = "loss " + losses_[j].text + " " + *problem;
        continue;
      }
      const erlang::LoadAnswer answer =
          erlang::find_cell_load(losses_[j].real, head.count, start(here, j), budget_);
      row.reasons[j] = std::string(plain_reason(answer.outcome));
      if (!row.reasons[j].empty()) continue;
      row.cells[j] = answer.text;
      here.positions[j] = answer.position;
    }
    two_above_ = std::move(above_);
    above_ = std::move(here);
    return row;
  }

 private:
  // What cell j of the row being computed knows from the row above, the row above that and
  // the cell to its left.
  erlang::CellStart start(const Above& here, std::size_t j) const {
    erlang::CellStart start;
    const bool above = !above_.positions.empty() && above_.positions[j] >= 0;
    if (above && above_.lines <= here.lines) start.carried = above_.positions[j];
    if (j > 0 && here.positions[j - 1] >= 0 && REALCMP(losses_[j - 1].real, losses_[j].real) <= 0) {
      start.carried = std::max(start.carried, here.positions[j - 1]);
    }
    if (above && above_.lines == here.lines) {
      start.guess = above_.positions[j];
    } else if (above && !two_above_.positions.empty() && two_above_.positions[j] >= 0) {
      start.guess = erlang::extended_guess(
          {two_above_.lines, two_above_.positions[j], above_.lines, above_.positions[j]},
          here.lines);
    }
    return start;
  }

  const std::vector<Value>& losses_;
  Budget* const budget_;
  Above above_;
  Above two_above_;
};

// Whether the cells are plain Erlang B's loads in Erlangs, which their neighbours bracket.
bool by_neighbours(const TablePlan& plan) {
  return plan.cells == Question::load && group_of(plan).model.model == &plain_model() &&
         plan.plan.data().extras.traffic.conversion == Conversion::none;
}

// Any other table's cells are the rows of `load` or `lines` for its values, computed as those
// subcommands compute them and taken as they come.
void cells_from_rows(const TablePlan& plan, unsigned threads, Budget* budget,
                     CapacityTable& table) {
  const std::uint64_t height = plan.row_count();
  const std::uint64_t width = plan.column_count();
  for (std::uint64_t i = 0; i < height; ++i) {
    table.rows.push_back({row_values(plan).at(row_kind(plan), i, Reading::text).text,
                          std::vector<Cell>(width), std::vector<std::string>(width)});
  }
  std::uint64_t next = 0;
  stream_rows(
      plan.plan, threads,
      [&](Table&& block) {
        const std::size_t answer = block.column(plan.cells == Question::load ? "load" : "lines");
        const std::size_t reason = block.column("reason");
        for (auto& cells : block.rows) {
          // `load` goes lines by lines, `lines` loss by loss.
          const std::uint64_t i = plan.cells == Question::load ? next / width : next % height;
          const std::uint64_t j = plan.cells == Question::load ? next % width : next / height;
          ++next;
          table.rows[i].cells[j] = std::move(cells[answer]);
          table.rows[i].reasons[j] = std::move(cells[reason]).value_or("");
        }
        return true;
      },
      budget);
}

// The bands of rows, [starts[k], starts[k + 1]), one to a thread: equal in their lines for
// load cells, whose work grows with them.
std::vector<std::uint64_t> band_starts(const TablePlan& plan, unsigned threads) {
  const std::uint64_t rows = plan.row_count();
  std::vector<std::uint64_t> starts{0};
  if (threads <= 1 || rows < 2) {
    starts.push_back(rows);
    return starts;
  }
  std::vector<std::uint64_t> work(rows);
  std::uint64_t total = 0;
  for (std::uint64_t i = 0; i < rows; ++i) {
    const std::uint64_t weight =
        plan.cells == Question::load
            ? static_cast<std::uint64_t>(row_values(plan).at(Kind::lines, i, Reading::count).count)
            : 1;
    total += weight + 1;
    work[i] = total;
  }
  const std::uint64_t bands = std::min<std::uint64_t>(threads, rows);
  for (std::uint64_t k = 1; k < bands; ++k) {
    const std::uint64_t goal = total / bands * k;
    const auto at =
        static_cast<std::uint64_t>(std::lower_bound(work.begin(), work.end(), goal) - work.begin());
    if (at > starts.back() && at < rows) starts.push_back(at);
  }
  starts.push_back(rows);
  return starts;
}

std::string title_of(const TablePlan& plan) {
  std::string loads = load_words(plan.traffic);
  const std::string model = model_words(group_of(plan).model);
  if (plan.cells == Question::lines)
    return "Lines that each " + loads + " needs at each loss, " + model;
  loads[0] = static_cast<char>(loads[0] - 'a' + 'A');
  return loads + " that each number of lines takes at each loss, " + model;
}

}  // namespace

std::uint64_t TablePlan::row_count() const {
  return row_values(*this).size;
}

std::uint64_t TablePlan::column_count() const {
  return loss_values(*this).size;
}

std::uint64_t TablePlan::estimated_passes() const {
  // A plain load cell past a band's first two rows: its bracket from the guess and its
  // bisection, some six runs of find_load's 24; the first two rows search as `load` does. Every
  // other cell is its model's row of `load` or `lines`.
  const std::uint64_t full = plan.estimated_passes();
  const std::uint64_t rows = row_count();
  if (!by_neighbours(*this) || rows <= 2) return full;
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
                       std::to_string(table.cell_count()),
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

CapacityTable compute_table(const TablePlan& plan, unsigned threads, Budget* budget) {
  CapacityTable table;
  table.side = plan.side();
  table.side_kind = plan.cells == Question::load ? CellKind::count : CellKind::text;
  table.cell_kind = plan.cells == Question::load ? CellKind::text : CellKind::count;
  std::vector<Value> losses;
  for (std::uint64_t j = 0; j < plan.column_count(); ++j) {
    losses.push_back(loss_values(plan).at(Kind::loss, j));
  }
  table.losses = loss_heads(plan);
  table.title = title_of(plan);
  if (!by_neighbours(plan)) {
    cells_from_rows(plan, threads, budget, table);
    return table;
  }
  const std::vector<std::uint64_t> starts =
      band_starts(plan, std::clamp(threads, 1u, kMostThreads));
  const std::size_t bands = starts.size() - 1;
  const auto workers = static_cast<unsigned>(bands > 1 ? bands : 0);
  ordered_work<std::vector<TableRow>>(
      bands, workers, bands,
      [&](std::size_t k) {
        Band band(losses, budget);
        std::vector<TableRow> rows;
        for (std::uint64_t i = starts[k]; i < starts[k + 1] && erlang::may_run(budget); ++i) {
          rows.push_back(band.row(row_values(plan).at(Kind::lines, i)));
        }
        return rows;
      },
      [&](std::vector<TableRow>&& rows, bool) {
        for (TableRow& row : rows) table.rows.push_back(std::move(row));
        return erlang::may_run(budget);
      });
  return table;
}

}  // namespace commands
