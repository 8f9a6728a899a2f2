// Inside the computation (compute.cpp): a chunk's rows as read before their questions are asked,
// and the answers of those whose searches run side by side in the lanes of erlang/lanes.h.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <variant>
#include <vector>

#include "commands/model_calculation.h"
#include "commands/plan.h"

namespace commands {

// A row's values as shown and read, and the first part of its cells.
struct RowStart {
  std::uint64_t row;
  RowPlace place;
  Value first, second;
  std::vector<Cell> cells;
  bool loss_row;  // a `loss` row whose loss came from its load's recurrence
  bool open;      // its values leave the question to be asked
};

// A row's answer asked beforehand: its model's row, an `offered` row's answer, or none.
using Asked = std::variant<std::monostate, ModelRow, OfferedAnswer>;

// The answers of the rows that are asked side by side (plain Erlang B's lines and load
// questions, and the offered loads), each the answer its own question gives; none for the
// others.
std::vector<Asked> asked_side_by_side(const PlanData& plan, const std::vector<RowStart>& rows,
                                      Budget* budget);

// An `offered` row: its lines and carried traffic, and the run's unit at it.
struct OfferedRow {
  const Value* lines;
  const Value* carried;
  Traffic traffic;
};

// answers[i] = answer_offered_row(*rows[i].lines, *rows[i].carried, rows[i].traffic, budget)
// for each row: the rows' bisections a step of each at a time, the probes' runs side by side
// (erlang::carried_on_lines_each). answers has at least as many places as rows.
void answer_offered_rows(std::span<const OfferedRow> rows, std::span<OfferedAnswer> answers,
                         Budget* budget);

}  // namespace commands
