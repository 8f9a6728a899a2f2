// Capacity tables as engineers file them: numbers of lines (or loads) down the side, losses
// across the top, and in each cell the load those lines take at that loss (or the lines that
// load needs), each cell exactly the answer of `load` (or `lines`) for the same values. The
// command line and the page server both plan and compute a table through here.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "commands/calculation.h"
#include "commands/plan.h"

namespace commands {

// The grades of service of published tables, the columns when none are given.
inline constexpr std::array<std::string_view, 14> kPublishedGrades = {
    "0.001%", "0.005%", "0.01%", "0.05%", "0.1%", "0.2%", "0.5%",
    "1%",     "2%",     "3%",    "5%",    "10%",  "20%",  "40%"};

// The cells a table may hold, at most: the whole table is kept until its columns are laid out.
inline constexpr std::uint64_t kMostTableCells = 1'000'000;

// A table's values as text, exactly as given; each value may be a range FROM:TO:STEP.
struct TableArguments {
  // load: rows of lines, cells of `load`'s answer; lines: rows of loads, cells of `lines`'.
  Question cells = Question::load;
  std::vector<std::string> rows;    // the lines or the loads
  std::vector<std::string> losses;  // the columns; none for the published grades
  ModelArguments model{};
  TrafficArguments traffic{};  // the loads' unit or conversion, for the rows and the cells
};

// A table checked and planned: the plan of the same cells as rows of `load` (lines, then losses)
// or `lines` (losses, then loads).
struct TablePlan {
  Plan plan;
  Question cells = Question::load;
  std::vector<std::string> losses;  // the losses as given, for the columns' heads
  TrafficArguments traffic{};       // as given, for the title

  std::uint64_t row_count() const;
  std::uint64_t column_count() const;
  std::uint64_t cell_count() const { return row_count() * column_count(); }
  // The passes its cells will take, estimated: a load cell a few runs once its neighbours are
  // known.
  std::uint64_t estimated_passes() const;
  // "lines" or "load": what the rows are.
  std::string_view side() const { return cells == Question::load ? "lines" : "load"; }

  // The rows' values and their kind, and the losses', inside the plan.
  const ValueSequence& row_values() const;
  Kind row_kind() const { return cells == Question::load ? Kind::lines : Kind::load; }
  const ValueSequence& loss_values() const;
  // The columns' heads: a loss given alone as given, a range's losses as their values read, in
  // percent when the range was.
  std::vector<std::string> loss_heads() const;
  // What the cells are, under which model with which parameters.
  std::string title() const;
  // Whether the cells are plain Erlang B's loads in Erlangs, which their neighbours bracket.
  bool by_neighbours() const;
};

std::variant<TablePlan, Refusal> plan_table(const TableArguments& args);

struct TableRow {
  std::string head;                  // the row's lines or load, as given
  std::vector<Cell> cells;           // one per loss; empty without an answer
  std::vector<std::string> reasons;  // one per loss: why the cell has no answer, or empty
};

struct CapacityTable {
  std::string side;  // "lines" or "load"
  CellKind side_kind = CellKind::count;
  CellKind cell_kind = CellKind::text;
  std::vector<std::string> losses;  // the columns' heads, as given
  std::vector<TableRow> rows;
  std::string title;  // what the cells are, the model and its parameters

  bool all_answered() const;
  // The row's reasons, each once with the losses that it stands for: "0.001% 0.005%: why".
  std::string row_reasons(std::size_t row) const;
};

// The table's cells, computed on threads 1..1024 in bands of rows. With a budget that ends on
// the way, the table means nothing.
CapacityTable compute_table(const TablePlan& plan, unsigned threads, Budget* budget = nullptr);

// The table as rows for the writers of commands/writers.h: the side column, one column per loss
// headed by its text as given (a cell without an answer empty), and reasons.
Table table_rows(const CapacityTable& table);

// The text form: the title, then the columns right-aligned under their heads, in groups that fit
// the width, each with the side column again; a cell without an answer shows a mark ("*",
// "**", ...) that the lines under the table explain. With a page length, every page repeats
// the title and the heads, and a form feed starts each page after the first.
struct TextLayout {
  std::size_t width = 80;
  std::size_t page_length = 0;  // 0: no pages
};
std::string table_text(const CapacityTable& table, const TextLayout& layout);

// The API's answer: {"side": "lines", "losses": [...], "title": "...", "rows": [objects]}, each
// row's object as JSON Lines write it, and LF.
std::string table_json_body(const CapacityTable& table);

}  // namespace commands
