// Runs to a count side by side against one at a time: E(lines) of loss_of_lines and the carried
// traffic of carried_on_lines, for tables, random loads and the edges, and the budget they charge.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "erlang/lanes.h"
#include "erlang/offered.h"
#include "numbers/numtext.h"
#include "tests/fast_pass_cases.h"

using namespace numbers;

using namespace erlang;

namespace {

using namespace numbers::fields;
using namespace fastpass_cases;

REAL typed(std::string_view text) {
  return TEXTTOREAL(text).value;
}

std::string job_text(const LossJob& job) {
  return std::string("load ") + significant_text(job.load, 12).view().data() + ", lines " +
         std::to_string(job.lines);
}

// Every job's E(lines) from the lanes, at each number of lanes, and its carried traffic, are
// the runs' one at a time, bit for bit.
void expect_runs_of_one_by_one(const std::vector<LossJob>& jobs) {
  std::vector<LossAnswer> losses;
  std::vector<CarriedAnswer> carried;
  for (const LossJob& job : jobs) {
    losses.push_back(loss_of_lines(job.load, job.lines));
    carried.push_back(carried_on_lines(job.load, job.lines));
  }
  for (int lanes = 1; lanes <= kMostLanes; ++lanes) {
    std::vector<LossAnswer> answers(jobs.size(), {Outcome::too_many_lines, REAL::kTwo});
    loss_of_lines_each(jobs, answers, nullptr, lanes);
    for (std::size_t i = 0; i < jobs.size(); ++i) {
      ASSERT_EQ(answers[i].outcome, losses[i].outcome) << job_text(jobs[i]) << ", " << lanes;
      ASSERT_EQ(answers[i].blocking, losses[i].blocking) << job_text(jobs[i]) << ", " << lanes;
    }
  }
  std::vector<CarriedAnswer> answers(jobs.size(),
                                     {Outcome::too_many_lines, REAL::kTwo, REAL::kTwo});
  carried_on_lines_each(jobs, answers);
  for (std::size_t i = 0; i < jobs.size(); ++i) {
    ASSERT_EQ(answers[i].outcome, carried[i].outcome) << job_text(jobs[i]);
    ASSERT_EQ(answers[i].blocking, carried[i].blocking) << job_text(jobs[i]);
    ASSERT_EQ(answers[i].carried, carried[i].carried) << job_text(jobs[i]);
  }
}

// The offered search's probes: whole and non-integral loads on the lines that carry them near
// 1%, and on fewer and more lines, where E is near 1 and near 0.
TEST(lane_runs, TablesOfLoadsAsOneByOne) {
  std::vector<LossJob> jobs;
  for (int a = 1; a <= 1500; ++a) {
    const REAL load = typed(std::to_string(a) + "." + std::to_string(a % 89));
    const std::int32_t lines = find_lines(typed("0.01"), load).lines;
    for (const std::int32_t at : {lines, lines - 1, lines / 3 + 1, 2 * lines}) {
      jobs.push_back({load, at});
    }
  }
  for (int a = 1; a <= 100; ++a) jobs.push_back({INTTOREAL(a), 1 + a % 7});
  expect_runs_of_one_by_one(jobs);
}

TEST(lane_runs, RandomLoadsAsOneByOne) {
  Draw draw(21);
  std::vector<LossJob> jobs;
  for (int i = 0; i < 3000; ++i) {
    // Most runs held to a few thousand passes, so that the many runs stay cheap.
    const auto lines =
        static_cast<std::int32_t>(draw.below(16) == 0 ? draw.count() : 1 + draw.below(4000));
    jobs.push_back({real_of(draw.load()), lines});
  }
  expect_runs_of_one_by_one(jobs);
}

TEST(lane_runs, TheEdgesAsOneByOne) {
  set_real_fault(nullptr);  // a trap would abort the test
  const REAL smallest = REAL::from_bytes(0x01, 0x00, 0x00, 0x00, 0x00, 0x00);
  std::vector<LossJob> jobs{
      {typed("10"), 1},  // one line: no run before the last pass
      {typed("10"), 2},  // a run of one pass
      {typed("10"), 0},  // no pass at all
      {typed("10"), -3},
      {typed("0"), 5},         // no load
      {typed("-1"), 3},        // a sum of zero: division by zero
      {typed("-0.5"), 40},     // every pass the plain one's
      {smallest, 4},           // the least load: E(1) at the bottom of the range
      {typed("1E-30"), 2},     // E underflows on the second pass
      {typed("1E-10"), 3000},  // and the run goes on at 0
      {typed("1E-10"), 4},     // the limit just after E reaches 0
      {typed("1E30"), 100},    // E near 1: the carried traffic from the last pass's sum
      {typed("1E9"), 10},
      {REAL::kLargest, 5000},  // products far above V
      {REAL::kLargest, 1},     // the last pass overflows
      {typed("0.00001"), kMostLines},
      {typed("2000000"), 10},
  };
  expect_runs_of_one_by_one(jobs);
  // The same edges among ordinary runs, so that lanes are refilled around them.
  std::vector<LossJob> mixed;
  for (std::size_t i = 0; i < jobs.size(); ++i) {
    mixed.push_back(jobs[i]);
    mixed.push_back(
        {INTTOREAL(static_cast<std::int32_t>(100 * i + 3)), static_cast<std::int32_t>(80 * i + 5)});
  }
  expect_runs_of_one_by_one(mixed);
  expect_runs_of_one_by_one({});
}

// The budget is charged the step and passes of each run, and the carried traffic's last pass,
// as one run at a time charges them; a small budget ends the runs soon.
TEST(lane_runs, ChargeTheBudgetAsOneByOne) {
  std::vector<LossJob> jobs;
  for (int a = 1; a <= 1000; ++a) jobs.push_back({INTTOREAL(a * 3), a * 3 + 7});
  jobs.push_back({typed("10"), 1});
  jobs.push_back({typed("10"), 0});
  jobs.push_back({typed("0"), 12});
  jobs.push_back({typed("1E-10"), 30000});  // through run_passes after E reaches 0
  Budget losses_alone(std::uint64_t{1} << 40);
  Budget carried_alone(std::uint64_t{1} << 40);
  for (const LossJob& job : jobs) {
    loss_of_lines(job.load, job.lines, &losses_alone);
    carried_on_lines(job.load, job.lines, &carried_alone);
  }
  for (int lanes = 1; lanes <= kMostLanes; ++lanes) {
    Budget budget(std::uint64_t{1} << 40);
    std::vector<LossAnswer> answers(jobs.size());
    loss_of_lines_each(jobs, answers, &budget, lanes);
    EXPECT_EQ(budget.spent(), losses_alone.spent()) << lanes;
    EXPECT_EQ(answers[999].blocking, loss_of_lines(INTTOREAL(3000), 3007).blocking);
  }
  Budget budget(std::uint64_t{1} << 40);
  std::vector<CarriedAnswer> carried(jobs.size());
  carried_on_lines_each(jobs, carried, &budget);
  EXPECT_EQ(budget.spent(), carried_alone.spent());
  EXPECT_EQ(carried[999].carried, carried_on_lines(INTTOREAL(3000), 3007).carried);
  for (std::uint64_t limit : {0, 100, 5000, 100000}) {
    Budget small(limit);
    std::vector<LossAnswer> answers(jobs.size());
    loss_of_lines_each(jobs, answers, &small);
    EXPECT_TRUE(small.ended()) << limit;
    EXPECT_LE(small.spent(), limit + Budget::kStepCost + kMostLanes) << limit;
    Budget small_carried(limit);
    carried_on_lines_each(jobs, carried, &small_carried);
    EXPECT_TRUE(small_carried.ended()) << limit;
    EXPECT_LE(small_carried.spent(), limit + Budget::kStepCost + kMostLanes) << limit;
  }
}

}  // namespace
