// The loss models on random models, losses and loads: more load never needs fewer lines, more
// lines never meet more blocking, and the three questions agree with one another.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>

#include "erlang/five_digit_load.h"
#include "erlang/models.h"
#include "models_test.h"

using namespace numbers;

using namespace erlang;

namespace {

using namespace model_tests;

constexpr int kCases = 150;

struct Case {
  AnyModel model;
  REAL loss;
  std::int32_t hundredths;  // the load in hundredths
  std::int32_t most;        // loads go up to most hundredths
};

REAL hundredths_of(std::int32_t count) {
  const std::string text =
      std::to_string(count / 100) + "." + std::to_string(count % 100 + 100).substr(1);
  return read(text.c_str());
}

// A random model of either kind with a loss and a load within its range (for the total traffic
// of S sources, below S).
Case random_case(std::mt19937_64& rng) {
  const auto pick = [&](std::int32_t low, std::int32_t high) {
    return std::uniform_int_distribution<std::int32_t>(low, high)(rng);
  };
  static const char* const kRecalls[] = {"0", "0.05", "0.3", "0.5", "0.8", "0.95", "0.999"};
  static const char* const kLosses[] = {"0.5", "0.2", "0.05", "0.01", "0.003", "0.001", "1E-5"};
  Case c;
  c.loss = read(kLosses[pick(0, 6)]);
  if (pick(0, 1) == 0) {
    c.model = retries(kRecalls[pick(0, 6)]);
    c.most = 15000;
  } else {
    const bool idle = pick(0, 1) == 1;
    c.model = sources(pick(1, 200), idle, pick(0, 1) == 1);
    c.most = idle ? 300 : 100 * c.model.sources.sources - 1;
  }
  c.hundredths = pick(0, c.most);
  return c;
}

TEST(loss_model_properties, MoreLoadNeverNeedsFewerLines) {
  std::mt19937_64 rng(13);
  for (int i = 0; i < kCases; ++i) {
    const Case c = random_case(rng);
    const std::int32_t more =
        std::uniform_int_distribution<std::int32_t>(c.hundredths, c.most)(rng);
    const ModelAnswer low = lines_of(c.model, c.loss, hundredths_of(c.hundredths));
    const ModelAnswer high = lines_of(c.model, c.loss, hundredths_of(more));
    ASSERT_TRUE(low.answered() && high.answered()) << i;
    EXPECT_LE(low.lines, high.lines) << i;
  }
}

TEST(loss_model_properties, MoreLinesNeverMeetMoreBlocking) {
  std::mt19937_64 rng(1313);
  for (int i = 0; i < kCases; ++i) {
    const Case c = random_case(rng);
    const REAL load = hundredths_of(c.hundredths);
    const std::int32_t lines = std::uniform_int_distribution<std::int32_t>(1, 250)(rng);
    const ModelAnswer fewer = loss_of(c.model, lines, load);
    const ModelAnswer more = loss_of(c.model, lines + 1, load);
    ASSERT_TRUE(fewer.answered() && more.answered()) << i;
    EXPECT_LE(REALCMP(more.blocking, fewer.blocking), 0) << i;
  }
}

// The blocking of the count that lines finds is below the loss, that of one line fewer is not.
TEST(loss_model_properties, LinesAgreesWithLoss) {
  std::mt19937_64 rng(131313);
  for (int i = 0; i < kCases; ++i) {
    const Case c = random_case(rng);
    const REAL load = hundredths_of(c.hundredths);
    const ModelAnswer found = lines_of(c.model, c.loss, load);
    ASSERT_TRUE(found.answered()) << i;
    const ModelAnswer at = loss_of(c.model, found.lines, load);
    EXPECT_EQ(at.blocking, found.blocking) << i;
    EXPECT_EQ(at.offered, found.offered) << i;
    EXPECT_LT(REALCMP(at.blocking, c.loss), 0) << i;
    if (found.lines == 1) continue;
    EXPECT_GE(REALCMP(loss_of(c.model, found.lines - 1, load).blocking, c.loss), 0) << i;
  }
}

// With A the load found and u one unit of its fifth digit: lines(A) <= LINES < lines(A + u).
TEST(loss_model_properties, LoadMeetsItsTwoConditions) {
  std::mt19937_64 rng(13131313);
  for (int i = 0; i < kCases; ++i) {
    const Case c = random_case(rng);
    const std::int32_t lines = std::uniform_int_distribution<std::int32_t>(1, 150)(rng);
    const ModelAnswer found = load_of(c.model, lines, c.loss);
    if (found.reason == ModelReason::any_load) {
      EXPECT_TRUE(c.model.finite && c.model.sources.per_idle_source) << i;
      continue;
    }
    ASSERT_TRUE(found.answered()) << i;
    EXPECT_EQ(found.load, erlang::grid_load(erlang::grid_position(found.load))) << i;
    EXPECT_LE(lines_of(c.model, c.loss, found.load).lines, lines) << i;
    const REAL next = *REALADD(found.load, erlang::grid_unit(erlang::grid_position(found.load)));
    const bool beyond_sources = c.model.finite && !c.model.sources.per_idle_source &&
                                REALCMP(next, INTTOREAL(c.model.sources.sources)) >= 0;
    if (!beyond_sources) {
      EXPECT_GT(lines_of(c.model, c.loss, next).lines, lines) << i;
    }
  }
}

}  // namespace
