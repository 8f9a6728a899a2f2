// `offered`: the load offered to a number of lines of plain Erlang B that carry a measured
// traffic, in Erlangs or in CCS, and its blocking; and what the calculation refuses.
#include "erlang/offered.h"

#include <algorithm>
#include <vector>

#include "commands/model_calculation.h"
#include "commands/plan.h"
#include "commands/side_by_side.h"
#include "numbers/numtext.h"

namespace commands {

using namespace numbers;

namespace {

constexpr int kSixDigits = 6;

std::string six_digits(REAL x) {
  return std::string(significant_text(x, kSixDigits).view());
}

// Words that name an option, for the command line (its flag) and for the API (its parameter),
// and say why, for each of them.
// The models and the conversions go with table too; --carried with the rows' questions only.
constexpr std::string_view kWithTable = "lines, loss, load and table";
constexpr std::string_view kWithRows = "lines, loss and load";

Refusal not_offered(std::string_view flag, std::string_view parameter, std::string_view why,
                    std::string value, std::string_view api_why = {},
                    std::string_view goes_with = kWithTable) {
  const auto words = [&](std::string_view name, std::string_view reason) {
    return std::string(name) + " goes with " + std::string(goes_with) + ": " + std::string(reason);
  };
  return Refusal{words(flag, why), std::string(parameter), std::move(value),
                 words(parameter, api_why.empty() ? why : api_why)};
}

// The offered load is plain Erlang B's: any model's option is refused.
std::optional<Refusal> model_refusal(const ModelArguments& args) {
  for (const ModelDescriptor* model : model_table()) {
    for (const ModelOption& option : model->options) {
      if (!gives(args, option)) continue;
      const auto found = args.values.find(option.name);
      return not_offered(option.flag, option.name, "offered is plain Erlang B's",
                         found == args.values.end() ? std::string() : found->second);
    }
  }
  return std::nullopt;
}

// The traffic is measured on the lines: in Erlangs or in CCS, never as calls or minutes.
std::optional<Refusal> extras_refusal(const Arguments& args) {
  constexpr std::string_view kUnits = "offered takes Erlangs, or CCS with --unit ccs";
  constexpr std::string_view kApiUnits = "offered takes Erlangs, or CCS with unit=ccs";
  if (args.traffic.holding) {
    return not_offered("--holding", "holding", kUnits, *args.traffic.holding, kApiUnits);
  }
  if (args.traffic.busy_hour_share) {
    return not_offered("--busy-hour-share", "busy_hour_share", kUnits,
                       *args.traffic.busy_hour_share, kApiUnits);
  }
  if (args.carried) {
    return not_offered("--carried", "carried", "offered's carried traffic is its value", "", {},
                       kWithRows);
  }
  return std::nullopt;
}

// The most traffic the lines carry, in the run's unit.
REAL most_carried(const Traffic& traffic, std::int32_t lines) {
  return traffic_in_unit(traffic, INTTOREAL(lines)).value_or(REAL::kLargest);
}

// A group carries less traffic than it has lines: the largest carried traffic against the
// fewest lines, each list's bounds its first and last values.
std::optional<Refusal> carried_above_lines(const Traffic& traffic, const ValueSequence& lines,
                                           const ValueSequence& carried,
                                           const std::vector<std::string>& texts) {
  if (lines.size == 0) return std::nullopt;
  std::int32_t fewest = kMostLines;
  for (const ValueList& list : lines.lists) {
    for (const std::uint64_t k : {std::uint64_t{0}, list.size() - 1}) {
      fewest = std::min(fewest, list.at(Kind::lines, k, Reading::count).count);
    }
  }
  const REAL limit = most_carried(traffic, fewest);
  const std::string lines_text(INTTOTEXT(fewest).view());
  // "the lines, 10" or "the 360 CCS of 10 lines"
  std::string bound = "the lines, " + lines_text;
  if (traffic.conversion == Conversion::ccs) {
    // A whole number of CCS, 36 a line.
    NumberText ccs;
    append_digits(ccs, real_integer_part(limit).value_or(RealWhole{}).value);
    bound = "the " + std::string(ccs.view()) + " CCS of " + lines_text + " lines";
  }
  for (std::size_t i = 0; i < carried.lists.size(); ++i) {
    const ValueList& list = carried.lists[i];
    for (const std::uint64_t k : {std::uint64_t{0}, list.size() - 1}) {
      const Value value = list.at(Kind::load, k);
      if (REALCMP(value.real, limit) < 0) continue;
      // "carried range '1:11:5' ends at carried '11', which must be below..."
      const std::string named =
          std::holds_alternative<Range>(list.values)
              ? "carried range '" + texts[i] + "' ends at carried '" + value.text + "', which"
              : "carried '" + value.text + "'";
      return Refusal{
          named + " must be below " + bound + ": a group cannot carry more than its lines",
          "carried", texts[i]};
    }
  }
  return std::nullopt;
}

}  // namespace

std::optional<Refusal> offered_refusal(const Arguments& args, const Traffic& traffic,
                                       const ValueSequence& lines, const ValueSequence& carried) {
  if (std::optional<Refusal> refusal = model_refusal(args.model)) return refusal;
  if (std::optional<Refusal> refusal = extras_refusal(args)) return refusal;
  return carried_above_lines(traffic, lines, carried, args.second);
}

namespace {

// Why a row is not searched: the plan keeps the carried traffic below the lines, and a value read
// otherwise is not searched.
std::optional<std::string> unsearched(const Value& lines, const Value& carried,
                                      const Traffic& traffic) {
  if (REALCMP(carried.real, most_carried(traffic, lines.count)) < 0) return std::nullopt;
  return "carried " + carried.text + " must be below the lines";
}

// Whether a probe's traffic carried on the lines, back in the run's unit, is at most the carried
// traffic as given; a run that failed carries more.
bool carries_at_most(const erlang::CarriedAnswer& on, const Traffic& traffic, REAL carried) {
  if (on.outcome != erlang::Outcome::answered) return false;
  const std::optional<REAL> in_unit = traffic_in_unit(traffic, on.carried);
  return in_unit && REALCMP(*in_unit, carried) <= 0;
}

// The row's answer at the position found, from its Erlangs and their run.
OfferedAnswer answer_at(std::int64_t found, const std::optional<REAL>& erlangs,
                        const erlang::CarriedAnswer& on) {
  if (!erlangs || on.outcome != erlang::Outcome::answered) {
    return {.reason = std::string(erlangs ? plain_reason(on.outcome) : kReasonOverflow)};
  }
  return {{},
          std::string(erlang::grid_text(found).view()),
          erlang::grid_load(found),
          *erlangs,
          on.blocking};
}

}  // namespace

OfferedAnswer answer_offered_row(const Value& first, const Value& second, const Traffic& traffic,
                                 Budget* budget) {
  const std::int32_t lines = first.count;
  if (std::optional<std::string> reason = unsearched(first, second, traffic)) {
    return {.reason = std::move(*reason)};
  }
  // The search in the run's unit: each grid value's Erlangs, their carried traffic back in the
  // unit against the carried traffic as given. Without a conversion both are the value itself.
  const std::int64_t found = erlang::offered_position(
      [&](std::int64_t position) {
        const std::optional<REAL> erlangs = to_erlangs(traffic, erlang::grid_load(position));
        return erlangs && carries_at_most(erlang::carried_on_lines(*erlangs, lines, budget),
                                          traffic, second.real);
      },
      budget);
  const std::optional<REAL> erlangs = to_erlangs(traffic, erlang::grid_load(found));
  return answer_at(
      found, erlangs,
      erlangs ? erlang::carried_on_lines(*erlangs, lines, budget) : erlang::CarriedAnswer{});
}

namespace {

// One row's bisection: the positions of each kind it keeps, and this round's probe between them.
struct Bisection {
  std::int64_t low = 0;
  std::int64_t high = erlang::kGridTop;
  std::int64_t middle = 0;
  bool carries_at_most = false;
};

// The grid's loads of the positions probed one after another: a load is read from its text,
// which costs about as much as a short run, and neighbouring rows mostly probe the same
// positions.
class GridLoads {
 public:
  REAL at(std::int64_t position) {
    if (position != position_) {
      position_ = position;
      load_ = erlang::grid_load(position);
    }
    return load_;
  }

