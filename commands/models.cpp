// The loss models in the calculations: retries of blocked calls and finite sources. Their
// options are read into the plan like any value, and each of their rows is one question to the
// model, written in the same cells as plain Erlang B's with the model's columns beside them.
#include "erlang/models.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>

#include "commands/plan.h"
#include "numbers/numtext.h"

namespace commands {

namespace {

constexpr int kBlockingDigits = 6;
constexpr int kFoundLoadDigits = 5;

// Runs of passes of a model's row for one run of plain Erlang B's row, for the lines, loss and
// load questions, measured on tables at losses of 0.0001 to 0.9 and S from 2 to 10^6: retries
// solve a total offered load per count tried; finite sources with the total traffic a call
// congestion per count tried, the time congestion's load search trying more; with the traffic
// of one idle source, one recurrence per count tried.
struct Factors {
  std::uint64_t lines, loss, load;
  std::uint64_t of(Question q) const {
    return q == Question::lines ? lines : q == Question::loss ? loss : load;
  }
};
constexpr Factors kRetriesFactors{24, 12, 4};
constexpr Factors kSourcesFactors{40, 16, 4};
constexpr Factors kTimeCongestionFactors{40, 16, 10};
constexpr Factors kIdleSourceFactors{1, 1, 1};

std::string reason_of(ModelReason reason) {
  switch (reason) {
    case ModelReason::kAnswered:
      break;
    case ModelReason::kTooManyLines:
      return std::string(kReasonTooManyLines);
    case ModelReason::kOverflow:
      return std::string(kReasonOverflow);
    case ModelReason::kNoLoad:
      return "no load of five significant digits from 1.0000E-34 up is carried";
    case ModelReason::kAnyLoad:
      return "these lines never block for these sources: no load is the largest";
    case ModelReason::kOutOfRange:
      return "a value outside the model's range";
  }
  return {};
}

// S beta / (1 + beta): the traffic that S sources offer in all when one idle source offers beta.
// A beta so large that the product overflows offers S.
REAL offered_by_sources(REAL sources, REAL beta) {
  const std::optional<REAL> busy = REALMUL(sources, beta);
  const std::optional<REAL> share = REALADD(INTTOREAL(1), beta);
  if (!busy || !share) return sources;
  return REALDIV(*busy, *share).value_or(sources);
}

// The largest value of a sequence: each list's last, a range's values growing with k.
std::optional<Value> largest_value(const ValueSequence& values) {
  std::optional<Value> largest;
  for (const ValueList& list : values.lists) {
    Value last = list.at(Kind::load, list.size() - 1);
    if (!largest || REALCMP(last.real, largest->real) > 0) largest = std::move(last);
  }
  return largest;
}

std::variant<ModelPlan, Refusal> plan_sources(const ModelArguments& args, Question q,
                                              const ValueSequence& second) {
  const std::string& text = *args.sources;
  if (text.find(':') != std::string::npos) {
    return Refusal{"sources '" + text.substr(0, 200) + "' is one whole number, not a range",
                   "sources", text};
  }
  std::variant<ValueList, Refusal> read = read_values(Kind::sources, text);
  if (auto* refusal = std::get_if<Refusal>(&read)) return std::move(*refusal);
  ModelPlan model;
  model.kind = ModelKind::sources;
  model.sources = std::get<Value>(std::get<ValueList>(read).values);
  model.per_idle_source = args.per_idle_source;
  model.time_congestion = args.time_congestion;
  if (model.per_idle_source || q == Question::load) return model;
  // The sources offer their total traffic only while some of them are idle.
  const std::optional<Value> largest = largest_value(second);
  if (largest && REALCMP(largest->real, model.sources.real) >= 0) {
    return Refusal{"load '" + largest->text + "' must be below the " + model.sources.text +
                       " sources, the traffic they offer in all (--per-idle-source takes the "
                       "traffic of one idle source)",
                   "load", largest->text};
  }
  return model;
}

}  // namespace

std::variant<ModelPlan, Refusal> plan_model(const ModelArguments& args, Question q,
                                            const ValueSequence& second) {
  if (args.recall && args.sources) {
    return Refusal{"--recall and --sources are two models: give one of them", "recall",
                   *args.recall};
  }
  if (!args.sources && args.per_idle_source) {
    return Refusal{"--per-idle-source goes with --sources only", "per_idle_source", ""};
  }
  if (!args.sources && args.time_congestion) {
    return Refusal{"--time-congestion goes with --sources only", "time_congestion", ""};
  }
  if (args.sources) return plan_sources(args, q, second);
  ModelPlan model;
  if (!args.recall) return model;
  std::variant<ValueList, Refusal> read = read_values(Kind::recall, *args.recall);
  if (auto* refusal = std::get_if<Refusal>(&read)) return std::move(*refusal);
  model.kind = ModelKind::retries;
  model.recall.add(std::move(std::get<ValueList>(read)));
  return model;
}

std::uint64_t model_row_passes(const ModelPlan& model, Question q, const Value& first,
                               const Value& second) {
  const std::uint64_t steps = estimated_row_runs(q) * Budget::kStepCost;
  if (model.kind == ModelKind::plain) return estimated_row_passes(q, first, second) + steps;
  if (model.kind == ModelKind::retries) {
    return (estimated_row_passes(q, first, second) + steps) * kRetriesFactors.of(q);
  }
  // No recurrence of the sources goes past the S + 1 lines from which they never block. The
  // lines they need are those of the total traffic they offer, which for the traffic beta of
  // one idle source is S beta / (1 + beta), near S for a large beta.
  const std::int32_t most = model.sources.count + 1;
  Value lines = first;
  lines.count = std::min(first.count, most);
  Value offered = second;
  if (model.per_idle_source) offered.real = offered_by_sources(model.sources.real, second.real);
  const std::uint64_t plain =
      q == Question::lines ? std::min<std::uint64_t>(estimated_row_passes(q, first, offered), most)
                           : estimated_row_passes(q, lines, second);
  const Factors& factors = model.per_idle_source   ? kIdleSourceFactors
                           : model.time_congestion ? kTimeCongestionFactors
                                                   : kSourcesFactors;
  return (plain * kEngsetPassCost + steps) * factors.of(q);
}

void compute_model_row(const ModelPlan& model, Question q, std::uint64_t recall, const Value& first,
                       const Value& second, const Table& table, std::vector<Cell>& cells,
                       Budget* budget) {
  ModelAnswer answer;
  if (model.kind == ModelKind::retries) {
    const Value share = model.recall.at(Kind::recall, recall);
    cells[table.column("recall")] = share.text;
    const Retries retries{share.real};
    answer = q == Question::lines  ? retries_lines(retries, first.real, second.real, budget)
             : q == Question::loss ? retries_loss(retries, first.count, second.real, budget)
                                   : retries_load(retries, first.count, second.real, budget);
    if (answer.answered()) {
      cells[table.column("offered")] =
          std::string(significant_text(answer.offered, kBlockingDigits).view());
    }
  } else {
    cells[table.column("sources")] = model.sources.text;
    const FiniteSources sources{model.sources.count, model.per_idle_source, model.time_congestion};
    answer = q == Question::lines  ? finite_sources_lines(sources, first.real, second.real, budget)
             : q == Question::loss ? finite_sources_loss(sources, first.count, second.real, budget)
                                   : finite_sources_load(sources, first.count, second.real, budget);
  }
  if (!answer.answered()) {
    cells[table.column("reason")] = reason_of(answer.reason);
    return;
  }
  if (q == Question::lines)
    cells[table.column("lines")] = std::string(INTTOTEXT(answer.lines).view());
  if (q == Question::load) {
    cells[table.column("load")] =
        std::string(significant_text(answer.load, kFoundLoadDigits).view());
  }
  cells[table.column("blocking")] =
      std::string(significant_text(answer.blocking, kBlockingDigits).view());
}

}  // namespace commands
