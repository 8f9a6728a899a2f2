// Plain Erlang B (erlang/search.h), the first model of the table: no options and no columns of
// its own, its `loss` rows of one load one recurrence.
#include "commands/model_calculation.h"

namespace commands {

using namespace numbers;

namespace {

ModelRow lines(const ModelValues&, REAL loss, REAL load, Budget* budget) {
  return plain_lines_row(erlang::find_lines(loss, load, erlang::kMostLines, budget));
}

ModelRow loss(const ModelValues&, std::int32_t lines, REAL load, Budget* budget) {
  const erlang::LossAnswer answer = erlang::loss_of_lines(load, lines, budget);
  // The load text stays empty because compute_model_row writes a load cell only for the load
  // question, and it reads the blocking only when the reason is empty.
  return ModelRow{plain_reason(answer.outcome), lines, {}, answer.blocking, {}};
}

ModelRow load(const ModelValues&, std::int32_t lines, REAL loss, Budget* budget) {
  return plain_load_row(erlang::find_load(loss, lines, budget), lines);
}

// The cost is unscaled here; the queue and retries models multiply this same plain_row_work by a
// factor for each question.
std::uint64_t passes(const ModelPlan&, Question q, const Value& first, const Value& second) {
  return plain_row_work(q, first, second);
}

// No carried function is given: when it is null, answer_model_row takes the carried traffic from
// erlang::lost_calls_carried, using the row's load and blocking.
constexpr ModelCalculation kCalculation{.lines = lines,
                                        .loss = loss,
                                        .load = load,
                                        .check = nullptr,
                                        .passes = passes,
                                        .loss_by_recurrence = true};

}  // namespace

ModelRow plain_lines_row(const erlang::LinesAnswer& answer) {
  return ModelRow{plain_reason(answer.outcome), answer.lines, {}, answer.blocking, {}};
}

// The text is moved out of the answer, so a caller must not rely on answer.text afterwards.
ModelRow plain_load_row(erlang::LoadAnswer&& answer, std::int32_t lines) {
  return ModelRow{plain_reason(answer.outcome), lines, std::move(answer.text), answer.blocking, {}};
}

// An empty reason is what marks a row as answered. A new outcome needs its own case, or it would
// reach the last return and read as answered.
std::string_view plain_reason(erlang::Outcome outcome) {
  switch (outcome) {
    case erlang::Outcome::answered:
      break;
    case erlang::Outcome::too_many_lines:
      return kReasonTooManyLines;
    case erlang::Outcome::overflow:
      return kReasonOverflow;
    case erlang::Outcome::divide_by_zero:
      return "division by zero in the 48-bit arithmetic";
  }
  return {};
}

// A const at namespace scope has internal linkage unless declared extern; constinit makes the
// compiler reject any initializer that would have to run at startup.
extern constinit const ModelDescriptor kPlainModel{.name = "plain",
                                                   .title = "Erlang B",
                                                   .options = {},
                                                   .columns = {},
                                                   .examples = {},
                                                   .rules = {},
                                                   .calculation = &kCalculation};

}  // namespace commands
