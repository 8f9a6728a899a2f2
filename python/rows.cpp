// The rows of one call: a chunk of rows at a time on each thread, every row planned from its
// texts by plan_calculation as a line of an input file is, then answered by its model's
// calculation (for the REALs; plain Erlang B's lines and the offered loads searched side by side
// in lanes) or by the rows' computation (for the cells). A refused row stops the chunks after its
// own; the first refusal in the order of the rows is the call's.
#include "python/rows.h"

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cmath>
#include <limits>
#include <new>

#include "commands/model_calculation.h"
#include "commands/ordered_work.h"
#include "commands/plan.h"
#include "commands/side_by_side.h"
#include "commands/traffic.h"
#include "erlang/lanes.h"
#include "numbers/numtext.h"

namespace python {

using namespace numbers;

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr std::size_t kMostChunkRows = 1024;
constexpr std::size_t kNone = ~std::size_t{0};

commands::Arguments arguments_at(const Request& request, std::size_t row) {
  commands::Arguments args{
      request.question, {text_at(request.first, row)}, {text_at(request.second, row)}};
  for (const auto& [name, operand] : request.values)
    args.model.values[name] = text_at(operand, row);
  args.model.switches = request.switches;
  args.traffic = request.traffic;
  args.carried = request.carried;
  return args;
}

// The reasons' texts as codes: few texts, most rows none.
void code_reasons(std::span<const std::string_view> by_row, Answers& answers) {
  answers.reasons = {""};
  answers.reason.assign(by_row.size(), 0);
  for (std::size_t row = 0; row < by_row.size(); ++row) {
    if (by_row[row].empty()) continue;
    const auto found = std::find(answers.reasons.begin(), answers.reasons.end(), by_row[row]);
    answers.reason[row] = static_cast<std::uint8_t>(found - answers.reasons.begin());
    if (found == answers.reasons.end()) answers.reasons.emplace_back(by_row[row]);
  }
}

// A value with a colon would be a range of rows on the command line; a row here takes one value,
// and the arrays give many.
std::optional<commands::Refusal> range_given(const std::string& text, std::string_view name,
                                             commands::Kind kind) {
  if (text.find(':') == std::string::npos) return std::nullopt;
  const std::string one = commands::is_count(kind) ? "whole number" : "value";
  return commands::Refusal{std::string(name) + " '" + text.substr(0, 200) + "' is one " + one +
                               ", not a range: an array gives many",
                           std::string(name), text};
}

// The row's plan as the command line's plan of one line of an input file, or its refusal.
std::variant<commands::Plan, commands::Refusal> planned(const commands::Arguments& args) {
  if (auto refusal = range_given(args.first.front(), first_name(args.question),
                                 commands::first_kind(args.question))) {
    return std::move(*refusal);
  }
  if (auto refusal = range_given(args.second.front(), second_name(args.question),
                                 commands::second_kind(args.question))) {
    return std::move(*refusal);
  }
  for (const auto& [name, text] : args.model.values) {
    const commands::ModelOption* option = commands::model_option_named(name);
    if (option == nullptr) continue;
    if (auto refusal = range_given(text, name, option->rule)) return std::move(*refusal);
  }
  return commands::plan_calculation(args);
}

class Rows {
 public:
  Rows(const Request& request, Answers& answers) : request_(request), answers_(answers) {}

  // The columns from the first row's plan, which every row shares: the same options are given
  // for all of them.
  void prepare(const commands::Plan& plan);
  // Rows [from, to); false at a refused row, which it keeps.
  bool chunk(std::size_t from, std::size_t to, std::optional<Refused>& refused);
  // The reasons of the rows once all are answered.
  void finish();

 private:
  bool stopped() const {
    return request_.stop != nullptr && request_.stop->load(std::memory_order_relaxed);
  }
  std::vector<std::optional<commands::ModelRow>> side_by_side(
      std::span<const commands::Plan> plans) const;
  // The row's REALs; asked is its model's answer when it was searched beforehand.
  void reals(std::size_t row, const commands::Plan& plan, const commands::ModelRow* asked);
  void offered(std::size_t from, std::span<const commands::Plan> plans);
  void cells(std::size_t row, const commands::Plan& plan);

