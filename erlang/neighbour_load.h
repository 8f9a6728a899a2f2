// The load searches of a capacity table's cells, lines down the side and losses across. More
// lines take more load and a higher loss takes more load, exactly, in the search's own
// arithmetic: a load that n lines take at loss p is taken by n + 1 lines and at any loss above p.
// So a cell's answer is at least its neighbours' above and to the left, and lies near where the
// answers of the rows above lead; the search probes outward from there for a bracket and bisects
// it as find_load does, so that the answer is find_load's in a few runs instead of some 24.
#pragma once

#include <cstdint>

#include "erlang/search.h"
#include "numbers/real.h"

namespace erlang {

// What a cell knows before its search.
struct CellStart {
  std::int64_t carried = 0;  // a grid position that the cell's lines take at its loss
  std::int64_t guess = -1;   // the expected answer's position; -1 for none
};

// A column's answers in the two rows above a cell, their lines first: above_lines more than
// two_above_lines, the cell's lines more than above_lines.
struct ColumnAbove {
  std::int32_t two_above_lines = 0;
  std::int64_t two_above = 0;
  std::int32_t above_lines = 0;
  std::int64_t above = 0;
};

// The cell's expected answer: the column's two answers above carried on to the cell's lines in
// a straight line, in loads (the positions' decades are taken into account); -1 when the rows
// above are not in that order or the line goes below the grid.
std::int64_t extended_guess(const ColumnAbove& column, std::int32_t lines);

// The bracket of a cell's answer: from its guess, runs of passes a step further each time, up
// while the load is taken and down while it is not; the carried position and the grid's end
// bound it. Without a guess, the bracket from the carried position to the grid's end.
GridBracket bracket_near(numbers::REAL loss, std::int32_t lines, CellStart start,
                         Budget* budget = nullptr);

// The cell's answer, find_load(loss, lines)'s exactly.
LoadAnswer find_cell_load(numbers::REAL loss, std::int32_t lines, CellStart start,
                          Budget* budget = nullptr);

}  // namespace erlang
