// The lane search against find_lines one search at a time: the lane's pass against the plain
// operations, whole tables of loads, random pairs, the edges of the domain and the budget, at
// every number of lanes.
#include "erlang/lanes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "erlang/lane_pass.h"
#include "erlang/recurrence.h"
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

std::string job_text(const LinesJob& job) {
  return std::string("loss ") + significant_text(job.loss, 12).view().data() + ", load " +
         significant_text(job.load, 12).view().data() + ", most " + std::to_string(job.most);
}

// Every job's answer from the lanes, at each number of lanes, is find_lines's, bit for bit.
void expect_answers_of_find_lines(const std::vector<LinesJob>& jobs) {
  std::vector<LinesAnswer> one_by_one;
  for (const LinesJob& job : jobs) one_by_one.push_back(find_lines(job.loss, job.load, job.most));
  for (int lanes = 1; lanes <= kMostLanes; ++lanes) {
    std::vector<LinesAnswer> answers(jobs.size(), {Outcome::answered, -7, REAL::kTwo});
    find_lines_each(jobs, answers, nullptr, lanes);
    for (std::size_t i = 0; i < jobs.size(); ++i) {
      ASSERT_EQ(answers[i].outcome, one_by_one[i].outcome) << job_text(jobs[i]) << ", " << lanes;
      ASSERT_EQ(answers[i].lines, one_by_one[i].lines) << job_text(jobs[i]) << ", " << lanes;
      ASSERT_EQ(answers[i].blocking, one_by_one[i].blocking) << job_text(jobs[i]) << ", " << lanes;
    }
  }
}

// The lane's pass takes what it takes as the plain operations give it, and leaves only the
// cases the fast pass may leave, with the lane as it was.
TEST(lane_search, LanePassMatchesPlainOnRandomPasses) {
  Draw draw(20261225);
  for (int i = 0; i < 300000 && !::testing::Test::HasFailure(); ++i) {
    const Fields ev = draw.loss();
    const Fields load = draw.load();
    const std::uint32_t v = 1 + draw.count();
    detail::Lane lane{ev.m, ev.exponent, v - 1, 0, 0, prepare_load(load), 0};
    const PlainPass pass = plain_pass(ev, load, v);
    if (detail::lane_pass(lane)) {
      ASSERT_FALSE(pass.faults) << describe(ev, load, v);
      ASSERT_TRUE(same(detail::lane_loss(lane), pass.loss)) << describe(ev, load, v);
      ASSERT_EQ(lane.v, v);
    } else {
      ASSERT_TRUE(same(detail::lane_loss(lane), ev)) << describe(ev, load, v);
      ASSERT_EQ(lane.v, v - 1);
      ASSERT_TRUE(may_leave(ev, load, v, pass)) << describe(ev, load, v);
    }
  }
}

// Four searches of the three product rules, a pass of each in turn, pass for pass the plain
// recurrence's, through the powers of two that change each pass's arm.
TEST(lane_search, LanesInTurnPassForPass) {
  const REAL loads[] = {typed("3000"), typed("2999.5"), typed("0.37"), typed("12345.678")};
  detail::Lane lanes[4];
  Fields plain[4];
  for (int k = 0; k < 4; ++k) {
    plain[k] = next_loss(kLossOfNoLines, fields_of(loads[k]), 1).ev;
    lanes[k] = {plain[k].m, plain[k].exponent, 1, 0, 0, prepare_load(fields_of(loads[k])), 0};
  }
  for (std::int32_t v = 2; v <= 20000; ++v) {
    for (int k = 0; k < 4; ++k) {
      plain[k] = next_loss(plain[k], fields_of(loads[k]), v).ev;
      if (!detail::lane_pass(lanes[k])) {
        const Pass pass = next_loss(detail::lane_loss(lanes[k]), fields_of(loads[k]), v);
        lanes[k].m = pass.ev.m;
        lanes[k].exponent = pass.ev.exponent;
        lanes[k].v = static_cast<std::uint32_t>(v);
      }
      ASSERT_TRUE(same(detail::lane_loss(lanes[k]), plain[k])) << "load " << k << ", V " << v;
    }
  }
}

