// `offered`: the load offered to a number of lines of plain Erlang B that carry a measured
// traffic, in Erlangs or in CCS, and its blocking; and what the calculation refuses.
#include "erlang/offered.h"

#include <algorithm>

#include "commands/model_calculation.h"
#include "commands/plan.h"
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

OfferedAnswer answer_offered_row(const Value& first, const Value& second, const Traffic& traffic,
                                 Budget* budget) {
  const std::int32_t lines = first.count;
  // The plan keeps the carried traffic below the lines; a value read otherwise is not searched.
  if (REALCMP(second.real, most_carried(traffic, lines)) >= 0) {
    return {.reason = "carried " + second.text + " must be below the lines"};
  }
  // The search in the run's unit: each grid value's Erlangs, their carried traffic back in the
  // unit against the carried traffic as given. Without a conversion both are the value itself.
  const std::int64_t found = erlang::offered_position(
      [&](std::int64_t position) {
        const std::optional<REAL> erlangs = to_erlangs(traffic, erlang::grid_load(position));
        if (!erlangs) return false;
        const erlang::CarriedAnswer on = erlang::carried_on_lines(*erlangs, lines, budget);
        if (on.outcome != erlang::Outcome::answered) return false;
        const std::optional<REAL> in_unit = traffic_in_unit(traffic, on.carried);
        return in_unit && REALCMP(*in_unit, second.real) <= 0;
      },
      budget);
  const std::optional<REAL> erlangs = to_erlangs(traffic, erlang::grid_load(found));
  const erlang::CarriedAnswer on =
      erlangs ? erlang::carried_on_lines(*erlangs, lines, budget) : erlang::CarriedAnswer{};
  if (!erlangs || on.outcome != erlang::Outcome::answered) {
    return {.reason = std::string(erlangs ? plain_reason(on.outcome) : kReasonOverflow)};
  }
  return {{},
          std::string(erlang::grid_text(found).view()),
          erlang::grid_load(found),
          *erlangs,
          on.blocking};
}

void compute_offered_row(const Value& first, const Value& second, const Traffic& traffic,
                         const Places& at, std::vector<Cell>& cells, Budget* budget) {
  const OfferedAnswer answer = answer_offered_row(first, second, traffic, budget);
  if (!answer.reason.empty()) {
    cells[at.reason] = answer.reason;
    return;
  }
  cells[at.load] = answer.text;
  if (traffic.conversion != Conversion::none) cells[at.erlangs] = six_digits(answer.erlangs);
  cells[at.blocking] = six_digits(answer.blocking);
}

}  // namespace commands
