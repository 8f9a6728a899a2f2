// Inside the computation (compute.cpp): a chunk's rows as read before their questions are asked,
// and the answers of those whose searches run side by side in the lanes of erlang/lanes.h.
#pragma once

#include <cstdint>
#include <optional>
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

// The answers of the rows that are asked side by side (plain Erlang B's lines and load
// questions), each the answer its model's own question gives; none for the others.
std::vector<std::optional<ModelRow>> asked_side_by_side(const PlanData& plan,
                                                        const std::vector<RowStart>& rows,
                                                        Budget* budget);

}  // namespace commands