TEST(lane_search, TablesOfLoadsAsOneByOne) {
  std::vector<LinesJob> jobs;
  const REAL one_percent = typed("0.01");
  for (int a = 1; a <= 3000; ++a) jobs.push_back({one_percent, INTTOREAL(a)});
  for (int a = 1; a <= 6000; ++a) {
    const std::string text = std::to_string(a / 2) + (a % 2 != 0 ? ".5" : "");
    jobs.push_back({one_percent, typed(text)});
  }
  for (const char* loss : {"0.001", "0.05", "0.2", "1E-6"}) {
    for (int a = 1; a <= 100; ++a) jobs.push_back({typed(loss), INTTOREAL(a)});
  }
  for (int a = 10000; a <= 13000; a += 7) jobs.push_back({one_percent, INTTOREAL(a)});
  for (int a = 1; a <= 400; ++a) {
    jobs.push_back({one_percent, typed(std::to_string(a) + "." + std::to_string(a % 97))});
  }
  expect_answers_of_find_lines(jobs);
}

TEST(lane_search, RandomPairsAsOneByOne) {
  Draw draw(7);
  std::vector<LinesJob> jobs;
  for (int i = 0; i < 3000; ++i) {
    const Fields loss = draw.loss();
    const Fields load = draw.load();
    // Most searches held to a few thousand passes, so that the huge loads stay cheap.
    const auto most =
        static_cast<std::int32_t>(draw.below(8) == 0 ? kMostLines : 1 + draw.below(4000));
    jobs.push_back({real_of(loss), real_of(load), most});
  }
  expect_answers_of_find_lines(jobs);
}

TEST(lane_search, TheEdgesAsOneByOne) {
  set_real_fault(nullptr);  // a trap would abort the test
  const REAL smallest = REAL::from_bytes(0x01, 0x00, 0x00, 0x00, 0x00, 0x00);
  const REAL below_zero = real_neg(typed("0.5"));
  std::vector<LinesJob> jobs{
      {typed("0.01"), typed("0")},
      {typed("0.01"), typed("-1")},           // a sum of zero: division by zero
      {typed("0.01"), below_zero, 50},        // every pass the plain one's
      {typed("0.01"), smallest},              // E(1) at the bottom of the range
      {typed("1E-38"), typed("1E-30")},       // found as E falls through the bottom
      {typed("0"), typed("1E-10"), 3000},     // E underflows to 0, the search goes on
      {below_zero, typed("1E-10"), 200},      // and with a loss below zero
      {typed("0.01"), REAL::kLargest, 5000},  // products far above V
      {typed("0.01"), typed("1E30"), 100},
      {typed("0"), typed("10"), 20000},  // a loss of 0: the limit
      {below_zero, typed("10"), 300},
      {REAL::kOne, typed("10")},  // E(1) is below 1
      {REAL::kTwo, typed("10")},
      {typed("0.01"), typed("10"), 0},  // no pass allowed
      {typed("0.01"), typed("10"), -5},
      {typed("0.01"), typed("10"), 1},
      {typed("0.01"), typed("10"), 17},  // the answer is 18: one short
      {typed("0.01"), typed("10"), 18},
      {typed("0.01"), typed("2000000")},  // past a million
      {typed("0.01"), typed("0.00001")},
  };
  expect_answers_of_find_lines(jobs);
  // The same edges among ordinary searches, so that lanes are refilled around them.
  std::vector<LinesJob> mixed;
  for (std::size_t i = 0; i < jobs.size(); ++i) {
    mixed.push_back(jobs[i]);
    mixed.push_back({typed("0.01"), INTTOREAL(static_cast<std::int32_t>(100 * i + 3))});
  }
  expect_answers_of_find_lines(mixed);
  expect_answers_of_find_lines({});
}

// The budget is charged a step for each search and its passes, as one search at a time charges
// it, and a small one ends the searches soon.
TEST(lane_search, ChargesTheBudgetAsOneByOne) {
  std::vector<LinesJob> jobs;
  for (int a = 1; a <= 2000; ++a) jobs.push_back({typed("0.01"), INTTOREAL(a * 3)});
  jobs.push_back({typed("0.01"), typed("0")});
  jobs.push_back({typed("0.01"), typed("10"), 5});
  jobs.push_back({typed("0"), typed("1E-10"), 30000});  // through run_passes after E reaches 0
  Budget alone(std::uint64_t{1} << 40);
  for (const LinesJob& job : jobs) find_lines(job.loss, job.load, job.most, &alone);
  for (int lanes = 1; lanes <= kMostLanes; ++lanes) {
    Budget budget(std::uint64_t{1} << 40);
    std::vector<LinesAnswer> answers(jobs.size());
    find_lines_each(jobs, answers, &budget, lanes);
    EXPECT_EQ(budget.spent(), alone.spent()) << lanes;
    EXPECT_EQ(answers[1999].lines, find_lines(typed("0.01"), INTTOREAL(6000)).lines);
  }
  for (std::uint64_t limit : {0, 100, 5000, 100000}) {
    Budget small(limit);
    std::vector<LinesAnswer> answers(jobs.size());
    find_lines_each(jobs, answers, &small);
    EXPECT_TRUE(small.ended()) << limit;
    EXPECT_LE(small.spent(), limit + Budget::kStepCost + kMostLanes) << limit;
  }
  Budget stopped(std::uint64_t{1} << 40);
  stopped.stop();
  std::vector<LinesAnswer> answers(jobs.size());
  find_lines_each(jobs, answers, &stopped);
  EXPECT_EQ(stopped.spent(), 0u);
}