  const Request& request_;
  Answers& answers_;
  std::vector<std::string_view> reasons_;   // by row, the texts of the rows' reasons
  std::vector<std::string> owned_reasons_;  // the offered rows' reasons, which name a value
  // The computed columns shown: the place of each among the model's computed values, and
  // whether it is a traffic, written in the loads' unit.
  std::vector<std::pair<std::size_t, bool>> computed_columns_;
};

void Rows::prepare(const commands::Plan& plan) {
  const std::size_t n = request_.rows;
  if (request_.texts) {
    for (const commands::Column& column : plan.columns()) answers_.columns.push_back(column.name);
    answers_.cells.assign(answers_.columns.size(), std::vector<std::string>(n));
    return;
  }
  answers_.lines.assign(n, -1);
  answers_.load.assign(n, kNaN);
  answers_.blocking.assign(n, kNaN);
  answers_.erlangs.assign(n, kNaN);
  answers_.carried.assign(n, kNaN);
  answers_.occupancy.assign(n, kNaN);
  // The computed columns that the rows show: one that goes with an option only when it is
  // given or on (the queue's service level with within=).
  std::size_t index = 0;
  for (const commands::ModelColumn& column : plan.data().model->columns) {
    if (column.option != commands::kComputed) continue;
    if (commands::column_shown(column, plan.data().options_on)) {
      answers_.computed_names.emplace_back(column.name);
      computed_columns_.push_back({index, column.traffic});
    }
    ++index;
  }
  answers_.computed.assign(answers_.computed_names.size(), std::vector<double>(n, kNaN));
  reasons_.resize(n);
  if (request_.question == commands::Question::offered) owned_reasons_.resize(n);
}

bool Rows::chunk(std::size_t from, std::size_t to, std::optional<Refused>& refused) {
  std::vector<commands::Plan> plans;
  plans.reserve(to - from);
  for (std::size_t row = from; row < to; ++row) {
    if (stopped()) return true;
    std::variant<commands::Plan, commands::Refusal> plan = planned(arguments_at(request_, row));
    if (auto* refusal = std::get_if<commands::Refusal>(&plan)) {
      refused = Refused{row, std::move(*refusal)};
      return false;
    }
    plans.push_back(std::move(std::get<commands::Plan>(plan)));
  }
  if (request_.texts) {
    for (std::size_t i = 0; i < plans.size() && !stopped(); ++i) cells(from + i, plans[i]);
    return true;
  }
  if (request_.question == commands::Question::offered) {
    offered(from, plans);
    return true;
  }
  const std::vector<std::optional<commands::ModelRow>> asked = side_by_side(plans);
  for (std::size_t i = 0; i < plans.size() && !stopped(); ++i) {
    reals(from + i, plans[i], asked[i] ? &*asked[i] : nullptr);
  }
  return true;
}

// Plain Erlang B's lines of the chunk's rows, each searched in a lane beside the others
// (erlang/lanes.h), as the rows' computation searches its chunks.
std::vector<std::optional<commands::ModelRow>> Rows::side_by_side(
    std::span<const commands::Plan> plans) const {
  std::vector<std::optional<commands::ModelRow>> asked(plans.size());
  if (request_.question != commands::Question::lines) return asked;
  std::vector<erlang::LinesJob> jobs;
  std::vector<std::size_t> rows;
  for (std::size_t i = 0; i < plans.size(); ++i) {
    const commands::PlanData& data = plans[i].data();
    const commands::Group& group = data.groups.front();
    if (group.model.model != &commands::plain_model()) continue;
    const REAL loss = group.first.at(commands::Kind::loss, 0).real;
    const REAL given = group.second.at(commands::Kind::load, 0).real;
    const std::optional<REAL> load =
        commands::erlangs_of_row(commands::Question::lines, given, data.extras);
    if (!load) continue;
    jobs.push_back({loss, *load, erlang::kMostLines});
    rows.push_back(i);
  }
  std::vector<erlang::LinesAnswer> answers(jobs.size());
  erlang::find_lines_each(jobs, answers);
  for (std::size_t j = 0; j < jobs.size(); ++j) {
    asked[rows[j]] = commands::plain_lines_row(answers[j]);
  }
  return asked;
}

// The answer of the row's model to the question, as the rows' computation asks it.
void Rows::reals(std::size_t row, const commands::Plan& plan, const commands::ModelRow* asked) {
  const commands::PlanData& data = plan.data();
  const commands::Group& group = data.groups.front();
  const commands::Question q = request_.question;
  const commands::Value first = group.first.at(commands::first_kind(q), 0);
  const commands::Value second = group.second.at(commands::second_kind(q), 0);
  const commands::RowAnswer answer =
      commands::answer_model_row(group.model, q, 0, first, second, nullptr, data.extras, 0, asked);
  reasons_[row] = answer.row.reason;
  if (!answer.row.reason.empty()) return;
  answers_.lines[row] = answer.row.lines;
  if (q == commands::Question::load) {
    answers_.load[row] = real_value(TEXTTOREAL(answer.row.load).value);
  }
  answers_.blocking[row] = real_value(answer.row.blocking);
  answers_.erlangs[row] = real_value(answer.erlangs);
  const commands::Traffic& traffic = data.extras.traffic;
  for (std::size_t c = 0; c < computed_columns_.size(); ++c) {
    const auto [index, is_traffic] = computed_columns_[c];
    if (index >= answer.row.computed.size()) continue;
    const REAL value = answer.row.computed[index];
    const std::optional<REAL> shown =
        is_traffic ? commands::traffic_in_unit(traffic, value) : value;
    if (shown) answers_.computed[c][row] = real_value(*shown);
  }
  if (!answer.carried) return;
  const std::int32_t lines = q == commands::Question::lines ? answer.row.lines : first.count;
  if (const auto shown = commands::traffic_in_unit(traffic, *answer.carried)) {
    answers_.carried[row] = real_value(*shown);
  }
  if (const auto occupancy = REALDIV(*answer.carried, INTTOREAL(lines))) {
    answers_.occupancy[row] = real_value(*occupancy);
  }
}

// The offered loads of the chunk's rows, searched together as the rows' computation searches
// its chunks (commands/side_by_side.h).
void Rows::offered(std::size_t from, std::span<const commands::Plan> plans) {
  std::vector<commands::Value> lines, carried;
  lines.reserve(plans.size());
  carried.reserve(plans.size());
  std::vector<commands::OfferedRow> rows;
  for (const commands::Plan& plan : plans) {
    const commands::PlanData& data = plan.data();
    const commands::Group& group = data.groups.front();
    lines.push_back(group.first.at(commands::Kind::lines, 0));
    carried.push_back(group.second.at(commands::Kind::load, 0));
    rows.push_back({&lines.back(), &carried.back(), data.extras.traffic});
  }
  std::vector<commands::OfferedAnswer> answers(rows.size());
  commands::answer_offered_rows(rows, answers, nullptr);
  for (std::size_t i = 0; i < answers.size(); ++i) {
    const std::size_t row = from + i;
    commands::OfferedAnswer& answer = answers[i];
    if (!answer.reason.empty()) {
      owned_reasons_[row] = std::move(answer.reason);
      reasons_[row] = owned_reasons_[row];
      continue;
    }
    answers_.lines[row] = lines[i].count;
    answers_.load[row] = real_value(answer.load);
    answers_.erlangs[row] = real_value(answer.erlangs);
    answers_.blocking[row] = real_value(answer.blocking);
  }
}

// The row's cells as the command line computes and writes them.
void Rows::cells(std::size_t row, const commands::Plan& plan) {
  commands::Table table = commands::compute_rows(plan, 1);
  std::vector<commands::Cell>& cells = table.rows.front();
  for (std::size_t c = 0; c < cells.size() && c < answers_.cells.size(); ++c) {
    if (cells[c]) answers_.cells[c][row] = std::move(*cells[c]);
  }
}

void Rows::finish() {
  if (!request_.texts) code_reasons(reasons_, answers_);
}

}  // namespace

