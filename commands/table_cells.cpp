// A capacity table's cells, a band of rows at a time, each band on a thread. A plain Erlang B
// load cell starts its search from its neighbours' answers (erlang/neighbour_load.h); every
// other cell is the row of `load` or `lines` for its values, computed as they compute it.
#include <algorithm>

#include "commands/model_calculation.h"
#include "commands/ordered_work.h"
#include "commands/table.h"
#include "erlang/lanes.h"
#include "erlang/neighbour_load.h"

namespace commands {

using namespace numbers;

namespace {

// The plain Erlang B load cells of one column in the rows above, for the neighbours below.
struct Above {
  std::int32_t lines = 0;
  std::vector<std::int64_t> positions;  // -1 where a cell has no answer
};

// A band of rows of plain Erlang B load cells, each cell's search started from its neighbours.
class Band {
 public:
  Band(const std::vector<Value>& losses, Budget* budget) : losses_(losses), budget_(budget) {}

  TableRow row(const Value& head) {
    TableRow row{head.text, std::vector<Cell>(losses_.size()),
                 std::vector<std::string>(losses_.size())};
    // A range's values read into the domain whenever its bounds do; this guards the rest.
    if (std::optional<std::string> problem = domain_problem(Kind::lines, head.real)) {
      std::fill(row.reasons.begin(), row.reasons.end(), "lines " + head.text + " " + *problem);
      return row;
    }
    Above here{head.count, std::vector<std::int64_t>(losses_.size(), -1)};
    // The searches of the row's cells together, each started from the rows above, their probes
    // side by side (erlang/lanes.h).
    std::vector<erlang::CellJob> cells;
    std::vector<std::size_t> of_cell;
    for (std::size_t j = 0; j < losses_.size() && erlang::may_run(budget_); ++j) {
      if (std::optional<std::string> problem = domain_problem(Kind::loss, losses_[j].real)) {
        row.reasons[j] = "loss " + losses_[j].text + " " + *problem;
        continue;
      }
      cells.push_back({losses_[j].real, head.count, start(here, j)});
      of_cell.push_back(j);
    }
    std::vector<erlang::LoadAnswer> answers(cells.size());
    erlang::find_cell_loads(cells, answers, budget_);
    for (std::size_t c = 0; c < cells.size(); ++c) {
      const std::size_t j = of_cell[c];
      row.reasons[j] = std::string(plain_reason(answers[c].outcome));
      if (!row.reasons[j].empty()) continue;
      row.cells[j] = std::move(answers[c].text);
      here.positions[j] = answers[c].position;
    }
    two_above_ = std::move(above_);
    above_ = std::move(here);
    return row;
  }

 private:
  // What cell j of the row being computed knows from the row above and the row above that (the
  // cells of a row are searched together, so not from the cell to its left).
  erlang::CellStart start(const Above& here, std::size_t j) const {
    erlang::CellStart start;
    const bool above = !above_.positions.empty() && above_.positions[j] >= 0;
    if (above && above_.lines <= here.lines) start.carried = above_.positions[j];
    if (above && above_.lines == here.lines) {
      start.guess = above_.positions[j];
    } else if (above && !two_above_.positions.empty() && two_above_.positions[j] >= 0) {
      start.guess = erlang::extended_guess(
          {two_above_.lines, two_above_.positions[j], above_.lines, above_.positions[j]},
          here.lines);
    }
    return start;
  }

  const std::vector<Value>& losses_;
  Budget* const budget_;
  Above above_;
  Above two_above_;
};

// Any other table's cells are the rows of `load` or `lines` for its values, computed as those
// subcommands compute them and taken as they come.
void cells_from_rows(const TablePlan& plan, unsigned threads, Budget* budget,
                     CapacityTable& table) {
  const std::uint64_t height = plan.row_count();
  const std::uint64_t width = plan.column_count();
  for (std::uint64_t i = 0; i < height; ++i) {
    table.rows.push_back({plan.row_values().at(plan.row_kind(), i, Reading::text).text,
                          std::vector<Cell>(width), std::vector<std::string>(width)});
  }
  std::uint64_t next = 0;
  stream_rows(
      plan.plan, threads,
      [&](Table&& block) {
        const std::size_t answer = block.column(plan.cells == Question::load ? "load" : "lines");
        const std::size_t reason = block.column("reason");
        for (auto& cells : block.rows) {
          // `load` goes lines by lines, `lines` loss by loss.
          const std::uint64_t i = plan.cells == Question::load ? next / width : next % height;
          const std::uint64_t j = plan.cells == Question::load ? next % width : next / height;
          ++next;
          table.rows[i].cells[j] = std::move(cells[answer]);
          table.rows[i].reasons[j] = std::move(cells[reason]).value_or("");
        }
        return true;
      },
      budget);
}

// The bands of rows, [starts[k], starts[k + 1]), one to a thread: equal in their lines for
// load cells, whose work grows with them.
std::vector<std::uint64_t> band_starts(const TablePlan& plan, unsigned threads) {
  const std::uint64_t rows = plan.row_count();
  std::vector<std::uint64_t> starts{0};
  if (threads <= 1 || rows < 2) {
    starts.push_back(rows);
    return starts;
  }
  std::vector<std::uint64_t> work(rows);
  std::uint64_t total = 0;
  for (std::uint64_t i = 0; i < rows; ++i) {
    const std::uint64_t weight =
        plan.cells == Question::load
            ? static_cast<std::uint64_t>(plan.row_values().at(Kind::lines, i, Reading::count).count)
            : 1;
    total += weight + 1;
    work[i] = total;
  }
  const std::uint64_t bands = std::min<std::uint64_t>(threads, rows);
  for (std::uint64_t k = 1; k < bands; ++k) {
    const std::uint64_t goal = total / bands * k;
    const auto at =
        static_cast<std::uint64_t>(std::lower_bound(work.begin(), work.end(), goal) - work.begin());
    if (at > starts.back() && at < rows) starts.push_back(at);
  }
  starts.push_back(rows);
  return starts;
}

}  // namespace

CapacityTable compute_table(const TablePlan& plan, unsigned threads, Budget* budget) {
  CapacityTable table;
  table.side = plan.side();
  table.side_kind = plan.cells == Question::load ? CellKind::count : CellKind::text;
  table.cell_kind = plan.cells == Question::load ? CellKind::text : CellKind::count;
  std::vector<Value> losses;
  for (std::uint64_t j = 0; j < plan.column_count(); ++j) {
    losses.push_back(plan.loss_values().at(Kind::loss, j));
  }
  table.losses = plan.loss_heads();
  table.title = plan.title();
  if (!plan.by_neighbours()) {
    cells_from_rows(plan, threads, budget, table);
    return table;
  }
  const std::vector<std::uint64_t> starts =
      band_starts(plan, std::clamp(threads, 1u, kMostThreads));
  const std::size_t bands = starts.size() - 1;
  const auto workers = static_cast<unsigned>(bands > 1 ? bands : 0);
  ordered_work<std::vector<TableRow>>(
      bands, workers, bands,
      [&](std::size_t k) {
        Band band(losses, budget);
        std::vector<TableRow> rows;
        for (std::uint64_t i = starts[k]; i < starts[k + 1] && erlang::may_run(budget); ++i) {
          rows.push_back(band.row(plan.row_values().at(Kind::lines, i)));
        }
        return rows;
      },
      [&](std::vector<TableRow>&& rows, bool) {
        for (TableRow& row : rows) table.rows.push_back(std::move(row));
        return erlang::may_run(budget);
      });
  return table;
}

}  // namespace commands
