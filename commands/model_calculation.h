// Inside a model's descriptor (model.h): its calculation, the three questions of a trunk group
// under the model with its own checks and work estimate, and what the descriptors share to write
// them. Included by the descriptors (model_NAME.cpp), the models' table and the computation.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "commands/plan.h"
#include "erlang/models.h"
#include "erlang/search.h"
#include "numbers/real.h"

namespace commands {

// A row's values of its model's options, by option: each value option's value at the row (empty
// when not given), and whether each option is given (a value) or on (a switch).
struct ModelValues {
  std::vector<Value> values;
  std::vector<bool> on;
  std::optional<numbers::REAL> holding;  // the run's holding time in seconds (ModelPlan::holding)
};

// One question's answer under a model.
struct ModelRow {
  std::string_view reason;              // why the row has no answer; empty when it has one
  std::int32_t lines = 0;               // the lines question's answer
  std::string load;                     // the load question's answer, as the rows show it
  numbers::REAL blocking{};             // at the row's lines and load
  std::vector<numbers::REAL> computed;  // the model's computed columns (model.h), in their order
};

// The three questions charge their passes to the budget when given one (erlang/budget.h).
struct ModelCalculation {
  ModelRow (*lines)(const ModelValues& model, numbers::REAL loss, numbers::REAL load,
                    Budget* budget) = nullptr;
  ModelRow (*loss)(const ModelValues& model, std::int32_t lines, numbers::REAL load,
                   Budget* budget) = nullptr;
  ModelRow (*load)(const ModelValues& model, std::int32_t lines, numbers::REAL loss,
                   Budget* budget) = nullptr;
  // The model's own rules on the values, after each value's rule: a refusal, or none. None at
  // all when null.
  std::optional<Refusal> (*check)(const ModelPlan& model, Question q,
                                  const ValueSequence& second) = nullptr;
  // An estimate of the work of one row, in the passes of a budget: the passes at their cost,
  // and a step for each run of them (estimated_row_passes and estimated_row_runs are plain
  // Erlang B's).
  std::uint64_t (*passes)(const ModelPlan& model, Question q, const Value& first,
                          const Value& second) = nullptr;
  // The traffic that lines carry at the load in Erlangs, given the row's answer there, in
  // Erlangs; empty on an overflow. When null, plain Erlang B's: erlang::lost_calls_carried.
  std::optional<numbers::REAL> (*carried)(const ModelValues& model, std::int32_t lines,
                                          numbers::REAL load, const ModelRow& row,
                                          Budget* budget) = nullptr;
  // The `loss` rows that share a load are one recurrence from the smallest count up, carried
  // across the rows (compute.cpp), not a question each: plain Erlang B's.
  bool loss_by_recurrence = false;
};

// Runs of passes of a model's row for one run of plain Erlang B's row, by question: what a
// descriptor's work estimate multiplies the plain estimate by.
struct QuestionFactors {
  std::uint64_t lines = 1, loss = 1, load = 1;
  std::uint64_t of(Question q) const {
    return q == Question::lines ? lines : q == Question::loss ? loss : load;
  }
};

// Plain Erlang B's estimate of a row's work in the passes of a budget: its passes and a step for
// each run of them.
std::uint64_t plain_row_work(Question q, const Value& first, const Value& second);

// The model's values at a row's repeat (ModelPlan::repeats), those given for each pair at the
// row's pair.
ModelValues values_at(const ModelPlan& model, std::uint64_t repeat, std::uint64_t pair = 0);

// The reason of a plain Erlang B search without an answer, empty when answered.
std::string_view plain_reason(erlang::Outcome outcome);

// Plain Erlang B's rows of the lines and the load question from their searches' answers.
ModelRow plain_lines_row(const erlang::LinesAnswer& answer);
ModelRow plain_load_row(erlang::LoadAnswer&& answer, std::int32_t lines);

// The words of a reason of the models of erlang/models.h that only some models give.
struct ReasonText {
  erlang::ModelReason reason;
  std::string_view text;
};

// How a message names a model's option: the command line by its flag (--per-idle-source), the
// API by its parameter (per_idle_source).
using Spelling = std::string_view ModelOption::*;

// A refusal whose words name model options: words(spelling) says it with each option spelled
// so, once for the command line and once for the API.
Refusal spelled_refusal(const std::function<std::string(Spelling)>& words, std::string parameter,
                        std::string value);

// The row of a models.h answer to question q: the reasons that the models share in their words,
// the model's own in its words (own).
ModelRow row_of(const erlang::ModelAnswer& answer, Question q,
                std::span<const ReasonText> own = {});

// A row's answer under its model and the run's extras as its REALs, which compute_model_row
// writes: the model's values at the row, its answer (an overflow of the conversion is its
// reason), the load in Erlangs that it answers at, and with the carried columns the traffic
// carried in Erlangs; pair is the row's in a paired group. For callers that hold the values
// themselves (the Python module). asked is the model's answer to the question when it was asked
// beforehand (plain Erlang B's lines, searched side by side by erlang/lanes.h).
struct RowAnswer {
  ModelValues values;
  ModelRow row{};
  numbers::REAL erlangs{};
  std::optional<numbers::REAL> carried{};
};
RowAnswer answer_model_row(const ModelPlan& model, Question q, std::uint64_t repeat,
                           const Value& first, const Value& second, Budget* budget,
                           const RowExtras& extras = {}, std::uint64_t pair = 0,
                           const ModelRow* asked = nullptr);

}  // namespace commands