std::string_view first_name(commands::Question q) {
  return q == commands::Question::lines ? "loss" : "lines";
}

std::string_view second_name(commands::Question q) {
  switch (q) {
    case commands::Question::lines:
    case commands::Question::loss:
      break;
    case commands::Question::load:
      return "loss";
    case commands::Question::offered:
      return "carried";
  }
  return "load";
}

std::string text_at(const Operand& operand, std::size_t row) {
  if (const auto* doubles = std::get_if<std::span<const double>>(&operand.values)) {
    return repr_text((*doubles)[row]);
  }
  if (const auto* counts = std::get_if<std::span<const std::int64_t>>(&operand.values)) {
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, (*counts)[row]).ptr;
    return std::string(digits, end);
  }
  return std::get<std::vector<std::string>>(operand.values)[row];
}

double real_value(const REAL& x) {
  if (x.iszero()) return 0.0;
  // |x| is the significand times 2^(exponent - 39).
  const double magnitude = std::ldexp(static_cast<double>(x.significand()), real_exponent(x) - 39);
  return x.negative() ? -magnitude : magnitude;
}

std::optional<REAL> real_of(double x) {
  if (x == 0) return REAL{};
  if (!std::isfinite(x)) return std::nullopt;
  int power = 0;
  const double fraction = std::frexp(std::fabs(x), &power);  // in [0.5, 1)
  const double significand = std::ldexp(fraction, 40);
  const auto whole = static_cast<std::uint64_t>(significand);
  const int exponent = power + 128;  // the stored exponent of 2^(power - 1)
  if (static_cast<double>(whole) != significand || exponent < 1 || exponent > 255) {
    return std::nullopt;
  }
  const std::uint64_t key = std::uint64_t(exponent) << 39 | (whole - (std::uint64_t{1} << 39));
  return fields::of_key(key, x < 0);
}

