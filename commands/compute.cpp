// The computation of a plan's rows, window by window. The rows of `lines` and `load` are each a
// search of their own and are spread over the threads in small chunks. The rows of `loss` that
// share a load are one recurrence, carried across the window from the smallest count to the
// largest (and across windows while the counts grow), so that a range of line counts costs as
// many passes as its largest count; the loads are spread over the threads.
#include <algorithm>
#include <map>

#include "commands/model_calculation.h"
#include "commands/ordered_work.h"
#include "commands/plan.h"
#include "commands/side_by_side.h"
#include "erlang/search.h"
#include "numbers/numtext.h"

namespace commands {

using namespace numbers;

namespace {

// Rows of one window: the losses of a `loss` window are all computed before its first row is
// written, and the rows of a window are written before the next window begins.
constexpr std::uint64_t kWindowRows = std::uint64_t{1} << 20;
// Rows computed ahead of the one being written, about: they wait in memory as text.
constexpr std::size_t kRowsAhead = 16384;
// Rows handed to the sink at once, at most.
constexpr std::size_t kBlockRows = 4096;
// Loads of one group whose recurrences are carried from window to window.
constexpr std::uint64_t kMostCarriedLoads = std::uint64_t{1} << 20;
constexpr int kBlockingDigits = 6;

const char* kind_name(Kind kind) {
  return kind == Kind::loss ? "loss" : kind == Kind::load ? "load" : "lines";
}

// E(count) of a `loss` row, computed before the row is written.
struct LossCell {
  REAL blocking{};
  REAL erlangs{};  // the load the recurrence ran at
  erlang::Outcome outcome = erlang::Outcome::answered;
  bool load_outside = false;  // the load read outside its domain (see begin_row)
  // E(count - 1), kept while the carried traffic shows, when the recurrence passed it.
  std::optional<REAL> before;
};

class Computation {
 public:
  // workers: 0 computes every row on the calling thread.
  Computation(const PlanData& plan, unsigned workers, std::uint64_t window, Budget* budget)
      : plan_(plan), threads_(std::min(workers, kMostThreads)), window_(window), budget_(budget) {}

  bool run(const std::vector<Column>& columns, const std::function<bool(Table&&)>& sink);

 private:
  RowStart begin_row(std::uint64_t row, std::uint64_t window_start,
                     const std::vector<LossCell>& losses) const;
  std::vector<Cell> end_row(RowStart&& start, std::uint64_t window_start,
                            const std::vector<LossCell>& losses, const Asked& asked) const;
  std::vector<std::vector<Cell>> chunk_cells(std::uint64_t first, std::uint64_t last,
                                             std::uint64_t window_start,
                                             const std::vector<LossCell>& losses) const;
  std::vector<LossCell> loss_window(std::uint64_t from, std::uint64_t to);
  void loss_task(std::size_t g, std::uint64_t j, std::uint64_t from, std::uint64_t to,
                 std::vector<LossCell>& cells);

  // Workers for count items: none below the work worth sharing, and never more than the items.
  unsigned workers_for(std::size_t count) const {
    return static_cast<unsigned>(std::min<std::size_t>(threads_, count));
  }