// The load searches of many rows together give find_load's answers, within the whole grid or a
// bracket, and charge the budget as find_load does.
TEST(lane_search, LoadSearchesAsOneByOne) {
  std::vector<LoadJob> jobs;
  for (const char* loss : {"0.01", "0.001", "0.3", "1E-9", "0.99999"}) {
    for (std::int32_t lines : {1, 2, 7, 30, 100, 1000, 30000}) jobs.push_back({typed(loss), lines});
  }
  jobs.push_back({typed("0.01"), kMostLines});
  jobs.push_back({typed("0.01"), 0});  // no count takes any load
  // Brackets as a table's cells know them, and one that holds the answer at its low end.
  const LoadAnswer ten = find_load(typed("0.01"), 10);
  jobs.push_back({typed("0.01"), 10, {ten.position - 100, ten.position + 3}});
  jobs.push_back({typed("0.01"), 10, {ten.position, ten.position + 1}});
  Budget alone(std::uint64_t{1} << 40);
  std::vector<LoadAnswer> one_by_one;
  for (const LoadJob& job : jobs) {
    one_by_one.push_back(find_load_within(job.loss, job.lines, job.bracket, &alone));
  }
  Budget together(std::uint64_t{1} << 40);
  std::vector<LoadAnswer> answers(jobs.size());
  find_load_each(jobs, answers, &together);
  EXPECT_EQ(together.spent(), alone.spent());
  for (std::size_t i = 0; i < jobs.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(answers[i].outcome, one_by_one[i].outcome);
    EXPECT_EQ(answers[i].text, one_by_one[i].text);
    EXPECT_EQ(answers[i].load, one_by_one[i].load);
    EXPECT_EQ(answers[i].blocking, one_by_one[i].blocking);
    EXPECT_EQ(answers[i].position, one_by_one[i].position);
  }
  EXPECT_EQ(answers[2].text, find_load(typed("0.01"), 7).text);
  Budget small(20000);
  find_load_each(jobs, answers, &small);
  EXPECT_TRUE(small.ended());
}

// The cells of a table, started from good, poor and no guesses and from floors below the
// answer, give find_cell_load's answers after the same probes.
TEST(lane_search, CellSearchesAsOneByOne) {
  std::vector<CellJob> cells;
  for (const char* loss : {"0.01", "0.001", "0.2"}) {
    for (std::int32_t lines : {1, 5, 60, 700}) {
      const std::int64_t answer = find_load(typed(loss), lines).position;
      for (std::int64_t guess : {std::int64_t{-1}, answer, answer + 1, answer - 1, answer + 5000,
                                 answer - 77777, kGridTop, std::int64_t{0}}) {
        for (std::int64_t carried : {std::int64_t{0}, answer - 40, answer}) {
          cells.push_back({typed(loss), lines, {carried, guess}});
        }
      }
    }
  }
  Budget alone(std::uint64_t{1} << 40);
  std::vector<LoadAnswer> one_by_one;
  for (const CellJob& cell : cells) {
    one_by_one.push_back(find_cell_load(cell.loss, cell.lines, cell.start, &alone));
  }
  Budget together(std::uint64_t{1} << 40);
  std::vector<LoadAnswer> answers(cells.size());
  find_cell_loads(cells, answers, &together);
  EXPECT_EQ(together.spent(), alone.spent());
  for (std::size_t i = 0; i < cells.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(answers[i].text, one_by_one[i].text);
    EXPECT_EQ(answers[i].blocking, one_by_one[i].blocking);
    EXPECT_EQ(answers[i].position, one_by_one[i].position);
  }
}

}  // namespace