Answers answer(const Request& request) {
  Answers answers;
  if (request.rows == 0) return answers;
  std::variant<commands::Plan, commands::Refusal> first = planned(arguments_at(request, 0));
  if (auto* refusal = std::get_if<commands::Refusal>(&first)) {
    answers.refused = Refused{0, std::move(*refusal)};
    return answers;
  }
  Rows rows(request, answers);
  rows.prepare(std::get<commands::Plan>(first));
  const unsigned threads = std::max(request.threads, 1u);
  const std::size_t chunk =
      std::clamp<std::size_t>(request.rows / (std::size_t{threads} * 64), 1, kMostChunkRows);
  const std::size_t chunks = (request.rows + chunk - 1) / chunk;
  // Work that the command line would compute on the calling thread (estimated from the first
  // row, kSharedPasses) is not worth starting threads for here either.
  const std::uint64_t passes = std::get<commands::Plan>(first).estimated_passes();
  const bool small = passes != 0 && request.rows < commands::kSharedPasses / passes;
  const unsigned workers = threads == 1 || chunks < 2 || small
                               ? 0
                               : static_cast<unsigned>(std::min<std::size_t>(threads, chunks));
  std::vector<std::optional<Refused>> refusals(chunks);
  std::atomic<std::size_t> first_refused{kNone};
  std::atomic<bool> out_of_memory{false};
  commands::ordered_work<bool>(
      chunks, workers, chunks,
      [&](std::size_t t) {
        // The chunks after a refused one need not run: the refusal before them is the call's.
        if (t > first_refused.load() || out_of_memory.load()) return false;
        try {
          if (!rows.chunk(t * chunk, std::min(request.rows, (t + 1) * chunk), refusals[t])) {
            std::size_t seen = first_refused.load();
            while (t < seen && !first_refused.compare_exchange_weak(seen, t)) {
            }
          }
        } catch (const std::bad_alloc&) {
          out_of_memory = true;
        }
        return true;
      },
      [](bool, bool) { return true; });
  if (out_of_memory) throw std::bad_alloc();
  for (std::optional<Refused>& refused : refusals) {
    if (refused) {
      answers.refused = std::move(refused);
      return answers;
    }
  }
  rows.finish();
  return answers;
}

}  // namespace python
