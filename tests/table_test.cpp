// Capacity tables: every cell is the answer that `load` (or `lines`) gives for the same values,
// the same text and so the same bits, under each model and on any number of threads; the cells
// of plain Erlang B against a decimal reference; the load search of a cell finds find_load's
// answer whatever its neighbours let it guess.
#include "commands/table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "commands/calculation.h"
#include "erlang/neighbour_load.h"
#include "erlang/search.h"
#include "numbers/numtext.h"

using namespace numbers;

namespace {

using commands::CapacityTable;
using commands::Question;
using commands::TableArguments;
using commands::TablePlan;

// EXPECT_TRUE is used because an ASSERT cannot stand in a function that returns a value. A text
// read only in part, such as "12x", marks the test as failed, but the function still returns
// whatever was read.
REAL typed(std::string_view text) {
  const TextToRealResult read = TEXTTOREAL(text);
  EXPECT_TRUE(read.ok && read.used == text.size()) << text;
  return read.value;
}

// The plan of a table; a refusal fails the test (std::get throws).
TablePlan planned(const TableArguments& args) {
  std::variant<TablePlan, commands::Refusal> plan = commands::plan_table(args);
  // The refusal's message is recorded first, so the log says why there is no plan before std::get
  // throws std::bad_variant_access on the next line.
  if (const auto* refusal = std::get_if<commands::Refusal>(&plan))
    ADD_FAILURE() << refusal->message;
  return std::get<TablePlan>(std::move(plan));
}

// Each cell and its reason against the row of `load` or `lines` for its values, which the
// table's plan holds: the rows of `load` go lines by lines, those of `lines` loss by loss.
void expect_rows_answers(const TableArguments& args, const CapacityTable& table, unsigned threads,
                         const commands::Table& rows) {
  // The plan is built again from the same arguments only to learn the table's height and width.
  // The cells themselves come from the caller.
  const TablePlan plan = planned(args);
  const std::size_t answer = rows.column(args.cells == Question::load ? "load" : "lines");
  const std::size_t reason = rows.column("reason");
  const std::uint64_t height = plan.row_count();
  const std::uint64_t width = plan.column_count();
  // Both sizes are asserted before any indexing, as the loops below index both row lists without
  // further checks. A failed ASSERT leaves this helper only, so the caller goes on to its next
  // thread count.
  ASSERT_EQ(table.rows.size(), height);
  ASSERT_EQ(rows.rows.size(), height * width);
  for (std::uint64_t i = 0; i < height; ++i) {
    for (std::uint64_t j = 0; j < width; ++j) {
      // Maps a cell to its row in the flat answer list. With 3 rows and 2 losses, the cell i = 1,
      // j = 0 is row 1 * 2 + 0 = 2 for `load`, but row 0 * 3 + 1 = 1 for `lines`, whose rows run
      // through all loads before the next loss.
      const auto& row = rows.rows[args.cells == Question::load ? i * width + j : j * height + i];
      const std::string where = table.side + " " + table.rows[i].head + ", loss " +
                                table.losses[j] + ", threads " + std::to_string(threads);
      EXPECT_EQ(table.rows[i].cells[j], row[answer]) << where;
      // The flat rows hold a missing reason as an empty optional while the table holds it as empty
      // text, so value_or brings the two to one form.
      EXPECT_EQ(table.rows[i].reasons[j], row[reason].value_or("")) << where;
    }
  }
}

struct TableCase {
  const char* what;
  TableArguments args;
};

TEST(table, EveryCellIsTheAnswerOfLoadOrLinesForItsValues) {
  const commands::ModelArguments retries{{{"recall", "0.5"}}, {}};
  const commands::ModelArguments sources{{{"sources", "50"}}, {}};
  const commands::ModelArguments idle{{{"sources", "30"}}, {"per_idle_source"}};
  const commands::ModelArguments time{{{"sources", "40"}}, {"time_congestion"}};
  const commands::ModelArguments queue{{}, {"queue"}};
  // An empty list of losses leaves their choice to plan_table. The cases with sources run past the
  // number of sources on purpose, for example 60 lines for 50 sources, so that cells without an
  // ordinary answer are compared along with their reasons.
  const std::vector<TableCase> cases = {
      {"the published grades, 1 to 1000 lines", {Question::load, {"1:1000:1"}, {}, {}}},
      {"every tenth count", {Question::load, {"10:1000:10"}, {}, {}}},
      {"rows and losses in no order, repeated",
       {Question::load,
        {"40", "3", "3", "1000", "2:20:6", "1"},
        {"40%", "0.001%", "1%", "1%", "0.5%:2%:0.5%", "1E-7"},
        {}}},
      {"retries", {Question::load, {"1:40:1"}, {}, retries}},
      {"sources, past their number", {Question::load, {"1:60:1"}, {}, sources}},
      {"sources, per idle source", {Question::load, {"1:35:1"}, {"1%", "20%"}, idle}},
      {"sources, time congestion", {Question::load, {"1:45:2"}, {"0.1%", "5%"}, time}},
      {"loads, plain", {Question::lines, {"0:50:2.5", "1234.5"}, {}, {}}},
      {"loads needing more than the most lines",
       {Question::lines, {"999990:1000010:10"}, {"0.001%", "40%"}, {}}},
      {"loads, retries", {Question::lines, {"1:30:1"}, {}, retries}},
      {"loads, sources", {Question::lines, {"1:20:1"}, {"0.01%", "2%", "40%"}, idle}},
      {"waiting", {Question::load, {"1:30:1"}, {"0.1%", "5%"}, queue}},
      {"loads, waiting", {Question::lines, {"1:20:1"}, {"1%", "40%"}, queue}},
      {"CCS", {Question::load, {"1:40:1"}, {}, {}, {{}, {}, "ccs"}}},
      {"calls", {Question::load, {"1:20:1"}, {"1%", "5%"}, {}, {"3m", {}, {}}}},
      {"minutes a day", {Question::load, {"5:50:5"}, {"1%"}, retries, {{}, "19%", {}}}},
      {"loads in CCS", {Question::lines, {"0:900:36"}, {}, {}, {{}, {}, "ccs"}}},
  };
  for (const TableCase& c : cases) {
    SCOPED_TRACE(c.what);
    const TablePlan plan = planned(c.args);
    // The expected rows are computed once per case, outside the loop over threads, so that both
    // tables are held against the same answers.
    const commands::Table rows = commands::compute_rows(plan.plan, 4);
    for (const unsigned threads : {1u, 7u}) {
      expect_rows_answers(c.args, commands::compute_table(plan, threads), threads, rows);
    }
  }
}

// The loss is spelled exactly as the table heads its column, because the test looks the column up
// by text and not by value.
struct ReferenceCell {
  std::int32_t lines;
  const char* loss;
  const char* load;
};

constexpr ReferenceCell kReference[] = {
#include "table_reference.inc"
};

TEST(table, CellsAreTheLargestFiveDigitLoadsBelowTheGrade) {
  std::vector<std::string> lines;
  for (const ReferenceCell& cell : kReference) {
    // Only neighbouring repeats are dropped, so the reference has to keep the cells of one line
    // count together. Otherwise that count would be asked for twice.
    if (lines.empty() || lines.back() != std::to_string(cell.lines))
      lines.push_back(std::to_string(cell.lines));
  }
  const CapacityTable table = commands::compute_table(planned({Question::load, lines, {}, {}}), 4);
  for (const ReferenceCell& cell : kReference) {
    const auto row = std::find_if(table.rows.begin(), table.rows.end(), [&](const auto& r) {
      return r.head == std::to_string(cell.lines);
    });
    const auto column = std::find(table.losses.begin(), table.losses.end(), cell.loss);
    // Both lookups are checked before use: `row` is dereferenced and `column` is turned into an
    // index just below, and neither may be done with an end iterator.
    ASSERT_TRUE(row != table.rows.end() && column != table.losses.end());
    const commands::Cell& found =
        row->cells[static_cast<std::size_t>(column - table.losses.begin())];
    ASSERT_TRUE(found) << cell.lines << " lines at " << cell.loss;
    // Values are compared, not spellings, so a reference of 0.00001 would agree with a cell
    // written 1.0000E-05.
    EXPECT_EQ(REALCMP(typed(*found), typed(cell.load)), 0)
        << cell.lines << " lines at " << cell.loss << ": " << *found << ", not " << cell.load;
  }
}

// A guess anywhere, below or above the answer, near or far, and a carried position at or below
// it: the bracket still holds the answer, and the bisection finds find_load's.
TEST(table, TheNeighboursSearchFindsFindLoadsAnswerFromAnyGuess) {
  struct Cell {
    std::int32_t lines;
    const char* loss;
  };
  const Cell cells[] = {{1, "0.00001"}, {3, "0.00001"}, {15, "0.01"},
                        {100, "0.4"},   {1000, "0.02"}, {20000, "0.5"}};
  for (const Cell& cell : cells) {
    const REAL loss = typed(cell.loss);
    // The search without any hint gives the expected answer. Its position is an index into the
    // grid of loads, and the check below makes sure that the grid's text there is the answer's
    // text.
    const erlang::LoadAnswer whole = erlang::find_load(loss, cell.lines);
    const std::int64_t at = whole.position;
    ASSERT_EQ(whole.text, std::string(erlang::grid_text(at).view()));
    // The guesses are not clamped to the grid: -1 lies below zero, and so does at - 100000
    // whenever the answer's position is under 100000. The last two stand at the grid's upper end.
    for (const std::int64_t guess :
         {std::int64_t{-1}, std::int64_t{0}, at - 100000, at - 7, at - 1, at, at + 1, at + 3,
          at + 123456, erlang::kGridTop - 1, erlang::kGridTop}) {
      for (const std::int64_t carried : {std::int64_t{0}, at - 2, at}) {
        // The braces take the carried position first and the guess second. Both are 64-bit
        // integers, so exchanging them would still compile.
        const erlang::LoadAnswer near = erlang::find_cell_load(loss, cell.lines, {carried, guess});
        EXPECT_EQ(near.text, whole.text) << cell.lines << " lines at " << cell.loss << ", guess "
                                         << guess << ", carried " << carried;
        EXPECT_EQ(REALCMP(near.blocking, whole.blocking), 0);
      }
    }
  }
}

TEST(table, ManyThreadsGiveTheCellsOfOne) {
  // The ranges give 300 + 15 = 315 rows: from 5000 in steps of 7, the last count within 5100 is
  // 5098. The largest thread count below, 1024, is therefore more than there are rows to share
  // out.
  const TablePlan plan = planned({Question::load, {"1:300:1", "5000:5100:7"}, {}, {}});
  const CapacityTable one = commands::compute_table(plan, 1);
  for (const unsigned threads : {2u, 3u, 16u, 1024u}) {
    const CapacityTable many = commands::compute_table(plan, threads);
    ASSERT_EQ(many.rows.size(), one.rows.size());
    for (std::size_t i = 0; i < one.rows.size(); ++i) {
      EXPECT_EQ(many.rows[i].cells, one.rows[i].cells) << threads << " threads, row " << i;
    }
  }
}

// A budget that ends on the way ends the table soon, by either way of computing its cells.
TEST(table, ABudgetThatEndsStopsTheTable) {
  const commands::ModelArguments queue{{}, {"queue"}};
  // The first arguments ask for the plain model and the second for the one with waiting, so that
  // both ways of computing the cells meet a budget that runs out.
  for (const TableArguments& args : {TableArguments{Question::load, {"1:1000:1"}, {}, {}},
                                     TableArguments{Question::load, {"1:1000:1"}, {}, queue}}) {
    const TablePlan plan = planned(args);
    for (const unsigned threads : {1u, 4u}) {
      // Each run needs a budget of its own, since one that had already been exceeded would make
      // the next check pass without any work.
      commands::Budget budget(100'000);
      commands::compute_table(plan, threads, &budget);
      EXPECT_TRUE(budget.exceeded());
      // The bound is a tenth of the plan's estimate and not the budget of 100,000 itself, which
      // leaves room for passes counted after the limit was reached.
      EXPECT_LT(budget.spent(), plan.estimated_passes() / 10);
    }
  }
}

TEST(table, RefusesWhatNoTableHolds) {
  struct Refused {
    TableArguments args;
    const char* message;
    const char* api_message;
  };
  // A null api_message means that both wordings are the same. The refused 1,400,000 cells are
  // 100,000 line counts times the 14 losses that an empty list stands for.
  const Refused cases[] = {
      {{Question::load, {}, {}, {}}, "no lines given", nullptr},
      {{Question::lines, {}, {"1%"}, {}}, "no load given", nullptr},
      {{Question::load, {"1:100000:1"}, {}, {}},
       "a table takes at most 1,000,000 cells, not 1,400,000",
       nullptr},
      {{Question::load, {"10"}, {"1.5"}, {}}, nullptr, nullptr},
      {{Question::load, {"10"}, {}, {{{"recall", "0.1:0.5:0.1"}}, {}}},
       "--recall takes one value in a table, not a range",
       "recall takes one value in a table, not a range"},
  };
  for (const Refused& c : cases) {
    const auto plan = commands::plan_table(c.args);
    // get_if gives null when the plan was accepted, so the assertion below has to come before the
    // message is read.
    const auto* refusal = std::get_if<commands::Refusal>(&plan);
    ASSERT_NE(refusal, nullptr) << (c.message ? c.message : "a loss of 1.5");
    if (c.message == nullptr) {
      // The loss's own rule, word for word as `load` says it.
      const auto rows = commands::plan_calculation({Question::load, {"10"}, {"1.5"}, {}});
      EXPECT_EQ(refusal->message, std::get<commands::Refusal>(rows).message);
      continue;
    }
    EXPECT_EQ(refusal->message, c.message);
    EXPECT_EQ(refusal->api_text(), c.api_message ? c.api_message : c.message);
  }
}

}  // namespace