  const PlanData& plan_;
  const unsigned threads_;  // 0: every row on the calling thread
  const std::uint64_t window_;
  Budget* const budget_;
  Table table_;
  Places at_{};
  std::map<std::size_t, std::vector<erlang::Cursor>> cursors_;
};

// A row's values as shown, read, and whether its domain leaves a question to ask: the first part
// of its cells.
RowStart Computation::begin_row(std::uint64_t row, std::uint64_t window_start,
                                const std::vector<LossCell>& losses) const {
  const RowPlace place = place_of(plan_, row);
  const Group& group = plan_.groups[place.group];
  const Kind fk = first_kind(plan_.question);
  const Kind sk = second_kind(plan_.question);
  // A `loss` row's load was read once for all its rows, when its losses were computed; a
  // model's rows are each a search of their own and read their values here.
  const bool loss_row =
      plan_.question == Question::loss && group.model.model->calculation->loss_by_recurrence;
  RowStart start{row,
                 place,
                 group.first.at(fk, place.first, loss_row ? Reading::text : Reading::all),
                 group.second.at(sk, place.second, loss_row ? Reading::text : Reading::all),
                 std::vector<Cell>(table_.columns.size()),
                 loss_row,
                 true};
  const Value& first = start.first;
  const Value& second = start.second;
  std::vector<Cell>& cells = start.cells;
  const FileColumns& file_columns = plan_.file_columns;
  for (std::size_t c = 0; c < file_columns.names.size(); ++c) {
    cells[c] = std::string(file_columns.at(place.first, c));
  }
  switch (plan_.question) {
    case Question::lines:
      cells[at_.loss] = first.text;
      cells[at_.load] = second.text;
      break;
    case Question::loss:
      cells[at_.lines] = first.text;
      cells[at_.load] = second.text;
      break;
    case Question::load:
      cells[at_.lines] = first.text;
      cells[at_.loss] = second.text;
      break;
    case Question::offered:
      cells[at_.lines] = first.text;
      cells[at_.carried] = second.text;
      break;
  }
  // A range value reads into its kind's domain whenever its bounds do; this guards the rest.
  for (const auto& [kind, value] : {std::pair{fk, &first}, std::pair{sk, &second}}) {
    std::optional<std::string> problem = domain_problem(kind, value->real);
    if (loss_row && kind == sk && losses[row - window_start].load_outside) {
      problem = domain_problem(kind, TEXTTOREAL(value->text).value);
    }
    if (problem) {
      const bool carried = plan_.question == Question::offered && kind == sk;
      cells[at_.reason] =
          std::string(carried ? "carried" : kind_name(kind)) + " " + value->text + " " + *problem;
      start.open = false;
      return start;
    }
  }
  return start;
}

// A row's cells from its start: what the calculation found, or why it found nothing; asked is
// its answer when it was searched beforehand.
std::vector<Cell> Computation::end_row(RowStart&& start, std::uint64_t window_start,
                                       const std::vector<LossCell>& losses,
                                       const Asked& asked) const {
  std::vector<Cell>& cells = start.cells;
  if (!start.open) return std::move(cells);
  const RowPlace& place = start.place;
  const Group& group = plan_.groups[place.group];
  const Value& first = start.first;
  if (plan_.question == Question::offered) {
    compute_offered_row(first, start.second, extras_at(plan_, place.first).traffic, at_, cells,
                        budget_, std::get_if<OfferedAnswer>(&asked));
    return std::move(cells);
  }
  if (!start.loss_row) {
    compute_model_row(group.model, plan_.question, place.repeat, first, start.second, at_, cells,
                      budget_, extras_at(plan_, place.first), group.paired ? place.first : 0,
                      std::get_if<ModelRow>(&asked));
    return std::move(cells);
  }
  const LossCell& cell = losses[start.row - window_start];
  if (cell.outcome != erlang::Outcome::answered) {
    cells[at_.reason] = std::string(plain_reason(cell.outcome));
    return std::move(cells);
  }
  cells[at_.blocking] = std::string(significant_text(cell.blocking, kBlockingDigits).view());
  write_lost_calls_extras(plan_.extras, cell.erlangs, cell.blocking, cell.before, first.count, at_,
                          cells, budget_);
  return std::move(cells);
}

// The cells of the rows from first to last.
std::vector<std::vector<Cell>> Computation::chunk_cells(std::uint64_t first, std::uint64_t last,
                                                        std::uint64_t window_start,
                                                        const std::vector<LossCell>& losses) const {
  std::vector<RowStart> rows;
  for (std::uint64_t row = first; row < last && erlang::may_run(budget_); ++row) {
    rows.push_back(begin_row(row, window_start, losses));
  }
  const std::vector<Asked> asked = asked_side_by_side(plan_, rows, budget_);
  std::vector<std::vector<Cell>> cells;
  for (std::size_t i = 0; i < rows.size() && erlang::may_run(budget_); ++i) {
    cells.push_back(end_row(std::move(rows[i]), window_start, losses, asked[i]));
  }
  return cells;
}

// E at every count of the rows of group g with second value j in the window [from, to), by one
// recurrence from the smallest count up, starting where the last window left it when it can.
void Computation::loss_task(std::size_t g, std::uint64_t j, std::uint64_t from, std::uint64_t to,
                            std::vector<LossCell>& cells) {
  const Group& group = plan_.groups[g];
  const std::uint64_t start = plan_.starts[g];
  const std::uint64_t across = group.second.size;
  const std::uint64_t local_from = std::max(from, start) - start;
  const std::uint64_t local_to = std::min(to, start + group.rows()) - start;
  const std::uint64_t first_i = local_from <= j ? 0 : (local_from - j + across - 1) / across;
  if (local_to <= j || first_i * across + j >= local_to) return;
  const std::uint64_t last_i = (local_to - 1 - j) / across;
  std::vector<std::pair<std::int32_t, std::uint64_t>> counts;  // count, row
  // A paired group's second value j has one row, j itself, with the first value j.
  for (std::uint64_t i = first_i; i <= last_i; ++i) {
    counts.emplace_back(group.first.at(Kind::lines, group.paired ? j : i, Reading::count).count,
                        start + i * across + j);
  }
  std::sort(counts.begin(), counts.end());
  const REAL given = group.second.at(Kind::load, j).real;
  if (domain_problem(Kind::load, given)) {
    for (const auto& [count, row] : counts) cells[row - from].load_outside = true;
    return;
  }
  const std::optional<REAL> erlangs = to_erlangs(extras_at(plan_, j).traffic, given);
  if (!erlangs) {
    for (const auto& [count, row] : counts) cells[row - from].outcome = erlang::Outcome::overflow;
    return;
  }
  const REAL load = *erlangs;
  const auto fields = numbers::fields::fields_of(load);
  erlang::Cursor* carried = nullptr;
  if (const auto found = cursors_.find(g); found != cursors_.end()) carried = &found->second[j];
  erlang::Cursor cursor =
      carried != nullptr && carried->v <= counts.front().first ? *carried : erlang::Cursor{};
  std::size_t n = 0;
  erlang::PassFault fault = erlang::PassFault::none;
  // E(count - 1) gives the carried traffic its digits where E(count) is near 1. A count met
  // again keeps its first row's; a window's first count at the cursor carried in has none.
  std::optional<REAL> before;
  for (; n < counts.size(); ++n) {
    const std::int32_t count = counts[n].first;
    if (cursor.v == count - 1) before = numbers::fields::real_of(cursor.ev);
    const auto keep_before = [&](std::int32_t v, numbers::fields::Fields ev) {
      if (v == count - 1) before = numbers::fields::real_of(ev);
      return false;
    };
    const erlang::Run run =
        plan_.extras.carried
            ? erlang::run_passes(fields, cursor, count, keep_before, budget_)
            : erlang::run_passes(
                  fields, cursor, count,
                  [](std::int32_t, numbers::fields::Fields) { return false; }, budget_);
    fault = run.fault;
    if (fault != erlang::PassFault::none) break;
    cursor = run.at;
    cells[counts[n].second - from] = {numbers::fields::real_of(cursor.ev), load,
                                      erlang::Outcome::answered, false, before};
  }
  // A pass that failed fails every larger count after it.
  for (; n < counts.size(); ++n) cells[counts[n].second - from].outcome = erlang::outcome_of(fault);
  if (carried != nullptr) *carried = n == counts.size() ? cursor : erlang::Cursor{};
}

// The losses of the `loss` rows in [from, to): one task per group and load.
std::vector<LossCell> Computation::loss_window(std::uint64_t from, std::uint64_t to) {
  std::vector<LossCell> cells(to - from);
  struct Task {
    std::size_t group;
    std::uint64_t j;
  };
  std::vector<Task> tasks;
  const auto first_group = static_cast<std::size_t>(
      std::upper_bound(plan_.starts.begin(), plan_.starts.end(), from) - plan_.starts.begin() - 1);
  std::erase_if(cursors_, [&](const auto& entry) { return entry.first < first_group; });
  for (std::size_t g = first_group; g < plan_.groups.size() && plan_.starts[g] < to; ++g) {
    // A model's rows are each a search of their own.
    if (!plan_.groups[g].model.model->calculation->loss_by_recurrence) continue;
    const std::uint64_t across = plan_.groups[g].second.size;
    const std::uint64_t local_from = std::max(from, plan_.starts[g]) - plan_.starts[g];
    const std::uint64_t local_to =
        std::min(to, plan_.starts[g] + plan_.groups[g].rows()) - plan_.starts[g];
    // Only a group that goes on past the window has recurrences to carry into the next one.
    const bool goes_on = plan_.starts[g] + plan_.groups[g].rows() > to;
    if (goes_on && !plan_.groups[g].paired && across <= kMostCarriedLoads &&
        !cursors_.contains(g)) {
      cursors_[g].assign(across, erlang::Cursor{});
    }
    const std::uint64_t span = std::min(across, local_to - local_from);
    for (std::uint64_t t = 0; t < span; ++t) tasks.push_back({g, (local_from + t) % across});
  }
  ordered_work<bool>(
      tasks.size(), workers_for(tasks.size()), tasks.size(),
      [&](std::size_t t) {
        loss_task(tasks[t].group, tasks[t].j, from, to, cells);
        return true;
      },
      [](bool, bool) { return true; });
  return cells;
}

bool Computation::run(const std::vector<Column>& columns,
                      const std::function<bool(Table&&)>& sink) {
  table_.columns = columns;
  at_ = places_of(table_);
  for (std::uint64_t from = 0; from < plan_.rows; from += window_) {
    const std::uint64_t to = std::min(plan_.rows, from + window_);
    const std::vector<LossCell> losses =
        plan_.question == Question::loss ? loss_window(from, to) : std::vector<LossCell>{};
    // Chunks small enough that the costliest rows, which come last in a range, do not leave
    // the other threads waiting long; a chunk's searches run side by side, which wants some
    // dozens of them, as each call ends with fewer lanes than it starts.
    const std::uint64_t rows = to - from;
    const std::uint64_t per_thread = rows / std::max(threads_, 1u);
    const std::uint64_t chunk = plan_.question == Question::loss
                                    ? 1024
                                    : std::clamp<std::uint64_t>(per_thread / 32, 16, 256);
    const std::size_t chunks = static_cast<std::size_t>((rows + chunk - 1) / chunk);
    Table block{table_.columns, {}};
    const bool completed = ordered_work<std::vector<std::vector<Cell>>>(
        chunks, workers_for(chunks), std::max<std::size_t>(threads_ * 4, kRowsAhead / chunk),
        [&](std::size_t t) {
          const std::uint64_t first = from + t * chunk;
          return chunk_cells(first, std::min(to, first + chunk), from, losses);
        },
        [&](std::vector<std::vector<Cell>>&& cells, bool more) {
          if (!erlang::may_run(budget_)) return false;
          for (auto& row : cells) block.rows.push_back(std::move(row));
          if (more && block.rows.size() < kBlockRows) return true;
          Table full{table_.columns, std::move(block.rows)};
          block.rows.clear();
          return sink(std::move(full));
        });
    if (!completed) return false;
  }
  return erlang::may_run(budget_);
}

// The workers that share a plan's rows: none for work too small to be worth sharing, else one
// for each thread asked for.
unsigned sharing_workers(const PlanData& plan, unsigned threads) {
  return plan.passes < kSharedPasses ? 0 : std::clamp(threads, 1u, kMostThreads);
}

bool run_rows(const Plan& plan, unsigned workers, std::uint64_t window_rows,
              const std::function<bool(Table&&)>& sink, Budget* budget) {
  Computation computation(plan.data(), workers, std::max<std::uint64_t>(window_rows, 1), budget);
  return computation.run(plan.columns(), sink);
}

}  // namespace

bool stream_rows_in_windows(const Plan& plan, unsigned threads, std::uint64_t window_rows,
                            const std::function<bool(Table&&)>& sink, Budget* budget) {
  return run_rows(plan, sharing_workers(plan.data(), threads), window_rows, sink, budget);
}

bool stream_rows(const Plan& plan, unsigned threads, const std::function<bool(Table&&)>& sink,
                 Budget* budget) {
  return stream_rows_in_windows(plan, threads, kWindowRows, sink, budget);
}

Table compute_rows(const Plan& plan, unsigned threads, Budget* budget) {
  Table table{plan.columns(), {}};
  // The calling thread only gathers the rows here: on one thread it computes them itself.
  run_rows(
      plan, threads <= 1 ? 0 : sharing_workers(plan.data(), threads), kWindowRows,
      [&](Table&& block) {
        for (auto& row : block.rows) table.rows.push_back(std::move(row));
        return true;
      },
      budget);
  return table;
}

}  // namespace commands