 private:
  std::int64_t position_ = -1;
  REAL load_{};
};

// The traffic carried on each job's lines, the runs side by side.
std::vector<erlang::CarriedAnswer> carried_on(const std::vector<erlang::LossJob>& jobs,
                                              Budget* budget) {
  std::vector<erlang::CarriedAnswer> on(jobs.size());
  erlang::carried_on_lines_each(jobs, on, budget);
  return on;
}

// The bisections of the open rows, offered_position's steps in rounds: each round a step of
// every open row, their probes' runs side by side.
void bisect_together(std::span<const OfferedRow> rows, std::vector<std::size_t> open,
                     std::vector<Bisection>& at, Budget* budget) {
  GridLoads grid;
  std::vector<erlang::LossJob> jobs;
  std::vector<std::size_t> of_job;
  while (!open.empty() && erlang::may_run(budget)) {
    jobs.clear();
    of_job.clear();
    for (const std::size_t i : open) {
      Bisection& b = at[i];
      b.middle = b.low + (b.high - b.low) / 2;
      b.carries_at_most = false;
      if (const auto erlangs = to_erlangs(rows[i].traffic, grid.at(b.middle))) {
        jobs.push_back({*erlangs, rows[i].lines->count});
        of_job.push_back(i);
      }
    }
    const std::vector<erlang::CarriedAnswer> on = carried_on(jobs, budget);
    for (std::size_t j = 0; j < on.size(); ++j) {
      const OfferedRow& row = rows[of_job[j]];
      at[of_job[j]].carries_at_most = carries_at_most(on[j], row.traffic, row.carried->real);
    }
    for (const std::size_t i : open) {
      (at[i].carries_at_most ? at[i].low : at[i].high) = at[i].middle;
    }
    std::erase_if(open, [&](std::size_t i) { return at[i].high - at[i].low <= 1; });
  }
}

}  // namespace

void answer_offered_rows(std::span<const OfferedRow> rows, std::span<OfferedAnswer> answers,
                         Budget* budget) {
  std::vector<std::size_t> searched;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const OfferedRow& row = rows[i];
    if (std::optional<std::string> reason = unsearched(*row.lines, *row.carried, row.traffic)) {
      answers[i] = {.reason = std::move(*reason)};
    } else {
      searched.push_back(i);
    }
  }
  std::vector<Bisection> at(rows.size());
  bisect_together(rows, searched, at, budget);
  // The answers' own runs, side by side too.
  std::vector<std::optional<REAL>> erlangs(rows.size());
  std::vector<erlang::LossJob> jobs;
  std::vector<std::size_t> of_job;
  for (const std::size_t i : searched) {
    erlangs[i] = to_erlangs(rows[i].traffic, erlang::grid_load(at[i].low));
    if (!erlangs[i]) continue;
    jobs.push_back({*erlangs[i], rows[i].lines->count});
    of_job.push_back(i);
  }
  std::vector<erlang::CarriedAnswer> on_found(rows.size());
  const std::vector<erlang::CarriedAnswer> on = carried_on(jobs, budget);
  for (std::size_t j = 0; j < on.size(); ++j) on_found[of_job[j]] = on[j];
  for (const std::size_t i : searched) answers[i] = answer_at(at[i].low, erlangs[i], on_found[i]);
}

void compute_offered_row(const Value& first, const Value& second, const Traffic& traffic,
                         const Places& at, std::vector<Cell>& cells, Budget* budget,
                         const OfferedAnswer* asked) {
  const OfferedAnswer answer =
      asked != nullptr ? *asked : answer_offered_row(first, second, traffic, budget);
  if (!answer.reason.empty()) {
    cells[at.reason] = answer.reason;
    return;
  }
  cells[at.load] = answer.text;
  if (traffic.conversion != Conversion::none) cells[at.erlangs] = six_digits(answer.erlangs);
  cells[at.blocking] = six_digits(answer.blocking);
}

}  // namespace commands
