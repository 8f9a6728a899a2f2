// The rows of an input file: one plan of one row for each line, appended into one plan that
// keeps the lines' values as pairs of texts. Whatever the question and the model, the rows are
// those of each line's plan on its own, on any number of threads and in windows of any size.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "commands/calculation.h"
#include "commands/plan.h"

namespace {

using commands::Arguments;
using commands::ModelArguments;
using commands::Plan;
using commands::Question;
using commands::Table;

using Line = std::pair<std::string, std::string>;

Plan one_row(Question q, const Line& line, const ModelArguments& model) {
  auto planned = commands::plan_calculation(Arguments{q, {line.first}, {line.second}, model});
  EXPECT_TRUE(std::holds_alternative<Plan>(planned)) << line.first << " " << line.second;
  return std::get<Plan>(std::move(planned));
}

// Every first value with every second value, in an order that goes back and forth.
std::vector<Line> lines_of(const std::vector<std::string>& firsts,
                           const std::vector<std::string>& seconds) {
  std::vector<Line> lines;
  for (std::size_t i = 0; i < firsts.size(); ++i) {
    for (std::size_t j = 0; j < seconds.size(); ++j) {
      lines.emplace_back(firsts[(i * 3 + j) % firsts.size()],
                         seconds[(j * 5 + i) % seconds.size()]);
    }
  }
  return lines;
}

std::vector<std::vector<commands::Cell>> streamed(const Plan& plan, unsigned threads,
                                                  std::uint64_t window) {
  std::vector<std::vector<commands::Cell>> rows;
  commands::stream_rows_in_windows(plan, threads, window, [&](Table&& block) {
    for (auto& row : block.rows) rows.push_back(std::move(row));
    return true;
  });
  return rows;
}

TEST(commands_pairs, TheLinesOfAFileGiveEachLinesOwnRows) {
  const std::vector<std::string> losses = {"1%", "0.01", "0.010", "2E-2", "0.5%", "0.3"};
  const std::vector<std::string> loads = {"0", "10", "1E1", "77.25", "2000000", "0.5", "140"};
  const std::vector<std::string> counts = {"1", "10.0", "1E1", "300", "40", "7"};
  const ModelArguments plain;
  const ModelArguments retries{{{"recall", "0:0.5:0.25"}}, {}};
  const ModelArguments sources{{{"sources", "3000"}}, {}};
  const ModelArguments idle{{{"sources", "500"}}, {"per_idle_source", "time_congestion"}};
  const struct {
    const char* name;
    Question q;
    std::vector<Line> lines;
    const ModelArguments& model;
  } cases[] = {
      {"lines", Question::lines, lines_of(losses, loads), plain},
      {"loss", Question::loss, lines_of(counts, loads), plain},
      {"load", Question::load, lines_of(counts, losses), plain},
      {"lines, retries", Question::lines, lines_of(losses, loads), retries},
      {"loss, retries", Question::loss, lines_of(counts, loads), retries},
      {"load, sources", Question::load, lines_of(counts, losses), sources},
      {"loss, idle sources", Question::loss, lines_of(counts, {"0.1", "2", "0"}), idle},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::vector<commands::Cell>> own;
    Plan file = one_row(c.q, c.lines[0], c.model);
    for (std::size_t i = 0; i < c.lines.size(); ++i) {
      const Plan line = one_row(c.q, c.lines[i], c.model);
      for (auto& row : commands::compute_rows(line, 1).rows) own.push_back(std::move(row));
      if (i > 0) file.append(line);
    }
    EXPECT_EQ(file.row_count(), own.size());
    EXPECT_EQ(commands::compute_rows(file, 1).rows, own);
    EXPECT_EQ(commands::compute_rows(file, 5).rows, own);
    EXPECT_EQ(streamed(file, 3, 4), own);
  }
}

// Plans that are not one row of single values stay as they are between the pairs: a range, two
// values.
TEST(commands_pairs, OtherPlansBetweenTheLinesKeepTheirRows) {
  const Arguments parts[] = {
      {Question::loss, {"10"}, {"5"}},     {Question::loss, {"12"}, {"5"}},
      {Question::loss, {"1:30:1"}, {"5"}}, {Question::loss, {"3"}, {"7.5"}},
      {Question::loss, {"4"}, {"1", "2"}}, {Question::loss, {"20"}, {"9"}},
      {Question::loss, {"21"}, {"9"}},
  };
  std::vector<std::vector<commands::Cell>> own;
  std::optional<Plan> all;
  for (const Arguments& args : parts) {
    const Plan part = std::get<Plan>(commands::plan_calculation(args));
    for (auto& row : commands::compute_rows(part, 1).rows) own.push_back(std::move(row));
    if (all) {
      all->append(part);
    } else {
      all.emplace(part);
    }
  }
  EXPECT_EQ(commands::compute_rows(*all, 2).rows, own);
  EXPECT_EQ(streamed(*all, 2, 3), own);
}

}  // namespace
