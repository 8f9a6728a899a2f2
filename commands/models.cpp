// The table of the loss models and what every model shares in the calculations: its options read
// into the plan like any value, by the rules its descriptor names, and each of its rows one
// question to it, written in the same cells as plain Erlang B's with its own columns beside them.
#include <array>
#include <string>

#include "commands/model_calculation.h"
#include "numbers/numtext.h"

namespace commands {

using namespace numbers;

// The descriptors, each in its own file.
extern const ModelDescriptor kPlainModel;    // model_plain.cpp
// A const object at namespace scope has internal linkage in C++ unless it is declared extern, so
// without that word these lines would not refer to the objects defined in the other files.
extern const ModelDescriptor kRetriesModel;  // model_retries.cpp
extern const ModelDescriptor kSourcesModel;  // model_sources.cpp
extern const ModelDescriptor kQueueModel;    // model_queue.cpp

namespace {

// The order matters: chosen_model takes the first entry whose leading option is given, and
// conflict names the first clash it meets in this order.
constexpr std::array<const ModelDescriptor*, 4> kModelTable = {&kPlainModel, &kRetriesModel,
                                                               &kSourcesModel, &kQueueModel};

// A found load is written to this many significant digits, the same precision that the shared
// no_load reason states in words.
constexpr int kFoundLoadDigits = 5;

// The words of the reasons that the models share; a reason that only some give is in their own
// words (ReasonText), and falls back to the last one here.
std::string_view shared_reason(erlang::ModelReason reason) {
  // There is no default case, so a compiler that warns about unhandled enumerators can point here
  // when a reason is added. An answered row leaves the switch and gets empty text.
  switch (reason) {
    case erlang::ModelReason::answered:
      break;
    case erlang::ModelReason::too_many_lines:
      return kReasonTooManyLines;
    case erlang::ModelReason::overflow:
      return kReasonOverflow;
    case erlang::ModelReason::no_load:
      return "no load of five significant digits from 1.0000E-34 up is carried";
    case erlang::ModelReason::any_load:
    case erlang::ModelReason::overloaded:
    case erlang::ModelReason::out_of_range:
      return "a value outside the model's range";
  }
  return {};
}

// A switch is kept in args.switches and has no text, so it gives an empty string here, as does an
// option that was not given.
std::string text_given(const ModelArguments& args, const ModelOption& option) {
  const auto found = args.values.find(option.name);
  return found == args.values.end() ? std::string() : found->second;
}

// Which model the arguments choose, and whether they give an option of another.
std::optional<Refusal> conflict(const ModelArguments& args, const ModelDescriptor& chosen) {
  // The chosen model is the first in the table whose leading option is given, so another leading
  // option found here means that two models were asked for. This runs before the loop below, which
  // would otherwise blame the second model's option for lacking a companion.
  for (const ModelDescriptor* model : kModelTable) {
    if (model == &chosen || model->options.empty()) continue;
    const ModelOption& first = model->options.front();
    if (gives(args, first)) {
      // The chosen model has a leading option whenever this is reached: plain Erlang B is the
      // choice only when no leading option is given, and then the test above fails for each model.
      const ModelOption& mine = chosen.options.front();
      return spelled_refusal(
          [&](Spelling spelling) {
            return std::string(mine.*spelling) + " and " + std::string(first.*spelling) +
                   " are two models: give one of them";
          },
          std::string(mine.name), text_given(args, mine));
    }
  }
  // No other model's leading option is given by now, so a match is a secondary option without the
  // one that selects its model. The refusal names that leading option.
  for (const ModelDescriptor* model : kModelTable) {
    if (model == &chosen) continue;
    for (const ModelOption& option : model->options) {
      if (!gives(args, option)) continue;
      const ModelOption& first = model->options.front();
      return spelled_refusal(
          [&](Spelling spelling) {
            return std::string(option.*spelling) + " goes with " + std::string(first.*spelling) +
                   " only";
          },
          std::string(option.name), text_given(args, option));
    }
  }
  return std::nullopt;
}

std::variant<ModelOptionPlan, Refusal> plan_option(const ModelArguments& args,
                                                   const ModelOption& option) {
  ModelOptionPlan planned;
  planned.on = gives(args, option);
  // Such an option keeps an empty value list, which repeats() and values_at skip; for a switch,
  // only the on flag carries the answer.
  if (option.form == OptionForm::on_off || !planned.on) return planned;
  const std::string text = text_given(args, option);
  const std::string name(option.name);
  // A colon marks a range, as in 1:11:5, so it is refused before the value is read when the option
  // takes a single one. The message quotes at most 200 characters, while the refusal's value keeps
  // the full text.
  if (!option.ranges && text.find(':') != std::string::npos) {
    return Refusal{name + " '" + text.substr(0, 200) + "' is one " +
                       (is_count(option.rule) ? "whole number" : "value") + ", not a range",
                   name, text};
  }
  std::variant<ValueList, Refusal> read = read_values(option.rule, text, option.name);
  if (auto* refusal = std::get_if<Refusal>(&read)) return std::move(*refusal);
  planned.values.add(std::move(std::get<ValueList>(read)));
  return planned;
}

}  // namespace

// The span views an array with static storage, so callers may keep it for the whole run.
std::span<const ModelDescriptor* const> model_table() {
  return kModelTable;
}

const ModelDescriptor& plain_model() {
  return kPlainModel;
}

// Both containers are keyed by the option's name, not its flag, so whoever fills ModelArguments
// must store it under the name.
bool gives(const ModelArguments& args, const ModelOption& option) {
  return option.form == OptionForm::value ? args.values.contains(option.name)
                                          : args.switches.contains(option.name);
}

// Only a model's first option selects it; a secondary option alone leaves plain Erlang B chosen,
// and conflict then refuses it. The empty test guards front() for a model without options.
const ModelDescriptor& chosen_model(const ModelArguments& args) {
  for (const ModelDescriptor* model : kModelTable) {
    if (!model->options.empty() && gives(args, model->options.front())) return *model;
  }
  return kPlainModel;
}

const ModelOption* model_option_named(std::string_view name) {
  for (const ModelDescriptor* model : kModelTable) {
    for (const ModelOption& option : model->options) {
      if (option.name == name) return &option;
    }
  }
  return nullptr;
}

// The words are built twice, by passing a pointer to the member to read: flag for the command
// line's message and name for the API's. The callback must therefore give the same sentence for
// either spelling.
Refusal spelled_refusal(const std::function<std::string(Spelling)>& words, std::string parameter,
                        std::string value) {
  return Refusal{words(&ModelOption::flag), std::move(parameter), std::move(value),
                 words(&ModelOption::name)};
}

// Options given 3 and 2 values make 6 repeats, and with no list at all the product stays 1.
// Per-row options are left out because they advance with the pair instead.
std::uint64_t ModelPlan::repeats() const {
  std::uint64_t product = 1;
  for (const ModelOptionPlan& option : options) {
    if (option.values.size > 1 && !option.per_row) product *= option.values.size;
  }
  return product;
}

// The repeat is read as a number in mixed radix, the last option being its lowest digit and so
// changing fastest. With lists of 2 and 3 values, repeat 4 gives index 4 % 3 = 1 in the second,
// then 4 / 3 = 1 and index 1 in the first.
ModelValues values_at(const ModelPlan& model, std::uint64_t repeat, std::uint64_t pair) {
  ModelValues values;
  values.holding = model.holding;
  const std::size_t count = model.options.size();
  if (count == 0) return values;
  values.values.resize(count);
  values.on.resize(count);
  for (std::size_t i = count; i-- > 0;) {
    const ModelOptionPlan& option = model.options[i];
    values.on[i] = option.on;
    // An option without values must be skipped before the remainder and the division below, which
    // would divide by zero.
    if (option.values.size == 0) continue;
    // The plan's options and the descriptor's share one index, because plan_model adds exactly one
    // planned option for each of the descriptor's, in order.
    const Kind rule = model.model->options[i].rule;
    if (option.per_row) {
      values.values[i] = option.values.at(rule, pair);
      continue;
    }
    values.values[i] = option.values.at(rule, repeat % option.values.size);
    repeat /= option.values.size;
  }
  return values;
}

// Clashes between models are refused first, then each option's own value, and the model's check
// comes last because it is handed the plan with all its options filled in.
std::variant<ModelPlan, Refusal> plan_model(const ModelArguments& args, Question q,
                                            const ValueSequence& second,
                                            std::optional<REAL> holding) {
  ModelPlan plan;
  plan.model = &chosen_model(args);
  plan.holding = holding;
  if (std::optional<Refusal> refusal = conflict(args, *plan.model)) return std::move(*refusal);
  for (const ModelOption& option : plan.model->options) {
    std::variant<ModelOptionPlan, Refusal> planned = plan_option(args, option);
    if (auto* refusal = std::get_if<Refusal>(&planned)) return std::move(*refusal);
    plan.options.push_back(std::move(std::get<ModelOptionPlan>(planned)));
  }
  const ModelCalculation& calculation = *plan.model->calculation;
  // A descriptor may leave check null when it has nothing more to test, but passes is called
  // without such a test in model_row_passes and must be set.
  if (calculation.check != nullptr) {
    if (std::optional<Refusal> refusal = calculation.check(plan, q, second)) {
      return std::move(*refusal);
    }
  }
  return plan;
}

std::uint64_t model_row_passes(const ModelPlan& model, Question q, const Value& first,
                               const Value& second) {
  return model.model->calculation->passes(model, q, first, second);
}

// Each run is charged a fixed step cost on top of its passes, so many short runs still count as
// work.
std::uint64_t plain_row_work(Question q, const Value& first, const Value& second) {
  return estimated_row_passes(q, first, second) + estimated_row_runs(q) * Budget::kStepCost;
}

// An unanswered row gets a reason and keeps its other fields at their defaults. The model's own
// words replace the shared ones for the same reason code, and the last match wins.
ModelRow row_of(const erlang::ModelAnswer& answer, Question q, std::span<const ReasonText> own) {
  ModelRow row;
  if (!answer.answered()) {
    row.reason = shared_reason(answer.reason);
    for (const ReasonText& reason : own) {
      if (reason.reason == answer.reason) row.reason = reason.text;
    }
    return row;
  }
  row.lines = answer.lines;
  // The load is written out only when it was the question; the lines and the blocking are filled
  // for every answered row.
  if (q == Question::load) {
    row.load = std::string(significant_text(answer.load, kFoundLoadDigits).view());
  }
  row.blocking = answer.blocking;
  return row;
}

}  // namespace commands
